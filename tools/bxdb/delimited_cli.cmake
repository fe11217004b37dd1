# bxdb export and import: 5,000 generated records through Comma and Tab
# text into a new database and out again give the same bytes, and both
# databases pass the check; the printed lines and exit codes of a stopped
# import, of a file with no records, of --map and of usage errors.
#   cmake -DBXDB=... -DWORK=folder -P delimited_cli.cmake
function(run expect_code expect_out)
  execute_process(COMMAND ${BXDB} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expect_code)
    message(FATAL_ERROR "bxdb ${ARGN}: exit code ${code}, expected ${expect_code}\n${out}${err}")
  endif()
  if(NOT "${expect_out}" STREQUAL "*" AND NOT out STREQUAL "${expect_out}")
    message(FATAL_ERROR "bxdb ${ARGN} printed:\n${out}${err}expected:\n${expect_out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/forms)
run(0 "*" gen ${WORK}/src.bdt --records 5000 --seed 7 --no-duplicates)
foreach(format comma tab)
  # Tab text holds only each workform's own fields, so records that differ
  # elsewhere read back the same: the new database keeps them all (no
  # duplicate criteria), as the comparison needs.
  run(0 "*" gen ${WORK}/${format}.bdt --records 0 --no-duplicates)
  run(0 "exported: 5000\n" export ${WORK}/src.bdt ${WORK}/${format}1.txt --all --format ${format})
  run(0 "workforms created: 0\nimported: 5000\ndiscarded: 0\n"
      import ${WORK}/${format}.bdt ${WORK}/${format}1.txt --format ${format} --forms ${WORK}/forms)
  # The import marks what it made: the marked set is exported.
  run(0 "exported: 5000\n" export ${WORK}/${format}.bdt ${WORK}/${format}2.txt --format ${format})
  file(SHA256 ${WORK}/${format}1.txt first)
  file(SHA256 ${WORK}/${format}2.txt second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "${format}: the second export differs from the first")
  endif()
  run(0 "ok\n" check ${WORK}/${format}.bdt)
  run(0 "*" verify-indexes ${WORK}/${format}.bdt)
endforeach()
run(0 "ok\n" check ${WORK}/src.bdt)

# A stop: the error, its line, then the counts reached.
string(REPEAT "\t" 44 rest)
file(WRITE ${WORK}/stop.txt "Journal, Article\t1\ta${rest}\r\nJournal, Article\t0\tb${rest}\r\n")
run(1 "error 4110: Import stopped. A record contained an invalid record number field.\nat: line 2\nworkforms created: 0\nimported: 1\ndiscarded: 0\n"
    import ${WORK}/stop.bdt ${WORK}/stop.txt --all-fields on)
# Nothing found: message 4113, exit 0.
file(WRITE ${WORK}/empty.txt "")
run(0 "message 4113: No records were found. Please check that  the chosen file matches the selected import format.\nworkforms created: 0\nimported: 0\ndiscarded: 0\n"
    import ${WORK}/empty.bdt ${WORK}/empty.txt)
# A letter without --map stops the import; with it the records take the
# workform given.
file(WRITE ${WORK}/letters.txt "\"U\",\"1\",\"x\"\r\n\"U\",\"2\",\"y\"\r\n")
run(1 "stopped: cancelled\nat: line 1\nworkforms created: 0\nimported: 0\ndiscarded: 0\n"
    import ${WORK}/letters.bdt ${WORK}/letters.txt --format comma --all-fields off --separator comma)
file(WRITE ${WORK}/letters2.txt "U\t1\tx${rest}\r\nu\t2\ty${rest}\r\n")
run(0 "workforms created: 0\nimported: 2\ndiscarded: 0\n"
    import ${WORK}/letters2.bdt ${WORK}/letters2.txt --all-fields on --map U=A)
# Usage and open errors: exit 2.
run(2 "" import ${WORK}/x.bdt)
run(2 "" import ${WORK}/x.bdt ${WORK}/missing.txt)
run(2 "" export ${WORK}/src.bdt ${WORK}/o.txt --quote xx)
message(STATUS "bxdb export and import behave")
