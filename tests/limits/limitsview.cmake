plenwick_add_test(tst_limits_view SOURCES tst_limits_view.cpp LimitsRig.h ${limits_fixtures}
  LIBS plenwick_app_limits plenwick_app_shell plenwick_platform_fakes GUI)
plenwick_add_test(tst_limits_shots SOURCES tst_limits_shots.cpp LimitsRig.h ${limits_fixtures}
  LIBS plenwick_app_limits plenwick_platform_fakes GUI)
