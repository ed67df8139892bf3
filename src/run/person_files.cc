#include "run/person_files.h"

#include <fs_attr.h>
#include <sys/stat.h>

#include "platform/system.h"

namespace {

// The most data an attribute may hold that Haiku's tools still take.
constexpr off_t largestAttribute = 40960;

// Where the system's reason would point the wrong way.
constexpr char aLink[] = "is a symbolic link, not written through";
constexpr char notRegular[] = "is not a regular file";
constexpr char otherNames[] = "has other names (hard links), not written through";

Failure failedAs(status_t status, const char* reason) {
  Failure failure({}, status);
  failure.reason = reason;
  return failure;
}

// Stops at the first that fails, *written those before it, *partly whether
// it was written in part.
status_t writeAttributes(BNode& node, const PersonAttribute* attributes, size_t count, size_t* written, bool* partly) {
  *partly = false;
  for (*written = 0; *written < count; ++*written) {
    const PersonAttribute& attribute = attributes[*written];
    ssize_t put = node.WriteAttr(attribute.name, attribute.type, 0, attribute.bytes, attribute.length);
    if (put < 0) return static_cast<status_t>(put);
    *partly = static_cast<size_t>(put) != attribute.length;
    if (*partly) return B_ERROR;
  }
  return B_OK;
}

// The same for a file this run made, which is removed whole if it fails.
status_t writeAttributes(BNode& node, const PersonAttribute* attributes, size_t count) {
  size_t written;
  bool partly;
  return writeAttributes(node, attributes, count, &written, &partly);
}

}  // namespace

Failure PersonFiles::Open(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere) {
  contactsPath_ = contactsPath;
  existingFirst_ = contactsWereThere;
  status_t status = settings_.Open(settingsPath);
  // Opened as a directory, so that one reached through a link serves.
  if (status_t opened = contacts_.SetTo(contactsPath.String()); opened != B_OK) return {contactsPath, opened};
  // An append-only settings directory takes new files but lets none out
  // again, a lock included: new person files are made in place.
  if (status == B_OK && platform::isAppendOnly(settings_.Directory())) return {};
  if (status == B_OK && (status = settings_.SetDestination(contacts_)) != B_OK) return {contactsPath, status};
  if (status == B_OK) status = settings_.Start(lock_);
  if (status == B_OK) {
    moveIn_ = true;
    // The lock is held through a descriptor of its own, so it stays held
    // once the file's own descriptor is closed.
    lock_.File().Unset();
    return {};
  }
  // A settings directory that takes no new file (read-only, immutable,
  // another user's) while the contacts directory does: new person files are
  // made in place. Anything else that fails there is a failure of the run.
  if (status == B_PERMISSION_DENIED || status == B_NOT_ALLOWED || status == B_READ_ONLY_DEVICE) return {};
  return {settingsPath, status};
}

void PersonFiles::MakeInPlace() {
  if (moveIn_) lock_.Remove();
  moveIn_ = false;
}

BString PersonFiles::PathOf(const char* leaf) const {
  BString path(contactsPath_);
  path << "/" << leaf;
  return path;
}

Failure PersonFiles::Write(const char* leaf, const PersonAttribute* attributes, size_t count) {
  Failure failure({}, B_ENTRY_NOT_FOUND);
  if (existingFirst_) failure = WriteExisting(leaf, attributes, count);
  if (failure.status == B_ENTRY_NOT_FOUND) {
    failure = Failure({}, WriteNew(leaf, attributes, count));
    // Something came to the name meanwhile: it is written as it is.
    if (failure.status == B_FILE_EXISTS) failure = WriteExisting(leaf, attributes, count);
  }
  if (failure) failure.path = PathOf(leaf);
  return failure;
}

// Never through a link, into a FIFO, or into a file that another name shares,
// perhaps outside the root. Its data stays: it may hold someone's picture.
Failure PersonFiles::WriteExisting(const char* leaf, const PersonAttribute* attributes, size_t count) {
  BFile file;
  status_t status = file.SetTo(&contacts_, leaf, B_READ_WRITE | O_NOFOLLOW | O_NONBLOCK);
  if (status == B_LINK_LIMIT) return failedAs(status, aLink);
  if (status == B_IS_A_DIRECTORY) return failedAs(status, notRegular);
  struct stat opened;
  if (status == B_OK) status = file.GetStat(&opened);
  if (status != B_OK) return {{}, status};
  if (!S_ISREG(opened.st_mode)) return failedAs(B_FILE_EXISTS, notRegular);
  if (opened.st_nlink > 1) return failedAs(B_NOT_ALLOWED, otherNames);
  // So that another run writing the file waits, and a reader sees it before
  // or after, never between; the lock goes with the file's close.
  platform::FileLock lock;
  status = lock.WaitWhileOpen(file);
  if (status != B_OK && status != B_NOT_SUPPORTED) return {{}, status};
  if (Failure failure = ReadOld(file, attributes, count)) return failure;
  size_t written;
  bool partly;
  status = writeAttributes(file, attributes, count, &written, &partly);
  if (status == B_OK) return {};
  Failure failure({}, status);
  PutBack(file, attributes, written + (partly ? 1 : 0), &failure);
  if (failure.notPutBackStatus != B_OK) failure.attribute = attributes[written].name;
  return failure;
}

