# Windows-side tests (GoogleTest built from source for the target) and end-to-end tests of
# the real executable, in both Windows builds. They run under Wine through tools/wine-run.sh,
# with the loader of the build's architecture: Wine's 32-bit loader (wine32) for win32.
#
# The two builds read each other's release executable (the manifest and release checks
# compare both): tools/build-all.sh builds both before any test runs.
#
# Where Wine and GoogleTest lie is found, Debian's places first; another machine sets
# MOYUAN_WINE_LOADER and MOYUAN_GOOGLETEST_SOURCE.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(wine_names wine64 wine)
else()
  set(wine_names wine)
endif()
find_program(MOYUAN_WINE_LOADER NAMES ${wine_names} HINTS /usr/lib/wine
             DOC "Wine's loader for this build's architecture")
if(NOT MOYUAN_WINE_LOADER)
  message(WARNING "No Wine loader (${wine_names}) found: set MOYUAN_WINE_LOADER to run the tests")
endif()
set(wine_loader ${MOYUAN_WINE_LOADER})
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run.sh ${wine_loader})

# GoogleTest is built from its sources for the target (the toolchain's find root would send
# the search into the MinGW folders).
find_path(MOYUAN_GOOGLETEST_SOURCE NAMES googletest/include/gtest/gtest.h
          HINTS /usr/src/googletest NO_CMAKE_FIND_ROOT_PATH
          DOC "GoogleTest's source tree (the folder that holds googletest/)")
if(NOT MOYUAN_GOOGLETEST_SOURCE)
  message(FATAL_ERROR "No GoogleTest sources found: set MOYUAN_GOOGLETEST_SOURCE")
