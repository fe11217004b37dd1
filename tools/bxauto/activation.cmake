# A private session bus whose configuration names the build folder's
# services: a client's call starts the program (minimised, /Automation),
# which ends once the objects it handed out have gone and no document window
# is open, and stays while a document window is open. Prints "activation
# behaves" when every check held.
include(${CMAKE_CURRENT_LIST_DIR}/private_bus.cmake)
private_home()

file(READ ${SERVICES}/org.halvern.Bibrex4.service service)
if(NOT service MATCHES "Name=org.halvern.Bibrex4\nExec=${BIBREX} /Automation\n")
  message(FATAL_ERROR "the activation file is not the program's: ${service}")
endif()

file(WRITE ${WORK}/session.conf "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"
 \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${WORK}</listen>
  <servicedir>${SERVICES}</servicedir>
  <policy context=\"default\">
    <allow send_destination=\"*\" eavesdrop=\"true\"/>
    <allow eavesdrop=\"true\"/>
    <allow own=\"*\"/>
  </policy>
</busconfig>
")
start_private_bus(--config-file=${WORK}/session.conf)
set(dbus --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus)

# The pid of the program owning the name ("" when nothing owns it).
function(program_pid var)
  execute_process(COMMAND ${GDBUS} call ${dbus} --method org.freedesktop.DBus.GetConnectionUnixProcessID
                  org.halvern.Bibrex4 OUTPUT_VARIABLE out ERROR_QUIET)
  string(REGEX MATCH "uint32 ([0-9]+)" found "${out}")
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Whether process pid has ended, waiting at most 20 s.
function(wait_for_exit pid var)
  set(${var} FALSE PARENT_SCOPE)
  foreach(i RANGE 100)
    execute_process(COMMAND kill -0 ${pid} RESULT_VARIABLE alive OUTPUT_QUIET ERROR_QUIET)
    if(NOT alive EQUAL 0)
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
    execute_process(COMMAND sleep 0.2)
  endforeach()
endfunction()

# 1. Nothing runs; a client's call starts the program. A call to the shared
# search object hands nothing out, so the program stays until bxauto
# workforms takes a workform server and releases it.
program_pid(before)
expect("nothing owns the name at first" "${before}" "^$")
execute_process(COMMAND ${BXAUTO} find "" OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 60)
expect("the first call starts the program" "${rc}:${out}" "^0:more: 0\nmatches: 0\n$")
program_pid(first)
expect("the program owns the name" "${first}" "^[0-9]+$")
execute_process(COMMAND sleep 1)
program_pid(still)
expect("no object handed out yet: it stays" "${still}" "^${first}$")
execute_process(COMMAND ${BXAUTO} workforms OUTPUT_VARIABLE out RESULT_VARIABLE rc)
expect("workforms" "${rc}:${out}" "^0:count: [0-9]+\n")
if(first)
  wait_for_exit(${first} gone)
  expect("the program ends after its last object goes" "${gone}" "^TRUE$")
endif()

# 2. A database opened for a client opens in a window: when the client
# (gdbus, which leaves at once) has gone, the window keeps the program.
execute_process(COMMAND ${GDBUS} call --session --dest org.halvern.Bibrex4 --object-path /Application
                --method org.halvern.Bibrex4.Application.OpenDatabase ${WORK}/data/kept.bdt
                OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 60)
expect("OpenDatabase starts the program again" "${rc}:${out}" "^0:\\(objectpath '/Database/[0-9]+',\\)")
program_pid(second)
expect("a second program" "${second}" "^[0-9]+$")
execute_process(COMMAND sleep 2)
program_pid(kept)
expect("a document window keeps the program" "${kept}" "^${second}$")

foreach(pid ${first} ${second})
  execute_process(COMMAND kill ${pid} OUTPUT_QUIET ERROR_QUIET)
endforeach()
execute_process(COMMAND kill ${bus_pid})
report_success("activation behaves")
