// What every statable node or entry tells from its status.
#include <Statable.h>

#include <sys/stat.h>

namespace {

// One field of the status, taken from it by pick.
template <typename T, typename Pick>
status_t statField(const BStatable& statable, T* field, Pick pick) {
  if (!field) return B_BAD_VALUE;
  struct stat st;
  status_t status = statable.GetStat(&st);
  if (status == B_OK) *field = pick(st);
  return status;
}

bool isOfType(const BStatable& statable, mode_t type) {
  struct stat st;
  return statable.GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == type;
}

}  // namespace

BStatable::~BStatable() = default;

bool BStatable::IsFile() const { return isOfType(*this, S_IFREG); }

bool BStatable::IsDirectory() const { return isOfType(*this, S_IFDIR); }

bool BStatable::IsSymLink() const { return isOfType(*this, S_IFLNK); }

status_t BStatable::GetOwner(uid_t* owner) const {
  return statField(*this, owner, [](const struct stat& st) { return st.st_uid; });
}

status_t BStatable::SetOwner(uid_t owner) { return ChangeOwner(owner, static_cast<gid_t>(-1)); }

status_t BStatable::GetGroup(gid_t* group) const {
  return statField(*this, group, [](const struct stat& st) { return st.st_gid; });
}

status_t BStatable::SetGroup(gid_t group) { return ChangeOwner(static_cast<uid_t>(-1), group); }

status_t BStatable::GetPermissions(mode_t* permissions) const {
  return statField(*this, permissions, [](const struct stat& st) { return st.st_mode & 07777; });
}

status_t BStatable::SetPermissions(mode_t permissions) { return ChangePermissions(permissions & 07777); }

status_t BStatable::GetSize(off_t* size) const {
  return statField(*this, size, [](const struct stat& st) { return st.st_size; });
}
