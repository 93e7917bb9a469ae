# Test tiers: the layers' rule (every build); native unit tests (linux build); Windows-side
# tests and end-to-end tests of the real executable (win64 build, run under Wine through
# tools/wine-run.sh).

# The Python 3 that runs the checks and the test scripts: the system's, where the bootstrap
# installs the modules they use (python3-pil), before any other on PATH.
find_program(MOYUAN_PYTHON NAMES python3 HINTS /usr/bin DOC "The Python 3 that runs the tests")
if(NOT MOYUAN_PYTHON)
  message(FATAL_ERROR "No python3 found: set MOYUAN_PYTHON, or build with MOYUAN_TESTS=OFF")
endif()

# Dependencies point one way, in every build: the #include lines of the program's sources and
# the links of this build's targets keep the rule, and each layer's sources see the headers of
# the layers it may include and no others.
add_test(NAME include_rules
  COMMAND ${MOYUAN_PYTHON} ${PROJECT_SOURCE_DIR}/tools/check_includes.py ${PROJECT_SOURCE_DIR}
    --targets ${PROJECT_BINARY_DIR}/layer_targets.json)
if(WIN32)
  set(compiled_layers all)
else()
  set(compiled_layers native)
endif()
add_test(NAME layer_headers
  COMMAND ${MOYUAN_PYTHON} ${PROJECT_SOURCE_DIR}/tests/architecture/layer_headers_test.py
    --build ${PROJECT_BINARY_DIR} --layers ${compiled_layers})
set_tests_properties(include_rules layer_headers PROPERTIES LABELS architecture)

if(NOT WIN32)
  find_package(GTest REQUIRED)
  file(GLOB support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(moyuan_test_support STATIC ${support_sources})
  target_link_libraries(moyuan_test_support PUBLIC moyuan_app moyuan_runtime_portable
                                                   moyuan_source_root)

  file(GLOB unit_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/*.cpp)
  add_executable(unit_tests ${unit_sources})
  target_link_libraries(unit_tests PRIVATE moyuan_test_support GTest::gtest GTest::gtest_main)
  # Where the native tests find their small picture fixtures.
  target_compile_definitions(unit_tests PRIVATE
    MOYUAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)

  # The checks themselves refuse every kind of include and link that breaks the rule.
  add_test(NAME include_rules_check
    COMMAND ${MOYUAN_PYTHON} ${PROJECT_SOURCE_DIR}/tests/architecture/check_includes_test.py)
  set_tests_properties(include_rules_check PROPERTIES LABELS architecture)
else()
  include(cmake/windows-tests.cmake)
endif()
