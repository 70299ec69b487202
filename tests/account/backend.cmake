# Account backend: backend client, sealed session file, loading, the sync remote, end to end.
set(account_backend_libs plenwick_account plenwick_standin plenwick_sync plenwick_platform_fakes Qt6::Network)
plenwick_add_test(tst_backend_client SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backend_client.cpp LIBS ${account_backend_libs})
plenwick_add_test(tst_session_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session_file.cpp LIBS ${account_backend_libs})
plenwick_add_test(tst_backend_data SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backend_data.cpp LIBS ${account_backend_libs})
plenwick_add_test(tst_backend_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backend_sync.cpp LIBS ${account_backend_libs})
