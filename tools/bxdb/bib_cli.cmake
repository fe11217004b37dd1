# bxdb bib over a generated database and the standard styles: every format
# ends with the figures and "entries: N"; listed records in descending order
# are the ascending entries reversed with the numbers still counting up; no
# marked records give the title only; pages are counted; a cancelled save
# holds its entries; usage and style errors exit 2.
#   cmake -DBXDB=... -DWORK=dir -P bib_cli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(DB ${WORK}/bib.bdt)
execute_process(COMMAND ${BXDB} gen ${DB} --records 40 --seed 3 --bulk RESULT_VARIABLE code OUTPUT_QUIET)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "bxdb gen failed")
endif()

function(run_bib expect_code out_var)
  execute_process(COMMAND ${BXDB} bib ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "bxdb bib ${ARGN}: exit ${code}, expected ${expect_code}\n${out}${err}")
  endif()
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

foreach(format rtf rtf-wp rtf-wp6 html text)
  run_bib(0 out ${DB} Numbered --format ${format} --out ${WORK}/bib-${format})
  if(NOT out MATCHES "^sort: [0-9]+ ms\nformat: [0-9]+ ms\nentries: 40\n$")
    message(FATAL_ERROR "bxdb bib --format ${format}:\n${out}")
  endif()
endforeach()
file(READ ${WORK}/bib-rtf rtf)
file(READ ${WORK}/bib-rtf-wp rtf_wp)
if(NOT rtf STREQUAL rtf_wp)
  message(FATAL_ERROR "the Word and WordPerfect RTF files differ")
endif()

# Records 3, 1, 2 by record number, both ways, to standard output.
run_bib(0 up ${DB} Numbered --format text --records 3,1,2)
run_bib(0 down ${DB} Numbered --format text --records 3,1,2 --descending)
foreach(text up down)
  # Brackets would keep CMake from splitting the lists.
  string(REPLACE "[" "<" ${text} "${${text}}")
  string(REPLACE "]" ">" ${text} "${${text}}")
  string(REGEX MATCHALL "<[123]> \t[^\n]*" ${text}_entries "${${text}}")
  string(REGEX MATCHALL "<[123]> \t" ${text}_numbers "${${text}}")
  list(LENGTH ${text}_entries n)
  if(NOT n EQUAL 3 OR NOT "${${text}}" MATCHES "entries: 3\n$")
    message(FATAL_ERROR "bxdb bib --records 3,1,2 (${n} entries): ${${text}}")
  endif()
endforeach()
if(NOT up_numbers STREQUAL down_numbers)
  message(FATAL_ERROR "descending numbers do not count up: ${down_numbers}")
endif()
string(REGEX REPLACE "<[123]> \t" "" up_texts "${up_entries}")
string(REGEX REPLACE "<[123]> \t" "" down_texts "${down_entries}")
list(REVERSE down_texts)
if(NOT up_texts STREQUAL down_texts)
  message(FATAL_ERROR "descending is not ascending reversed:\n${up_texts}\n${down_texts}")
endif()

run_bib(0 marked ${DB} Author-Date --format text --records marked)
if(NOT marked MATCHES "^References\r?\n\r?\nsort: [0-9]+ ms\nformat: [0-9]+ ms\nentries: 0\n$")
  message(FATAL_ERROR "no marked records:\n${marked}")
endif()

run_bib(0 pages ${DB} Numbered --format pages)
if(NOT pages MATCHES "format: [0-9]+ ms\npages: [1-9][0-9]*\nentries: 40\n$")
  message(FATAL_ERROR "bxdb bib --format pages:\n${pages}")
endif()

run_bib(0 cancel ${DB} Numbered --format text --out ${WORK}/cancel.txt --cancel-at 25)
if(NOT cancel MATCHES "25 of 40 records" OR NOT cancel MATCHES "entries: 25\n")
  message(FATAL_ERROR "cancelled save:\n${cancel}")
endif()

run_bib(2 usage ${DB} Numbered --format pdf)
run_bib(2 missing ${DB} NoSuchStyle)
if(NOT missing MATCHES "^message 61697: .*error: ")
  message(FATAL_ERROR "a missing style:\n${missing}")
endif()
message("bxdb bib behaves")
