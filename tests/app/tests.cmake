# The background picture tests write JPEG files with the view tests' encoder.
target_sources(test_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view/image_fixtures.cpp)
# Registry and desktop tests change the system: they run in a Wine prefix of their own.
add_test(NAME test_app_throwaway_prefix
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/throwaway_prefix.sh ${CMAKE_BINARY_DIR}/testtmp/app-prefix
          $<TARGET_FILE:test_app> --gtest_filter=ThrowawayPrefix*)
set_tests_properties(test_app_throwaway_prefix PROPERTIES TIMEOUT 900
  ENVIRONMENT "TARNWELL_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp/app")
# The help packer writes awkward inputs with their packed form, and the help text itself,
# for the unpacker's tests.
add_test(NAME help_pack_cases
  COMMAND python3 ${CMAKE_SOURCE_DIR}/resources/help/pack_help.py --cases ${CMAKE_BINARY_DIR}/testtmp/app/help-pack
          ${CMAKE_SOURCE_DIR}/resources/help/help.txt)
set_tests_properties(help_pack_cases PROPERTIES FIXTURES_SETUP help_pack_cases)
set_tests_properties(test_app PROPERTIES FIXTURES_REQUIRED help_pack_cases)
