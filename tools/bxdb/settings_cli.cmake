# bxdb settings over a generated database and a standard style: the object
# resolved with FILE answering the style dialog prints the defaults and its
# image size; the database's files are the same bytes afterwards (opened
# read-only, nothing stored), so a second run without --style finds no
# style; a wrong id is a usage error.
#   cmake -DBXDB=... -DSTYLES=bin/Styles -DWORK=folder -P settings_cli.cmake
function(run expect_code)
  execute_process(COMMAND ${BXDB} settings ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "bxdb settings ${ARGN}: exit code ${code}, expected ${expect_code}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(bytes_of text var)
  string(REGEX MATCH "bytes: ([0-9]+)\n$" m "${text}")
  if(NOT m)
    message(FATAL_ERROR "no closing bytes line in:\n${text}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(db ${WORK}/settings.bdt)
execute_process(COMMAND ${BXDB} gen ${db} --records 5 --seed 3 RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "bxdb gen failed")
endif()
file(SHA256 ${db} data_before)
string(REGEX REPLACE "\\.bdt$" ".bdx" key ${db})
file(SHA256 ${key} key_before)

set(style ${STYLES}/ANSI.bos)
run(0 ${db} --style ${style})
set(expected "style: ${style}\nfont: Times New Roman 10\nmargins: 1440 1440 1440 1440\n"
             "page numbers: 1 first 1 title page 1 position 1 alignment 1\nbytes: [0-9]+\n")
string(JOIN "" expected ${expected})
if(NOT out MATCHES "^${expected}$")
  message(FATAL_ERROR "unexpected output:\n${out}")
endif()
bytes_of("${out}" plain)

# The subject and Copy Special objects add their own sections.
run(0 ${db} --id 2001 --style ${style})
bytes_of("${out}" subject)
run(0 ${db} --id 2002 --style ${style})
bytes_of("${out}" copy)
run(0 ${db} --id 2003 --style ${style})
bytes_of("${out}" preview)
if(NOT subject GREATER plain OR NOT copy GREATER plain OR NOT preview EQUAL plain)
  message(FATAL_ERROR "image sizes: 2000 ${plain}, 2001 ${subject}, 2002 ${copy}, 2003 ${preview}")
endif()

file(SHA256 ${db} data_after)
file(SHA256 ${key} key_after)
if(NOT data_before STREQUAL data_after OR NOT key_before STREQUAL key_after)
  message(FATAL_ERROR "the database changed")
endif()
run(1 ${db})
run(1 ${db} --style ${WORK}/missing.bos)
run(2 ${db} --id 1999)
run(2)
message("bxdb settings resolves read-only")