endif()
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${MOYUAN_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(MOYUAN_EXE32 ${PROJECT_SOURCE_DIR}/build/win32/moyuan_capture.exe CACHE FILEPATH
    "The 32-bit release executable (the win32 build's)")
set(MOYUAN_EXE64 ${PROJECT_SOURCE_DIR}/build/win64/moyuan_capture.exe CACHE FILEPATH
    "The 64-bit release executable (the win64 build's)")

file(GLOB win_test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/*_test.cpp)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit Windows enters the program on a 4-byte aligned stack: a thunk does the same.
  list(APPEND win_test_sources ${PROJECT_SOURCE_DIR}/tests/win/misaligned_stack.cpp)
else()
  list(REMOVE_ITEM win_test_sources ${PROJECT_SOURCE_DIR}/tests/win/stack_alignment_test.cpp)
endif()
add_executable(win_tests ${win_test_sources})
target_link_libraries(win_tests PRIVATE moyuan_app moyuan_win32_runtime moyuan_source_root
                                        gtest gtest_main version)
target_link_options(win_tests PRIVATE ${static_runtime})
target_compile_definitions(win_tests PRIVATE
  MOYUAN_EXE32_PATH="${MOYUAN_EXE32}" MOYUAN_EXE64_PATH="${MOYUAN_EXE64}")
# A DLL beside the tests, where a planted DLL would lie beside the program.
add_library(moyuan_planted SHARED tests/win/planted_dll.cpp)
set_target_properties(moyuan_planted PROPERTIES PREFIX "")
target_link_options(moyuan_planted PRIVATE ${static_runtime})
add_dependencies(win_tests moyuan_planted)
add_test(NAME win_tests COMMAND win_tests)
set_tests_properties(win_tests PROPERTIES LABELS win TIMEOUT 600)

# Neither release test needs Wine.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # The release executables of both builds as a stock Windows loads them: imports, PE flags,
  # symbols, and from the link maps and objects what went in.
  add_test(NAME release_executables
    COMMAND ${MOYUAN_PYTHON} ${PROJECT_SOURCE_DIR}/tests/release/test_release_executables.py
      --objdump ${CMAKE_OBJDUMP} --ar ${CMAKE_AR} --exe32 ${MOYUAN_EXE32} --exe64 ${MOYUAN_EXE64})
  set_tests_properties(release_executables PROPERTIES LABELS release TIMEOUT 120)
else()
  # The release a user downloads, made from this build and once more by tools/release.sh
  # from a clean build of the same sources: what it holds, and the same bytes both times.
  add_test(NAME release_archive
    COMMAND ${MOYUAN_PYTHON} ${PROJECT_SOURCE_DIR}/tests/release/test_release_archive.py
      --build ${PROJECT_BINARY_DIR})
  set_tests_properties(release_archive PROPERTIES LABELS release TIMEOUT 900)
endif()

# Small Windows helpers of the end-to-end tests: one finds the program's windows and reads the
# clipboard, one paints a known pattern under the program.
add_executable(win_probe tests/e2e/win_probe.cpp)
target_link_libraries(win_probe PRIVATE moyuan_warnings moyuan_source_root user32 gdi32)
target_compile_definitions(win_probe PRIVATE UNICODE _UNICODE)
target_link_options(win_probe PRIVATE ${static_runtime} ${wide_entry})

add_executable(win_pattern WIN32 tests/e2e/win_pattern.cpp)
target_link_libraries(win_pattern PRIVATE moyuan_warnings moyuan_source_root user32 gdi32 shell32)
target_compile_definitions(win_pattern PRIVATE UNICODE _UNICODE)
target_link_options(win_pattern PRIVATE ${static_runtime} ${wide_entry})

# The end-to-end tests drive the release executable of this build; only what needs a hook
# (a memory limit, a start window that is not there) drives the test-hooks build. Each runs
# in a Wine session: the one of the test run, or one of its own that `session` sets up.
function(moyuan_e2e_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SESSION")
  add_test(NAME ${name}
    COMMAND env ${arg_SESSION} ${PROJECT_SOURCE_DIR}/tools/with-wine-session.sh ${MOYUAN_PYTHON} ${script}
      --wine ${wine_loader}
      --exe $<TARGET_FILE:moyuan_capture>
      --hooks-exe $<TARGET_FILE:moyuan_capture_testhooks>
      --probe $<TARGET_FILE:win_probe>
      --pattern $<TARGET_FILE:win_pattern>)
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 300)
endfunction()

file(GLOB e2e_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(test ${e2e_tests})
  get_filename_component(test_name ${test} NAME_WE)
  moyuan_e2e_test(e2e_${test_name} ${test})
endforeach()

# The same executable on displays of fewer colours, each in a Wine session of its own (a
# prefix of its own, so that it runs beside the session of the other tests).
foreach(depth 16 8)
  moyuan_e2e_test(e2e_colour_depth_${depth} ${PROJECT_SOURCE_DIR}/tests/e2e/colour_depth.py
    SESSION -u MOYUAN_WINE_SESSION MOYUAN_DEPTH=${depth}
            MOYUAN_WINE_BUILD=${PROJECT_SOURCE_DIR}/build/wine-depth${depth})
endforeach()

# The display scales users have, 100 % to 200 %, on a screen large enough for the window at
# 200 %, in a Wine session of its own.
moyuan_e2e_test(e2e_display_scale ${PROJECT_SOURCE_DIR}/tests/e2e/display_scale.py
  SESSION -u MOYUAN_WINE_SESSION MOYUAN_DESKTOP=1920x1080
          MOYUAN_WINE_BUILD=${PROJECT_SOURCE_DIR}/build/wine-scale)

# A save killed part-way, on a 1920 x 1080 screen (a picture of about 6 MB), in a Wine session
# of its own.
moyuan_e2e_test(e2e_killed_save ${PROJECT_SOURCE_DIR}/tests/e2e/killed_save.py
  SESSION -u MOYUAN_WINE_SESSION MOYUAN_DESKTOP=1920x1080
          MOYUAN_WINE_BUILD=${PROJECT_SOURCE_DIR}/build/wine-killed-save)
set_tests_properties(e2e_killed_save PROPERTIES TIMEOUT 900)

# Benchmarks: run by tools/bench.sh under Wine, never as timed tests.
add_executable(capture_bench bench/capture_bench.cpp)
target_link_libraries(capture_bench PRIVATE moyuan_app moyuan_win32_runtime moyuan_source_root)
add_executable(preview_difference bench/preview_difference.cpp)
target_link_libraries(preview_difference PRIVATE moyuan_app moyuan_win32_runtime
                                                 moyuan_source_root)
