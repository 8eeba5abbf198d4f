# The program itself, end to end under Wine on the test display: the real tarnwell.exe driven
# by xdotool and the probe, checked by screenshots and its own message log.
add_executable(tarn_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tarn_probe.cpp)
target_link_libraries(tarn_probe PRIVATE psapi)
add_test(NAME test_e2e
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_test.py $<TARGET_FILE:tarnwell> $<TARGET_FILE:tarn_probe>
          ${CMAKE_BINARY_DIR}/testtmp/e2e)
# Its windows must not be covered by those of other tests: it runs alone.
set_tests_properties(test_e2e PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
# User key commands and stacked views, with real input and screenshots; alone as well.
add_test(NAME test_e2e_views_keys
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/views_keys_test.py $<TARGET_FILE:tarnwell>
          $<TARGET_FILE:tarn_probe> ${CMAKE_BINARY_DIR}/testtmp/e2e-views-keys)
set_tests_properties(test_e2e_views_keys PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
# The controls a user reaches (frame menu, drawn buttons, keys) used with real input.
add_test(NAME test_e2e_controls
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/controls_test.py $<TARGET_FILE:tarnwell> $<TARGET_FILE:tarn_probe>
          ${CMAKE_BINARY_DIR}/testtmp/e2e-controls)
set_tests_properties(test_e2e_controls PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
# Settings and bookmarks around real runs: damaged sets, missing files, outside edits, two
# instances, read-only and linked files, the end of the Windows session.
add_test(NAME test_e2e_saving
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/saving_test.py $<TARGET_FILE:tarnwell> $<TARGET_FILE:tarn_probe>
          ${CMAKE_BINARY_DIR}/testtmp/e2e-saving)
set_tests_properties(test_e2e_saving PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
# Copies as the help promises them, and names on the command line.
add_test(NAME test_e2e_copies
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/copies_test.py $<TARGET_FILE:tarnwell> $<TARGET_FILE:tarn_probe>
          ${CMAKE_BINARY_DIR}/testtmp/e2e-copies)
set_tests_properties(test_e2e_copies PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
# Network loads from the net tests' servers on 127.0.0.1: several URLs, a remote snapfile.
add_test(NAME test_e2e_net
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/net_load_test.py $<TARGET_FILE:tarnwell> $<TARGET_FILE:tarn_probe>
          ${CMAKE_BINARY_DIR}/testtmp/e2e-net)
set_tests_properties(test_e2e_net PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
# Screens that tell the truth and controls that do what they say, with real input; alone too.
add_test(NAME test_e2e_truths
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/truths_test.py $<TARGET_FILE:tarnwell> $<TARGET_FILE:tarn_probe>
          ${CMAKE_BINARY_DIR}/testtmp/e2e-truths)
set_tests_properties(test_e2e_truths PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
