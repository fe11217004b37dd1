# Runs bibrex_automation_test.py against the program on a private session
# bus (the program offscreen with /Automation).
include(${CMAKE_CURRENT_LIST_DIR}/../bxauto/private_bus.cmake)
private_home()
start_private_bus()
start_program()
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/bibrex_automation_test.py ${WORK}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 90)
stop()
message("${out}${err}")
expect("the Python client's test" "${rc}" "^0$")
