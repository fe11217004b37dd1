# cmake -DBXDB=... -DA=first.bdt -DB=second.bdt -P same_records.cmake
#
# Fails unless the two databases hold the same records: `bxdb dump --records`
# of each, from the first record on (the trees' pages may differ), with the
# created and modified times left out (they are the time of the save).
foreach(which A B)
  execute_process(COMMAND ${BXDB} dump ${${which}} --records
                  OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "bxdb dump ${${which}} failed (${rc})")
  endif()
  string(FIND "${dump}" "\nrecord " start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${${which}} holds no records")
  endif()
  string(SUBSTRING "${dump}" ${start} -1 dump)
  string(REGEX REPLACE ", created [0-9]+, modified [0-9]+" "" dump "${dump}")
  set(records_${which} "${dump}")
endforeach()
if(NOT records_A STREQUAL records_B)
  message(FATAL_ERROR "${A} and ${B} hold different records")
endif()
string(REGEX MATCHALL "\nrecord " heads "${records_A}")
list(LENGTH heads count)
message(STATUS "same ${count} records")
