# With Haiku's host kits: the end-to-end tests that need no fault seam once
# more, on the kit's build (each prefixed "kit."), and the tests that set the
# two builds and Haiku's own tools side by side.

# What the kit's build cannot run: the tests that call our layer in-process
# rather than the binary, and those that inject a fault.
set(kit_excluded
  BStringTest.* ContactsTest.* StatusFromErrno.* Storage.* Directions/FaultLoopTest.*
  GimListTest.WriterFailuresLeaveTheOldListAndNoStrayFile
  GimListTest.OldListThatCannotBeLookedAtIsNotReplaced
  IcbmReaderTest.DirectoryThatCannotBeListedStopsTheRun
  IcbmReaderTest.NicknameThatCannotBeReadIsEmpty
  IcbmReaderTest.EntriesThatVanishAfterTheCountEndTheList
  IcbmWriterTest.DirectoryCreationReportNamesEveryOutcome
  IcbmWriterTest.PersonFilesThatCannotBeWrittenAreReported
  IcbmWriterTest.HomeThatDoesNotOpenIsReportedAndTheWriterGoesOn)
list(JOIN kit_excluded ":" kit_excluded)
gtest_discover_tests(rosterhop_tests
  TEST_PREFIX "kit."
  TEST_FILTER "-${kit_excluded}"
  DISCOVERY_TIMEOUT 60
  # A kit run that waits for ever fails instead of holding up the rest.
  PROPERTIES ENVIRONMENT "ROSTERHOP_KIT_BINARY=${CMAKE_BINARY_DIR}/rosterhop" TIMEOUT 60)

file(GLOB kit_test_sources CONFIGURE_DEPENDS tests/kit/*_test.cc)
add_executable(rosterhop_kit_tests ${kit_test_sources} ${support_sources})
target_include_directories(rosterhop_kit_tests PRIVATE tests)
target_link_libraries(rosterhop_kit_tests PRIVATE rosterhop_core GTest::gtest GTest::gtest_main)
target_compile_definitions(rosterhop_kit_tests PRIVATE
  ROSTERHOP_BINARY="$<TARGET_FILE:${own_program}>"
  ROSTERHOP_FAULTY_BINARY="$<TARGET_FILE:rosterhop_faulty>"
  ROSTERHOP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  ROSTERHOP_KIT_PROGRAM="$<TARGET_FILE:rosterhop>"
  ROSTERHOP_KIT_TOOLS="${ROSTERHOP_HAIKU_KIT}/bin")
add_dependencies(rosterhop_kit_tests rosterhop ${own_program})
gtest_discover_tests(rosterhop_kit_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
