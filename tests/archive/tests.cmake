# The zip fixtures are made on the build machine (the test program itself runs under Wine).
add_test(NAME archive_fixtures
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/archive/make_fixtures.py ${CMAKE_BINARY_DIR}/testtmp/archive/fixtures)
set_tests_properties(archive_fixtures PROPERTIES FIXTURES_SETUP archive_fixtures)
set_tests_properties(test_archive PROPERTIES FIXTURES_REQUIRED archive_fixtures)
