// What a node or an entry tells from its stat, and changes of its owner
// and permission bits.
#include <Statable.h>
#include <sys/stat.h>

namespace {

bool isOfType(const BStatable& statable, mode_t type) {
  struct stat st;
  return statable.GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == type;
}

}  // namespace

BStatable::~BStatable() = default;

bool BStatable::IsFile() const { return isOfType(*this, S_IFREG); }

bool BStatable::IsDirectory() const { return isOfType(*this, S_IFDIR); }

bool BStatable::IsSymLink() const { return isOfType(*this, S_IFLNK); }

status_t BStatable::SetOwner(uid_t owner) { return ChangeOwner(owner, static_cast<gid_t>(-1)); }

status_t BStatable::SetGroup(gid_t group) { return ChangeOwner(static_cast<uid_t>(-1), group); }

status_t BStatable::SetPermissions(mode_t permissions) { return ChangePermissions(permissions); }

status_t BStatable::GetSize(off_t* size) const {
  struct stat st;
  status_t status = GetStat(&st);
  if (status == B_OK) *size = st.st_size;
  return status;
}
