#include <Directory.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>
#include <fs_attr.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "contacts/contacts.h"
#include "icbm/format.h"
#include "icbm/icbm.h"
#include "platform/system.h"
#include "run/listing.h"
#include "run/outcome.h"
#include "run/progress.h"

namespace {

// The nickname up to its first NUL, however long; a missing one is empty. The
// buffer is kept from one person file to the next. B_NO_MEMORY when the name
// could not take it: the Be API's BString then stays as it was.
status_t readNickname(const BNode& node, std::vector<char>& buffer, BString& name) {
  ssize_t got;
  for (;;) {
    got = node.ReadAttr(nicknameAttr, 0, 0, buffer.data(), buffer.size());
    if (got < static_cast<ssize_t>(buffer.size()) || std::memchr(buffer.data(), 0, buffer.size())) break;
    attr_info info;
    if (status_t status = node.GetAttrInfo(nicknameAttr, &info); status != B_OK) return status;
    if (info.size <= static_cast<off_t>(buffer.size())) break;
    buffer.resize(static_cast<size_t>(info.size));
  }
  if (got == B_ENTRY_NOT_FOUND) return B_OK;
  if (got < 0) return static_cast<status_t>(got);
  const char* end = static_cast<const char*>(std::memchr(buffer.data(), 0, static_cast<size_t>(got)));
  const int32_t length = static_cast<int32_t>(end ? end - buffer.data() : got);
  name.Append(buffer.data(), length);
  return name.Length() == length ? B_OK : B_NO_MEMORY;
}

// The online alert is off for a first byte of 0 or "0" and when missing, so
// that the "0" the writer stores comes back as off.
status_t readOnlineAlert(const BNode& node, int32_t* notify) {
  char first = 0;
  ssize_t got = node.ReadAttr(onlineAlertAttr, B_BOOL_TYPE, 0, &first, 1);
  if (got < 0 && got != B_ENTRY_NOT_FOUND) return static_cast<status_t>(got);
  *notify = got == 1 && first != 0 && first != '0' ? 1 : 0;
  return B_OK;
}

}  // namespace

Outcome getFromICBM(int fuin) {
  std::printf("Grabbing ICBM List for %i\n", fuin);
  BString path = contactsPath(fuin);
  BDirectory icbmContact(path.String());
  std::printf("Path: %s\n", path.String());
  // A list that is not there must not read as an empty one, which would empty
  // the target.
  if (icbmContact.InitCheck() != B_OK)
    return failedWith("Error opening contact list.\n", {path, icbmContact.InitCheck()});
  std::printf("\nReading contact list");

  // One pass, with no count before it and no rewind (which can fail unseen on
  // Haiku's kits): a listing that failed part way must never pass for a
  // shorter directory.
  int counter = 0;
  BNode personNode;
  std::vector<char> nickname(256);
  Failure failed;
  status_t listed = forEachEntryName(icbmContact, [&](const char* uin) {
    person& contact = addContact();
    // A contact whose details cannot be read would come out nameless and
    // silent, and replace what the target knew of it.
    status_t status = personNode.SetTo(&icbmContact, uin);
    if (status != B_OK) std::printf("Node was not okay. Odd\n");
    // A run writing the file holds its exclusive lock, so it is seen before or
    // after, never between. What cannot be locked is read as it is.
    platform::FileLock lock;
    if (status == B_OK && lock.Share(personNode) == B_INTERRUPTED) status = B_INTERRUPTED;
    if (status == B_OK) status = readNickname(personNode, nickname, contact.name);
    if (status == B_OK) status = readOnlineAlert(personNode, &contact.notify);
    if (status != B_OK) {
      BString personPath(path);
      personPath << "/" << uin;
      failed = {personPath, status};
      return false;
    }
    contact.uin = convertUin(uin);
    personNode.Unset();
    ++counter;
    printDots(1);
    return true;
  });
  if (listed != B_OK) failed = {path, listed};
  if (failed) return failedWith("Error reading contact list.\n", failed);

  std::printf(" Done\nRead %i/%i contacts\n\n", counter, counter);
  closeList();
  return {};
}
