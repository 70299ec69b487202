# Against real compositors, headless, each in a session of its own: GNOME Shell with Plenwick's
# extension and KWin with its script; native clients come from tests/platform/wayland_client.
foreach(desktop gnome kwin)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tst_enforcement_${desktop}.cpp")
    plenwick_add_test(tst_enforcement_${desktop} SOURCES tst_enforcement_${desktop}.cpp CompositorRig.h WaylandEnforcement.h
      LIBS plenwick_app_state plenwick_platform_fakes GUI TIMEOUT 300)
    target_compile_definitions(tst_enforcement_${desktop} PRIVATE PLENWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      WAYLAND_CLIENT="$<TARGET_FILE:wayland_client>")
    add_dependencies(tst_enforcement_${desktop} wayland_client)
  endif()
endforeach()
