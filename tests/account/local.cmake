# Account package, local logic: rows, calendar, edits, drafts, reports, habit timer.
set(account_local_libs plenwick_account plenwick_sync plenwick_platform_core)
plenwick_add_test(tst_account_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_account_rows.cpp LIBS ${account_local_libs})
plenwick_add_test(tst_account_day SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_account_day.cpp LIBS ${account_local_libs})
plenwick_add_test(tst_account_edits SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_account_edits.cpp LIBS ${account_local_libs})
plenwick_add_test(tst_account_reports SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_account_reports.cpp LIBS ${account_local_libs})
