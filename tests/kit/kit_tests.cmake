# With Haiku's host kits: the tests that set the two builds and Haiku's own
# tools side by side, and the end-to-end tests that need no fault seam once
# more, on the kit's build (each prefixed "kit.").
file(GLOB kit_test_sources CONFIGURE_DEPENDS tests/kit/*_test.cc)
target_sources(rosterhop_tests PRIVATE ${kit_test_sources})
target_compile_definitions(rosterhop_tests PRIVATE
  ROSTERHOP_KIT_PROGRAM="$<TARGET_FILE:rosterhop>"
  ROSTERHOP_KIT_TOOLS="${ROSTERHOP_HAIKU_KIT}/bin")
add_dependencies(rosterhop_tests rosterhop)

# The same Be API calls made on Haiku's kits, and those our layer leaves out.
add_executable(rosterhop_kit_probe tests/probe/be_probe.cc)
target_compile_definitions(rosterhop_kit_probe PRIVATE ROSTERHOP_PROBE_KIT)
target_link_libraries(rosterhop_kit_probe PRIVATE rosterhop_kit_core)
target_compile_definitions(rosterhop_tests PRIVATE ROSTERHOP_KIT_PROBE="$<TARGET_FILE:rosterhop_kit_probe>")
add_dependencies(rosterhop_tests rosterhop_kit_probe)

# The status of every host errno and its reason, on each build.
add_executable(rosterhop_status_probe tests/probe/status_probe.cc)
target_link_libraries(rosterhop_status_probe PRIVATE rosterhop_platform)
add_executable(rosterhop_kit_status_probe tests/probe/status_probe.cc)
target_compile_definitions(rosterhop_kit_status_probe PRIVATE ROSTERHOP_PROBE_KIT)
target_link_libraries(rosterhop_kit_status_probe PRIVATE rosterhop_kit_core)
target_compile_definitions(rosterhop_tests PRIVATE
  ROSTERHOP_STATUS_PROBE="$<TARGET_FILE:rosterhop_status_probe>"
  ROSTERHOP_KIT_STATUS_PROBE="$<TARGET_FILE:rosterhop_kit_status_probe>")
add_dependencies(rosterhop_tests rosterhop_status_probe rosterhop_kit_status_probe)

# What the kit's build does not run again: the tests that call our layer
# in-process rather than the binary, those that inject a fault, and those
# above, which choose their builds themselves.
set(kit_excluded
  BStringTest.* ContactsTest.* OutcomeTest.* StatusFromErrno.* Storage.* StorageLimits.* Directions/FaultLoopTest.* FaultSeamTest.*
  GimListTest.WriterFailuresLeaveTheOldListAndNoStrayFile
  GimListTest.NewListThatCannotBeMadeLeavesTheOldList
  GimListTest.ShortWritesStillWriteTheWholeList
  RunFilesTest.PersonFilesAreMadeInPlaceOnlyWhereTheSettingsDirectoryCannotHoldThem
  GimListTest.LinesAtTheLimitOfAStringAreWrittenWholeOrStopTheRun
  CrashTest.* SecurityTest.TheNewListIsNeverWiderThanTheOldOne
  IcbmReaderTest.DirectoryThatCannotBeListedStopsTheRun
  IcbmReaderTest.DetailsThatCannotBeReadStopTheRun
  IcbmReaderTest.PersonFileThatCannotBeLockedIsReadAsItIs
  IcbmWriterTest.DirectoryCreationReportNamesEveryOutcome
  IcbmWriterTest.PersonFilesThatCannotBeWrittenAreReported
  IcbmWriterTest.HomeThatDoesNotOpenIsReportedAndTheWriterGoesOn
  IcbmWriterTest.NewFilesThatCannotBeMovedInOrRemovedAreReported
  Runs/InterruptTest.*
  RootLinksTest.WithoutOpenat2TheRunStopsAndSaysWhy
  InteropTest.* DifferentialTest.* KitBuildTest.* BfsTest.* HostFailureTest.* StatusTest.*)
list(JOIN kit_excluded ":" kit_excluded)
gtest_discover_tests(rosterhop_tests
  TEST_PREFIX "kit."
  TEST_FILTER "-${kit_excluded}"
  DISCOVERY_TIMEOUT 60
  # A kit run that waits for ever fails instead of holding up the rest; one
  # that cannot run the kit's build here ends with the skip status
  # (kSkippedWhole in tests/support/needs.h).
  PROPERTIES ENVIRONMENT "ROSTERHOP_KIT_BINARY=${CMAKE_BINARY_DIR}/rosterhop" TIMEOUT 60 SKIP_RETURN_CODE 77)
