# The suites of the project (library, simulator, console logic, reliability) on
# the Windows build, run under wine against the DLLs of dist/ (see docs/windows.md).
# Included from VelaTargets.cmake on Windows builds, before the suites are added.

set(VELA_DIST_DIR ${PROJECT_BINARY_DIR}/dist CACHE PATH "Folder of the Windows deliverables")
# The suite programs run from a folder without DLLs, so they load axis.dll,
# vela.dll and vela_platform.dll from dist/ (on the search path), as a user's
# program does.
set(VELA_WINE_SUITE_DIR ${PROJECT_BINARY_DIR}/suites)

# Tests of a suite that check facts of the Linux build only. They run on Linux;
# under wine a GoogleTest filter leaves them out, each for the reason beside it.
set(VELA_WINE_LINUX_ONLY_axis_tests
  # nm -D of libaxis.so: the ELF dynamic symbol table. Under wine,
  # windows_binary_tables and ExportTable.* check axis.dll's export table.
  "Exports.LibraryExportsTheInterfaceAndNothingElse"
  # A VELA_ROOT folder that does not exist: VELA_ROOT is the Linux stand-in for C:\.
  "Cases/ConnectFailureLog.NamesTheCauseAndItsObject/RootFolderMissing"
)
set(VELA_WINE_LINUX_ONLY_sim_tests
  # The default root installed beside libvela.so, found without VELA_ROOT: a Linux
  # stand-in. On Windows the default root is C:\ itself, which install-root.cmd
  # writes and velactl_windows_slaves, example.* and pendra_under_wine connect to.
  "NetworkFile.TheDefaultRootLoadsCleanly"
  # The scenario roots beside the default root, each opened through VELA_ROOT: the
  # Linux stand-in for C:\ and the registry. Under wine windows_scenarios installs
  # each scenario of dist/ on C:\ with install-root.cmd and loads it.
  "Events.ReadyMadeScenariosLoadCleanly"
)

# The wine server and display start before the first test under wine and end
# after the last one (tools/wine-run). Added once, by the first test that needs them.
function(vela_wine_fixture)
  get_property(added GLOBAL PROPERTY VELA_WINE_FIXTURE_ADDED)
  if(added)
    return()
  endif()
  set_property(GLOBAL PROPERTY VELA_WINE_FIXTURE_ADDED TRUE)
  set(wine_run ${PROJECT_SOURCE_DIR}/tools/wine-run --prefix=${PROJECT_BINARY_DIR}/wine)
  add_test(NAME wine_start COMMAND ${wine_run} --start)
  add_test(NAME wine_stop COMMAND ${wine_run} --stop)
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
endfunction()

# A test program of a suite run under wine: placed in the suites folder, after
# dist/ is made, on the virtual clock. Every such program writes C:\ARVEN, C:\Vorlin
# and the registry of the one prefix (vela::testing::TempRoot), so they run one
# at a time.
function(vela_run_under_wine test program)
  vela_wine_fixture()
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELA_WINE_SUITE_DIR})
  add_dependencies(${program} windows_dist)
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "VELA_VIRTUAL_CLOCK=1;WINEPATH=${VELA_DIST_DIR}"
    FIXTURES_REQUIRED wine RESOURCE_LOCK wine_prefix_state)
endfunction()

# A GoogleTest program as one test: starting wine per test case would cost a
# second or more each, and one run of the program runs every case. The report
# of each case goes to suites/<program>.xml, named through drive Z:, which a
# wine prefix maps to / (a path starting with / means the current drive there).
function(vela_add_wine_suite target)
  set(filter "*")
  set(left_out ${VELA_WINE_LINUX_ONLY_${target}})
  if(left_out)
    list(JOIN left_out ":" left_out)
    set(filter "*-${left_out}")
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_filter=${filter}
                                            --gtest_output=xml:Z:${VELA_WINE_SUITE_DIR}/${target}.xml)
  vela_run_under_wine(${target} ${target})
endfunction()
