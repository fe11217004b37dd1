# bxcite over a fixture document (tests/fixtures/citations) and two
# databases that bxdb import makes, with the shipped "Author-Date.bos":
# the exact lines it prints, the document and reference list it writes,
# and its errors.
#   cmake -DBXCITE=... -DBXDB=... -DFIXTURES=... -DWORK=folder -P bxcite_cli.cmake

function(run expected_code expected_out)
  execute_process(COMMAND ${BXCITE} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code OR NOT out STREQUAL expected_out)
    message(FATAL_ERROR "bxcite ${ARGN}: exit ${code} (wanted ${expected_code})\nstdout:\n${out}\nwanted:\n${expected_out}\nstderr:\n${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Byte for byte (file(READ) is no help with CR LF).
function(expect_file path expected)
  file(WRITE ${path}.wanted "${expected}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${path} ${path}.wanted RESULT_VARIABLE differ)
  if(differ)
    file(READ ${path} got)
    message(FATAL_ERROR "${path} holds:\n${got}\nwanted:\n${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Records: workform, record number, then the 45 fields (1 author, 4 title,
# 10 journal, 20 date), tab-separated.
function(records file)
  set(text "")
  foreach(record ${ARGN})
    string(REPLACE "|" ";" fields "${record}")
    list(GET fields 0 number)
    list(GET fields 1 author)
    list(GET fields 2 title)
    list(GET fields 3 date)
    string(REPEAT "\t" 5 t5)
    string(REPEAT "\t" 10 t10)
    string(REPEAT "\t" 25 t25)
    set(text "${text}Journal, Article\t${number}\t${author}\t\t\t${title}${t5}\tNature${t10}${date}${t25}\r\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
records(${WORK}/a.txt
  "12|Smith, J.//Jones, K.|Alpha|1997"
  "13|Smith, J.|Beta|1990"
  "14|Smith, J.|Gamma|1990"
  "15|Adams, P.|Delta|1985"
  "16|Royal Society|Annual Report|In Press")
records(${WORK}/b.txt "20|Baker, L.|Epsilon|2001")
foreach(db a b)
  execute_process(COMMAND ${BXDB} import ${WORK}/${db}.bdt ${WORK}/${db}.txt --format tab --all-fields on
                  RESULT_VARIABLE code OUTPUT_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "bxdb import ${db}: ${code}\n${out}")
  endif()
endforeach()

set(DOC ${FIXTURES}/bxcite_document.txt)
set(DBS --database ${WORK}/a.bdt --database ${WORK}/b.bdt)
# Joined markers give one citation in the first one's place; a hidden
# citation prints nothing but its record is listed; the second citation
# of a record is a subsequent one (the style drops the author there).
set(expected [[citation 1: (see Smith and Jones, 1997)
citation 2: (Smith, 1990a; Smith, 1990b, p. 7)
citation 3:
citation 4: (1985)
citation 5: (Adams, 1985)
citation 6: (Baker, 2001)
citation 7: (Royal Society, In Press)
citation 8:
references: 6
]])
run(0 "${expected}" ${DOC} ${DBS} --style Author-Date --kind text --out ${WORK}/out.txt --list ${WORK}/list.txt)
expect_file(${WORK}/out.txt
"Line one cites (see Smith and Jones, 1997) and a pair (Smith, 1990a; Smith, 1990b, p. 7).
Adams said so (1985), and again (Adams, 1985); the Société agrees (Baker, 2001).
The society (Royal Society, In Press).
")
string(CONCAT list
  "References\r\n\r\n"
  "Adams, P. 1985. Delta. Nature \r\n\r\n"
  "Baker, L. 2001. Epsilon. Nature \r\n\r\n"
  "Royal Society. In Press. Annual Report. Nature \r\n\r\n"
  "Smith, J. 1990a. Beta. Nature \r\n\r\n"
  "Smith, J. 1990b. Gamma. Nature \r\n\r\n"
  "Smith, J. and K. Jones. 1997. Alpha. Nature \r\n\r\n")
expect_file(${WORK}/list.txt "${list}")

# The options change the opened style only: another template and
# delimiters, citation order (no year letters), ranges off.
set(expected [[citation 1: <see Smith and Jones 1997>
citation 2: <Smith 1990, Smith 1990, p. 7>
citation 3:
citation 4: <1985>
citation 5: <Adams 1985>
citation 6: <Baker 2001>
citation 7: <Royal Society In Press>
citation 8:
references: 6
]])
run(0 "${expected}" ${DOC} ${DBS} --style Author-Date --in-text "<Author> <Date>" --left "<" --right ">"
    --separator ", " --order 0 --kind rtf --out ${WORK}/out.rtf)
file(READ ${WORK}/out.rtf rtf)
if(NOT rtf MATCHES "^\\{\\\\rtf1" OR NOT rtf MATCHES "again <Adams 1985>"
   OR NOT rtf MATCHES "Soci\\\\'e9t\\\\'e9")
  message(FATAL_ERROR "out.rtf:\n${rtf}")
endif()

# Errors: nothing written.
file(WRITE ${WORK}/none.txt "one\n{Nobody 2001}\n")
run(1 "" ${WORK}/none.txt ${DBS} --style Author-Date --out ${WORK}/none.out)
if(NOT err STREQUAL "error: marker 1 (line 2) names 0 records\n" OR EXISTS ${WORK}/none.out)
  message(FATAL_ERROR "none: ${err}")
endif()
file(WRITE ${WORK}/two.txt "{Adams #15} {Smith 1990}")
run(1 "" ${WORK}/two.txt ${DBS} --style Author-Date)
if(NOT err STREQUAL "error: marker 2 (line 1) names 2 records\n")
  message(FATAL_ERROR "two: ${err}")
endif()
file(WRITE ${WORK}/syntax.txt "\n\n{Adams #15 /pt}")
run(1 "" ${WORK}/syntax.txt ${DBS} --style Author-Date)
if(NOT err MATCHES "^error: marker 1 \\(line 3\\): [^\n]*/pt[^\n]*\n$")
  message(FATAL_ERROR "syntax: ${err}")
endif()
run(2 "" ${DOC} --style Author-Date)
run(2 "" ${DOC} ${DBS})
run(2 "" ${DOC} ${DBS} --style Author-Date --kind pdf)
run(2 "" ${DOC} ${DBS} --style Missing)
run(2 "" ${WORK}/missing.txt ${DBS} --style Author-Date)
run(2 "" ${DOC} --database ${WORK}/missing.bdt --style Author-Date)
message(STATUS "bxcite behaves")
