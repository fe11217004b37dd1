# What `cmake --install` puts in place, staged into a folder of the build:
# the program with its folders under lib/bibrex, the bin/bibrex link, the
# desktop entry, the icon and the database file type (checked with the
# desktop's own tool when it is there).
# Run as: cmake -DBINARY_DIR=... -DSTAGE=... -P install_layout.cmake
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(root "${STAGE}/usr")
foreach(path lib/bibrex/bibrex lib/bibrex/Forms/generic.bwf lib/bibrex/Database lib/bibrex/Styles
             lib/bibrex/Config/Tagged.cfg lib/bibrex/bibrex-tagged-transfer lib/bibrex/Lists
             share/applications/bibrex.desktop
             share/icons/hicolor/scalable/apps/bibrex.svg share/mime/packages/bibrex-database.xml)
  if(NOT EXISTS "${root}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
if(NOT IS_SYMLINK "${root}/bin/bibrex")
  message(FATAL_ERROR "bin/bibrex is not a link to the program")
endif()
file(READ_SYMLINK "${root}/bin/bibrex" target)
if(NOT target STREQUAL "../lib/bibrex/bibrex")
  message(FATAL_ERROR "bin/bibrex points at ${target}")
endif()
file(READ "${root}/share/applications/bibrex.desktop" desktop)
foreach(line "Exec=bibrex %F" "Icon=bibrex" "MimeType=application/x-bibrex-database;")
  string(FIND "${desktop}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND ${UPDATE_MIME} "${root}/share/mime" RESULT_VARIABLE result)
  file(READ "${root}/share/mime/globs2" globs)
  string(FIND "${globs}" "application/x-bibrex-database:*.bdt" at)
  if(NOT result EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "the database type is not known to shared-mime-info")
  endif()
endif()
