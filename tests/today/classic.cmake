# The classic Today screen: now card and sky, day timeline, plan blocks and the drag.
set(classic_fixtures ../shell/ViewRig.h ../shell/SeededAccount.h ../shell/Shots.h ClassicRig.h)
plenwick_add_test(tst_nowcard SOURCES tst_nowcard.cpp ${classic_fixtures}
  LIBS plenwick_app_classictoday plenwick_platform_fakes plenwick_standin GUI)
plenwick_add_test(tst_timeline SOURCES tst_timeline.cpp ${classic_fixtures}
  LIBS plenwick_app_classictoday plenwick_platform_fakes plenwick_standin GUI)
plenwick_add_test(tst_classic_today SOURCES tst_classic_today.cpp ${classic_fixtures}
  LIBS plenwick_app_shell plenwick_app_classictoday plenwick_platform_fakes plenwick_standin GUI)
plenwick_add_test(tst_timeline_x11 SOURCES tst_timeline_x11.cpp ${classic_fixtures}
  LIBS plenwick_app_classictoday plenwick_platform_fakes plenwick_standin X11)
