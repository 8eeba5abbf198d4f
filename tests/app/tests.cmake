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
# The setup dialog comes from the program's resources and opens over real views.
target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/resources/setup_dialog.rc
  ${CMAKE_CURRENT_SOURCE_DIR}/view/view_testing.cpp ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_testing.cpp)
# Every page of the setup dialog in a screenshot of the display, taken one by one.
add_test(NAME test_app_setup_screenshot
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/view/paint_screenshot.sh $<TARGET_FILE:test_app>
          ${CMAKE_BINARY_DIR}/testtmp/setup-screenshot SetupDialogTest.Screenshot*)
set_tests_properties(test_app_setup_screenshot PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
