# The stand-in for the external zip and unzip programs is built for the target; the tests
# put its folder on PATH.
add_executable(fake_zip ${CMAKE_CURRENT_SOURCE_DIR}/toolcmd/tools/fake_zip.cpp)
set_target_properties(fake_zip PROPERTIES OUTPUT_NAME zip RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testtools)
add_dependencies(test_toolcmd fake_zip)
set_property(TEST test_toolcmd APPEND PROPERTY ENVIRONMENT "TARNWELL_TEST_TOOLS=${CMAKE_BINARY_DIR}/testtools")
