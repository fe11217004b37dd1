# bxauto transfer end to end: the program offscreen on a private bus, its
# /TransferTaggedFile proxy driving the tagged-file transfer component, which
# adds the records through the program's import object; bxdb reads the
# databases back once the program has gone. Prints "transfer behaves" when
# every check held.
include(${CMAKE_CURRENT_LIST_DIR}/private_bus.cmake)
private_home()

# Three records in the common two-letter format (UTF-8): the third repeats
# the first and is discarded as its duplicate (the database's setting is on
# by default).
set(record_a "TY  - JOUR\r\nAU  - Müller, K.\r\nAU  - Jones, P.\r\nTI  - Gamma rays\r\n  and more\r\nJO  - Nature\r\nPY  - 2001\r\nSP  - 12\r\nEP  - 19\r\nKW  - physics\r\nKW  - light\r\nER  - \r\n")
set(record_b "TY  - BOOK\r\nAU  - Adams, Q.\r\nTI  - A whole book\r\nPY  - 1999\r\nER  - \r\n")
file(WRITE ${WORK}/data/in.txt "${record_a}${record_b}${record_a}")
# A file whose second record has a line over 64 KiB.
string(REPEAT "x" 65540 long)
file(WRITE ${WORK}/data/long.txt "${record_b}TY  - JOUR\r\nTI  - ${long}\r\nER  - \r\n")
set(D ${WORK}/data/d.bdt)
set(E ${WORK}/data/e.bdt)

start_private_bus()
start_program()

execute_process(COMMAND ${BXAUTO} transfer --file ${WORK}/data/in.txt --format ${CONFIG} --database ${D}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("transfer" "${rc}:${out}" "^0:done\n$")

# A step that returns FALSE is an error naming the step with the
# component's reason; paths are checked by the proxy before the component
# sees them.
execute_process(COMMAND ${BXAUTO} transfer --file ${WORK}/data/in.txt --format ${WORK}/data/in.txt --database ${D}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("a text file as the format" "${rc}:${out}"
  "^1:error step: SetImportFormat returned FALSE: Line 1 of in.txt: \"TY\" is not a directive of a tagged-format description.\n$")
execute_process(COMMAND ${BXAUTO} transfer --file data/in.txt --format ${CONFIG} --database ${D}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("a relative file" "${rc}:${out}" "^1:error org.freedesktop.DBus.Error.InvalidArgs: ")
execute_process(COMMAND ${BXAUTO} transfer --file ${WORK}/data/in.txt --format ${CONFIG} --database ${WORK}/data/d.txt
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("a database that is not one" "${rc}:${out}" "^1:error org.freedesktop.DBus.Error.InvalidArgs: ")
execute_process(COMMAND ${BXAUTO} transfer --file ${WORK}/data/long.txt --format ${CONFIG} --database ${E}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("a line too long" "${rc}:${out}"
  "^1:error step: ProcessFile failed: Line 7 of long.txt: the line is longer than 64 KiB.\n$")

# Every component has ended with its transfer object.
if(GDBUS)
  execute_process(COMMAND ${GDBUS} call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus
                  --method org.freedesktop.DBus.ListNames OUTPUT_VARIABLE out)
  expect("the bus holds the program" "${out}" "org.halvern.Bibrex4'")
  string(FIND "${out}" "TaggedTransfer" left)
  expect("no component is left" "${left}" "^-1$")
endif()

# A client that leaves during its transfer: its transfer object goes, and
# with it the component (the name leaves the bus).
if(GDBUS)
  string(REPEAT "TY  - JOUR\r\nAU  - Many, A.\r\nTI  - One of many\r\nER  - \r\n" 20000 many)
  file(WRITE ${WORK}/data/many.txt "${many}")
  execute_process(COMMAND sh -c "exec \"$0\" transfer --file \"$1\" --format \"$2\" --database \"$3\" >/dev/null 2>&1 & echo $!"
                  ${BXAUTO} ${WORK}/data/many.txt ${CONFIG} ${WORK}/data/many.bdt
                  OUTPUT_VARIABLE client_pid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(seen -1)
  foreach(i RANGE 100)
    execute_process(COMMAND ${GDBUS} call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus
                    --method org.freedesktop.DBus.ListNames OUTPUT_VARIABLE out)
    string(FIND "${out}" "TaggedTransfer" seen)
    if(NOT seen EQUAL -1)
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
  endforeach()
  expect("a component runs for the client" "${seen}" "^[0-9]+$")
  execute_process(COMMAND kill -9 ${client_pid})
  set(left 0)
  foreach(i RANGE 50)
    execute_process(COMMAND ${GDBUS} call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus
                    --method org.freedesktop.DBus.ListNames OUTPUT_VARIABLE out)
    string(FIND "${out}" "TaggedTransfer" left)
    if(left EQUAL -1)
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
  endforeach()
  expect("the component ends with its client" "${left}" "^-1$")
endif()

stop()
# Two records in d.bdt (the third was the first's duplicate), the book's
# author and title in its monographic fields; one in e.bdt, stored before
# the long line stopped the transfer.
execute_process(COMMAND ${BXDB} dump ${D} --records OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("the transferred records" "${rc}:${out}"
  "^0:.*\nrecord 0: number [0-9]+, workform 0,[^\n]*\n  field 1: \"Müller, K.//Jones, P.\"\n.*  field 4: \"Gamma rays and more\"\n.*  field 10: \"Nature\"\n.*  field 20: \"2001\"\n.*  field 25: \"12-19\"\n.*  field 45: \"physics/light\"\n.*\nrecord 1: number [0-9]+, workform 1,[^\n]*\n  field 7: \"Adams, Q.\"\n.*  field 9: \"A whole book\"\n")
string(FIND "${out}" "record 2:" third)
expect("the duplicate discarded" "${third}" "^-1$")
execute_process(COMMAND ${BXDB} dump ${E} --records OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("the records before the long line" "${rc}:${out}" "^0:.*\nrecord 0: number [0-9]+, workform 1,")
string(FIND "${out}" "record 1:" second)
expect("nothing after the long line" "${second}" "^-1$")
# The client left before its transfer was done (so the check above saw the
# component end with its client, not with a finished transfer).
if(GDBUS)
  execute_process(COMMAND ${BXDB} stats ${WORK}/data/many.bdt OUTPUT_VARIABLE out)
  expect("the transfer was cut short" "${out}" "^records: ([0-9]|[0-9][0-9]|[0-9][0-9][0-9]|1?[0-9][0-9][0-9][0-9])\n")
endif()
report_success("transfer behaves")
