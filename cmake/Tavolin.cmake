# Build helpers shared by the layers: the warning flags each target of ours is built with,
# the layer libraries, and tavolin_add_test, which registers a test binary; with DISPLAY it
# runs on a virtual X server of its own (tools/with-xvfb), at the screen size given (with
# NO_GLX, one without OpenGL), and is labelled "display". A test binary that passes with
# skipped GoogleTest cases is reported skipped (tools/report-skips).

# tavolin_target_warnings(target): -Wall -Wextra -Wpedantic on one target of ours, and
# -Werror with TAVOLIN_WERROR (CI turns it on; a user's build with another compiler or
# other flags still compiles when that compiler finds more to say).
function(tavolin_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${TAVOLIN_WERROR}>:-Werror>)
endfunction()

# tavolin_warn_targets(directory): tavolin_target_warnings on every compiled target made in
# `directory` and the folders below it, so that no target of ours is built without them;
# folders from outside the project (GoogleTest's sources) keep their own flags.
function(tavolin_warn_targets directory)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${directory} ours)
  if(NOT ours)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      tavolin_target_warnings(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    tavolin_warn_targets(${subdirectory})
  endforeach()
endfunction()

# tavolin_layer_library(name SOURCES file... LINK deps...): a layer as a static library of
# the sources named, included from the project's root.
function(tavolin_layer_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LINK})
endfunction()

#   tavolin_add_test(NAME name COMMAND cmd... [DISPLAY] [NO_GLX] [SCREEN 1024x768x24] [DPI 96]
#                    [TIMEOUT seconds])
function(tavolin_add_test)
  cmake_parse_arguments(T "DISPLAY;NO_GLX" "NAME;SCREEN;DPI;TIMEOUT" "COMMAND" ${ARGN})
  if(NOT T_SCREEN)
    set(T_SCREEN 1024x768x24)
  endif()
  if(NOT T_DPI)
    set(T_DPI 96)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Skips are told by an exit status of their own, not by SKIP_REGULAR_EXPRESSION: CTest
  # reports a test whose output matches that expression as skipped even when it failed.
  set(command ${PROJECT_SOURCE_DIR}/tools/report-skips ${T_COMMAND})
  if(T_DISPLAY)
    set(glx_option)
    if(T_NO_GLX)
      set(glx_option --no-glx)
    endif()
    add_test(NAME ${T_NAME}
             COMMAND ${PROJECT_SOURCE_DIR}/tools/with-xvfb --screen ${T_SCREEN} --dpi ${T_DPI} ${glx_option}
                     -- ${command})
    set_tests_properties(${T_NAME} PROPERTIES LABELS display)
  else()
    add_test(NAME ${T_NAME} COMMAND ${command})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77)
endfunction()
