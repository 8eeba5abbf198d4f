# The network tests talk to servers on 127.0.0.1 that this fixture starts before test_net and
# stops after it; the servers also end on their own after a watchdog time.
set(net_servers ${CMAKE_CURRENT_SOURCE_DIR}/net/net_servers.py)
set(net_dir ${CMAKE_BINARY_DIR}/testtmp/net)
add_test(NAME net_servers_start COMMAND /usr/bin/python3 ${net_servers} start ${net_dir})
add_test(NAME net_servers_stop COMMAND /usr/bin/python3 ${net_servers} stop ${net_dir})
set_tests_properties(net_servers_start PROPERTIES FIXTURES_SETUP net_servers)
set_tests_properties(net_servers_stop PROPERTIES FIXTURES_CLEANUP net_servers)
set_tests_properties(test_net PROPERTIES FIXTURES_REQUIRED net_servers TIMEOUT 600)
