plenwick_add_test(tst_gate SOURCES tst_gate.cpp ${today_fixtures}
  LIBS plenwick_app_shell plenwick_app_shared plenwick_platform_fakes plenwick_standin GUI)
plenwick_add_test(tst_planner SOURCES tst_planner.cpp ${today_fixtures}
  LIBS plenwick_app_planner plenwick_platform_fakes plenwick_standin GUI)
plenwick_add_test(tst_projects SOURCES tst_projects.cpp ${today_fixtures}
  LIBS plenwick_app_projects plenwick_platform_fakes plenwick_standin GUI)
plenwick_add_test(tst_habit_texts SOURCES tst_habit_texts.cpp LIBS plenwick_app_shared)
plenwick_add_test(tst_habits SOURCES tst_habits.cpp ${today_fixtures}
  LIBS plenwick_app_shell plenwick_app_habits plenwick_app_today plenwick_platform_fakes plenwick_standin GUI)
