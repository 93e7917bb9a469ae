# Test tiers: native unit tests and the include rule (linux build); Windows-side tests and
# end-to-end tests of the real executable (win64 build, run under Wine through
# tools/wine-run.sh).

if(NOT WIN32)
  find_package(GTest REQUIRED)
  file(GLOB support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(moyuan_test_support STATIC ${support_sources})
  target_link_libraries(moyuan_test_support PUBLIC moyuan_program)

  file(GLOB unit_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/*.cpp)
  add_executable(unit_tests ${unit_sources})
  target_link_libraries(unit_tests PRIVATE moyuan_test_support GTest::gtest GTest::gtest_main)
  # Where the native tests find their small picture fixtures.
  target_compile_definitions(unit_tests PRIVATE
    MOYUAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)

  # Dependencies point one way: the #include lines of the program's sources keep the rule,
  # and the check itself refuses every kind of include that breaks it.
  add_test(NAME include_rules
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/check_includes.py ${PROJECT_SOURCE_DIR})
  add_test(NAME include_rules_check
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/architecture/check_includes_test.py)
  set_tests_properties(include_rules include_rules_check PROPERTIES LABELS architecture)
else()
  include(cmake/windows-tests.cmake)
endif()
