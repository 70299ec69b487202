plenwick_add_test(tst_look SOURCES tst_look.cpp LIBS plenwick_app_shell)
