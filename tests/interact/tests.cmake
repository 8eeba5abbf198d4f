# The view searches run over the view folder's test helpers; the frame needs its menu.
target_sources(test_interact PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view/view_testing.cpp
  ${CMAKE_SOURCE_DIR}/resources/menu.rc)
# The Filtered Result View as painted on the screen, checked in a screenshot.
add_test(NAME test_interact_screen
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/interact/filtered_view_screen.sh $<TARGET_FILE:test_interact>
          ${CMAKE_BINARY_DIR}/testtmp/interact/screen)
set_tests_properties(test_interact_screen PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
