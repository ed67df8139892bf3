// Arbitrary bytes as a Gim-ICQ list: reading never fails (a stop would end
// the process, which the fuzzer reports), and the table written out and read
// back holds the same contacts, a tab or line feed in a nickname a space.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "contacts/contacts.h"
#include "fuzz_root.h"
#include "gim/gim.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setUpFuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeWhole(hostPath(gimList(1)), std::string(reinterpret_cast<const char*>(data), size));

  list.clear();
  getFromGim(1);
  std::vector<Contact> expected = tableContacts();
  for (Contact& r : expected) {
    for (char& byte : r.name)
      if (byte == '\t' || byte == '\n') byte = ' ';
    r.notify = r.notify != 0;
  }

  writeToGim(2);
  list.clear();
  getFromGim(2);
  if (tableContacts() != expected) std::abort();
  return 0;
}
