# What the scripts that run the program on a private session bus share
# (bxauto_cli.cmake, activation.cmake, the Python client's test): a private
# home, the bus, the program with /Automation, and the checks.

# WORK emptied, with a home of its own, and the program offscreen. The
# runtime folder is WORK's too: the program's single-instance socket lives
# there, so a copy another test (or user session) runs is not asked to come
# forward in place of this one.
macro(private_home)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/home ${WORK}/data ${WORK}/runtime)
  file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{XDG_RUNTIME_DIR} ${WORK}/runtime)
  set(ENV{HOME} ${WORK}/home)
  set(ENV{XDG_CONFIG_HOME} ${WORK}/home/config)
  set(ENV{XDG_DATA_HOME} ${WORK}/home/data)
  set(ENV{QT_QPA_PLATFORM} offscreen)
endmacro()

# A private session bus (dbus-daemon's own session configuration, or the
# --config-file=... given) as the session bus of everything started from
# here on; bus_pid is its process.
macro(start_private_bus)
  set(bus_config --session)
  if(${ARGC} GREATER 0)
    set(bus_config ${ARGV0})
  endif()
  execute_process(COMMAND ${DBUS_DAEMON} ${bus_config} --fork --print-address=1 --print-pid=1
    OUTPUT_VARIABLE bus RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "no private bus: ${rc}")
  endif()
  string(STRIP "${bus}" bus)
  string(REPLACE "\n" ";" bus "${bus}")
  list(GET bus 0 address)
  list(GET bus 1 bus_pid)
  set(ENV{DBUS_SESSION_BUS_ADDRESS} ${address})
endmacro()

# The program with /Automation in the background (program_pid), its output
# in WORK/bibrex.log; back once it answers on the bus (bxauto find "" hands
# out nothing, so the program does not end for it).
macro(start_program)
  execute_process(COMMAND sh -c "exec \"$0\" /Automation >\"$1\" 2>&1 & echo $!" ${BIBREX} ${WORK}/bibrex.log
    OUTPUT_VARIABLE program_pid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ready FALSE)
  foreach(i RANGE 60)
    execute_process(COMMAND ${BXAUTO} find "" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      set(ready TRUE)
      break()
    endif()
    execute_process(COMMAND sleep 0.5)
  endforeach()
  if(NOT ready)
    file(READ ${WORK}/bibrex.log log)
    stop()
    message(FATAL_ERROR "the program did not come up on the bus: ${out}\n${log}")
  endif()
endmacro()

macro(stop)
  if(program_pid)
    execute_process(COMMAND kill ${program_pid})
  endif()
  execute_process(COMMAND kill ${bus_pid})
endmacro()

function(expect name output pattern)
  if(NOT "${output}" MATCHES "${pattern}")
    message(SEND_ERROR "${name}: got [${output}], wanted /${pattern}/")
    set_property(GLOBAL PROPERTY checks_failed TRUE)
  endif()
endfunction()

# Prints text when every expect held.
function(report_success text)
  get_property(failed GLOBAL PROPERTY checks_failed)
  if(NOT failed)
    message("${text}")
  endif()
endfunction()