// Each value is read whole, with its type, which ReadAttr leaves out.
Failure PersonFiles::ReadOld(const BFile& file, const PersonAttribute* attributes, size_t count) {
  old_.clear();
  size_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    const char* name = attributes[i].name;
    attr_info info;
    status_t status = file.GetAttrInfo(name, &info);
    if (status == B_ENTRY_NOT_FOUND) {
      old_.push_back({false, 0, 0, 0});
      continue;
    }
    if (status == B_OK && (info.size < 0 || info.size > largestAttribute)) status = B_RESULT_NOT_REPRESENTABLE;
    const size_t size = status == B_OK ? static_cast<size_t>(info.size) : 0;
    ssize_t got = 0;
    if (size > 0) {
      if (oldBytes_.size() < used + size) oldBytes_.resize(used + size);
      got = file.ReadAttr(name, info.type, 0, oldBytes_.data() + used, size);
      if (got < 0) status = static_cast<status_t>(got);
    }
    if (status != B_OK) return {{}, status, name};
    old_.push_back({true, info.type, used, static_cast<size_t>(got)});
    used += static_cast<size_t>(got);
  }
  return {};
}

void PersonFiles::PutBack(BFile& file, const PersonAttribute* attributes, size_t count, Failure* failure) {
  for (size_t i = 0; i < count; ++i) {
    const char* name = attributes[i].name;
    const OldValue& old = old_[i];
    status_t status = B_OK;
    if (old.had) {
      ssize_t put = file.WriteAttr(name, old.type, 0, old.length ? oldBytes_.data() + old.offset : "", old.length);
      if (put < 0) status = static_cast<status_t>(put);
      if (put >= 0 && static_cast<size_t>(put) != old.length) status = B_ERROR;
    } else if (status = file.RemoveAttr(name); status == B_ENTRY_NOT_FOUND) {
      status = B_OK;
    }
    if (status != B_OK && failure->notPutBackStatus == B_OK) {
      failure->notPutBack.SetTo(name);
      failure->notPutBackStatus = status;
    }
  }
}

status_t PersonFiles::WriteNew(const char* leaf, const PersonAttribute* attributes, size_t count) {
  if (moveIn_) {
    bool settingsHold = true;
    status_t status = WriteHidden(leaf, attributes, count, &settingsHold);
    if (settingsHold) return status;
    MakeInPlace();
  }
  return WriteInPlace(leaf, attributes, count);
}

// A file that cannot be completed is removed again: read back, it would be a
// contact without a name.
status_t PersonFiles::WriteHidden(const char* leaf, const PersonAttribute* attributes, size_t count,
                                  bool* settingsHold) {
  RunFile made;
  status_t status = settings_.Make(made, leaf);
  if (status == B_OK) status = writeAttributes(made.File(), attributes, count);
  // Files of the settings directory take no attributes (ramfs lists them but
  // takes none) while the contacts directory's may.
  if (platform::isUnsupported(status)) *settingsHold = false;
  if (status == B_OK) status = made.MoveIn(&contacts_, leaf);
  // A move cannot cross volumes, which a bind mount may hide behind one
  // device number; an append-only settings directory lets no file out, and
  // the group of a contacts directory that the user is not in cannot be
  // given to the hidden file.
  if (status == B_CROSS_DEVICE_LINK || status == B_NOT_ALLOWED) *settingsHold = false;
  return status;
}

status_t PersonFiles::WriteInPlace(const char* leaf, const PersonAttribute* attributes, size_t count) {
  RunFile made;
  platform::FileLock lock;
  status_t status = made.Make(contacts_, contactsPath_, leaf);
  // At once, so that a reader waits for its attributes.
  if (status == B_OK) status = lock.WaitWhileOpen(made.File());
  if (status == B_NOT_SUPPORTED) status = B_OK;
  if (status == B_OK) status = writeAttributes(made.File(), attributes, count);
  if (status == B_OK) made.Keep();
  return status;
}

Failure PersonFiles::Commit() {
  MakeInPlace();
  // Whatever a sync of one file would leave out, the volume's takes in.
  Failure failure(contactsPath_, platform::syncVolume(contacts_));
  failure.step = "sync";
  return failure;
}
