# cmake -DBXDB=... -DBUILDER=... -DDIR=... -DFIXTURE=... [-DUPDATE=ON] -P index_dump_digest.cmake
#
# Builds the database of index_dump_db.cpp (5,000 generated records by
# single adds, a bulk add, deletes and edits) in DIR, dumps its records,
# typed blocks, sort slots and every index entry (`bxdb dump --records
# --indexes`) and compares the SHA-256 of that dump with the one in FIXTURE.
# Left out of the digest: the page placement of the header data (from
# "typed blocks:" on only) and the clock's times (created, modified, a
# slot's time of use). The dump itself stays in DIR/index_dump.txt for a
# diff.
#
# With -DUPDATE=ON the digest is written to FIXTURE instead; from a build
# folder that is one command:
#   cmake --build BUILD --target update_index_dump_digest
file(REMOVE ${DIR}/index_dump.bdt ${DIR}/index_dump.bdx ${DIR}/index_dump.bdt-journal)
execute_process(COMMAND ${BUILDER} ${DIR}/index_dump.bdt OUTPUT_VARIABLE built RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT built STREQUAL "built 4500 records\n")
  message(FATAL_ERROR "building the database failed (${rc}): ${built}")
endif()
execute_process(COMMAND ${BXDB} dump ${DIR}/index_dump.bdt --records --indexes
                OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bxdb dump failed (${rc})")
endif()
string(FIND "${dump}" "typed blocks:" start)
string(SUBSTRING "${dump}" ${start} -1 dump)
string(REGEX REPLACE ", created [0-9]+, modified [0-9]+" "" dump "${dump}")
string(REGEX REPLACE ", used [0-9]+" "" dump "${dump}")
file(WRITE ${DIR}/index_dump.txt "${dump}")
string(SHA256 digest "${dump}")
string(REGEX MATCHALL "\nindex " lines "${dump}")
list(LENGTH lines count)
if(UPDATE)
  file(WRITE ${FIXTURE} "${digest}\n")
  message(STATUS "wrote ${FIXTURE}: ${digest} (${count} index entries)")
  return()
endif()
file(READ ${FIXTURE} expected)
string(STRIP "${expected}" expected)
if(NOT digest STREQUAL expected)
  message(FATAL_ERROR "the dump of ${DIR}/index_dump.bdt has digest ${digest}, expected ${expected} (${FIXTURE}); "
                      "see ${DIR}/index_dump.txt")
endif()
message(STATUS "same dump digest, ${count} index entries")
