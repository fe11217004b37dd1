# cmake -DBXDB=... -DDB=forms.bdt -DFORMS=bin/Forms -DNOFORMS=empty-folder -P workforms.cmake
#
# bxdb reads a database with the program's workforms: a database made with
# the standard workforms (Forms beside bxdb) passes verify-indexes; a search
# by workform title finds exactly the records of that workform (counted from
# `bxdb dump --records`); dump names the folder it loaded; and the same
# database checked without workforms shows why they matter (its workform
# index then differs from the recomputation).
function(run)
  execute_process(COMMAND ${BXDB} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(out "${out}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
  if(err)
    message(STATUS "bxdb ${ARGN}: ${err}")
  endif()
endfunction()

file(REMOVE ${DB})
string(REGEX REPLACE "\\.bdt$" ".bdx" key "${DB}")
file(REMOVE ${key})
run(gen ${DB} --records 300 --seed 7)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bxdb gen failed (${rc}): ${out}")
endif()

run(verify-indexes ${DB})
if(NOT rc EQUAL 0 OR NOT out STREQUAL "ok\n")
  message(FATAL_ERROR "verify-indexes with the standard workforms: ${out}")
endif()

run(search ${DB} "form = 'Journal, Article'")
if(NOT out MATCHES "^matches: ([0-9]+)\n")
  message(FATAL_ERROR "search by workform: ${out}")
endif()
set(found ${CMAKE_MATCH_1})

run(dump ${DB} --records)
if(NOT out MATCHES "\nworkforms: 20 from ${FORMS}/?\n")
  message(FATAL_ERROR "dump does not name the standard workform folder ${FORMS}")
endif()
# Journal, Article is workform 0.
string(REGEX MATCHALL "\nrecord [0-9]+: number [0-9]+, workform 0," articles "${out}")
list(LENGTH articles expected)
if(expected EQUAL 0 OR NOT found EQUAL expected)
  message(FATAL_ERROR "form = 'Journal, Article' found ${found} records, the database holds ${expected}")
endif()

file(MAKE_DIRECTORY ${NOFORMS})
run(verify-indexes ${DB} --forms ${NOFORMS})
if(rc EQUAL 0 OR NOT out MATCHES "workform index: key \"<Default>\" missing")
  message(FATAL_ERROR "without workforms the workform index should differ: ${out}")
endif()
message(STATUS "workform searches agree: ${found} journal articles")
