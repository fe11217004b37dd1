# bxdb record-list-data: write then read a payload; the bytes are the
# documented ones; more than 20 ids end in "..."; a cut-short payload and an
# unreadable file print "error: ..." with exit 2.
#   cmake -DBXDB=... -DWORK=folder -P record_list_data.cmake
function(run expect_code)
  execute_process(COMMAND ${BXDB} record-list-data ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "bxdb record-list-data ${ARGN}: exit code ${code}, expected ${expect_code}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

run(0 write ${WORK}/small.bin /db/a.bdt 2 0 1)
file(READ ${WORK}/small.bin hex HEX)
if(NOT hex STREQUAL "092f64622f612e62647400010000030000000100040700007e")
  message(FATAL_ERROR "payload bytes: ${hex}")
endif()
run(0 read ${WORK}/small.bin)
if(NOT out STREQUAL "path: /db/a.bdt\nrecords: 3\nids: 0 1 2\n")
  message(FATAL_ERROR "read printed: ${out}")
endif()

set(ids)
foreach(i RANGE 0 49)
  math(EXPR id "${i} * 37")
  list(APPEND ids ${id})
endforeach()
run(0 write ${WORK}/many.bin /home/u/b.bdt ${ids})
run(0 read ${WORK}/many.bin)
if(NOT out STREQUAL "path: /home/u/b.bdt\nrecords: 50\nids: 0 37 74 111 148 185 222 259 296 333 370 407 444 481 518 555 592 629 666 703 ...\n")
  message(FATAL_ERROR "read printed: ${out}")
endif()

# The first 20 bytes of the small payload: its block is cut off.
find_program(HEAD head REQUIRED)
execute_process(COMMAND ${HEAD} -c 20 ${WORK}/small.bin OUTPUT_FILE ${WORK}/cut.bin)
run(2 read ${WORK}/cut.bin)
if(NOT err MATCHES "^error: ")
  message(FATAL_ERROR "a cut payload printed: ${err}")
endif()
run(2 read ${WORK}/missing.bin)
run(2 write ${WORK}/bad.bin /db/a.bdt x)
message("record list data behaves")
