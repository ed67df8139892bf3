// Arbitrary bytes as a Gim-ICQ list. Reading never fails (a stop would end
// the process, which the fuzzer reports); every contact the tool reads is the
// one the plain reading of the rules gives, every line it writes is the plain
// formatting of that contact, and those lines read back as the plain reading
// reads them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "contacts/contacts.h"
#include "fuzz_root.h"
#include "gim/gim.h"
#include "gim_compare.h"
#include "support/files.h"
#include "support/gim_rules.h"
#include "support/paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setUpFuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  writeWhole(hostPath(gimList(1)), input);

  list.clear();
  expectDone("reading the input", getFromGim(1));
  std::vector<Contact> contacts = readGimList(input);
  expectTable("reading the input", contacts);

  expectDone("writing the list", writeToGim(2));
  std::string written = expectWrittenList(2, contacts);
  list.clear();
  expectDone("reading the written list", getFromGim(2));
  expectTable("reading the written list", readGimList(written));
  return 0;
}
