// Arbitrary bytes as a Gim-ICQ list: reading never fails (a stop would end
// the process, which the fuzzer reports), and the table written out and read
// back holds the same contacts, a tab or line feed in a nickname a space.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "contacts/contacts.h"
#include "fuzz_root.h"
#include "gim/gim.h"
#include "support/paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setUpFuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* source = std::fopen(hostPath(gimList(1)).c_str(), "wb");
  if (!source || std::fwrite(data, 1, size, source) != size || std::fclose(source) != 0) std::abort();

  list.clear();
  getFromGim(1);
  std::vector<Record> expected = tableRecords();
  for (Record& r : expected) {
    for (char& byte : r.name)
      if (byte == '\t' || byte == '\n') byte = ' ';
    r.notify = r.notify != 0;
  }

  writeToGim(2);
  list.clear();
  getFromGim(2);
  if (tableRecords() != expected) std::abort();
  return 0;
}
