# Helpers that give every folder the same shape: a core library of the
# folder's *.cpp files, and a ui/ library that alone may use Qt.

# bx_core_library(NAME DIR [DEPS ...])
function(bx_core_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  # Every core folder is probed by the core_has_no_qt_include_path test.
  set_property(GLOBAL APPEND PROPERTY BX_CORE_DIRS ${dir})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
  if(ARG_DEPS)
    if(sources)
      target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()

# bx_ui_library(NAME DIR [DEPS ...]): links Qt Widgets.
function(bx_ui_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Qt6::Core Qt6::Gui Qt6::Widgets)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Core Qt6::Gui Qt6::Widgets)
endfunction()

# bx_test(NAME DIR LIBS...): one GoogleTest program from DIR/*_test.cpp.
# UI tests pass UI to link the shared main that starts an offscreen QApplication;
# LABELS gives every test of the program those ctest labels.
function(bx_test name dir)
  cmake_parse_arguments(ARG "UI" "" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # Where the fixtures are, whatever form the compiler gives __FILE__ (a
  # compiler cache may pass the sources by relative paths).
  target_compile_definitions(${name} PRIVATE BX_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  if(ARG_UI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} bx_test_support_ui GTest::gtest Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} bx_test_support GTest::gtest GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(labels "")
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${labels}
                       DISCOVERY_TIMEOUT 60)
endfunction()
