# The stand-in for the external zip and unzip programs is built for the target; the tests
# put its folder on PATH.
add_executable(fake_zip ${CMAKE_CURRENT_SOURCE_DIR}/toolcmd/tools/fake_zip.cpp)
set_target_properties(fake_zip PROPERTIES OUTPUT_NAME zip RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testtools)
add_dependencies(test_toolcmd fake_zip)
set_property(TEST test_toolcmd APPEND PROPERTY ENVIRONMENT "TARNWELL_TEST_TOOLS=${CMAKE_BINARY_DIR}/testtools")
# A folder link for the delete command is made on the build machine: Wine shows a symbolic
# link to a folder as a folder link (a reparse point).
set(delete_links ${CMAKE_BINARY_DIR}/testtmp/toolcmd/delete_links)
add_test(NAME toolcmd_fixtures COMMAND sh -c
  "rm -rf '${delete_links}' && mkdir -p '${delete_links}/target' '${delete_links}/tree/sub' && echo keep > '${delete_links}/target/kept.txt' && echo x > '${delete_links}/tree/own.txt' && echo y > '${delete_links}/tree/sub/deep.txt' && ln -s ../target '${delete_links}/tree/link'")
set_tests_properties(toolcmd_fixtures PROPERTIES FIXTURES_SETUP toolcmd_fixtures)
set_tests_properties(test_toolcmd PROPERTIES FIXTURES_REQUIRED toolcmd_fixtures)
# The replace self-test runs the console tool from its folder.
add_dependencies(test_toolcmd pxk_tool)
set_property(TEST test_toolcmd APPEND PROPERTY ENVIRONMENT "TARNWELL_PXK=${CMAKE_BINARY_DIR}/pxk.exe")
# pxk.exe end to end: its commands against the standard tools, and the safety tables on
# trees with real links, read-only files and hostile names.
add_test(NAME test_pxk_console
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/toolcmd/pxk_console_test.py $<TARGET_FILE:pxk_tool>
          ${CMAKE_BINARY_DIR}/testtmp/pxk_console)
set_tests_properties(test_pxk_console PROPERTIES TIMEOUT 900 RESOURCE_LOCK desktop
                     ENVIRONMENT "TARNWELL_TEST_TOOLS=${CMAKE_BINARY_DIR}/testtools")
# pxk.exe on names the code page cannot hold beside their look-alikes, and on a deep folder.
add_test(NAME test_pxk_names
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/toolcmd/pxk_names_test.py $<TARGET_FILE:pxk_tool>
          ${CMAKE_BINARY_DIR}/testtmp/pxk_names)
set_tests_properties(test_pxk_names PROPERTIES TIMEOUT 300)
