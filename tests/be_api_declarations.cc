// Compiled against our Be headers and against Haiku's: every call the
// program may make of our B classes, with the type Haiku's headers give it,
// so that a declaration of ours that differs from Haiku's fails the build.
// Nothing here runs.
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <Statable.h>
#include <StorageDefs.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>
#include <dirent.h>
#include <fs_attr.h>

#include <type_traits>

namespace {

// Compiles only when the member converts to exactly this type.
template <typename Member>
constexpr bool declared(Member) {
  // The check is in the call, not in the result: the type written in the angle brackets picks the
  // matching overload, and a member that has none stops the compile there. The value true only
  // lets the call stand inside a static_assert.
  return true;
}

static_assert(std::is_base_of_v<BStatable, BNode> && std::is_base_of_v<BStatable, BEntry>);
// BFile and BDirectory get Sync, Unset and the attribute calls from BNode, so those are checked
// once, on BNode.
static_assert(std::is_base_of_v<BNode, BFile> && std::is_base_of_v<BNode, BDirectory>);
static_assert(std::has_virtual_destructor_v<BStatable>);
// Only the widths are held equal. The checks below spell these types by name, so each set of
// headers may build them on a different basic type.
static_assert(sizeof(int32) == 4 && sizeof(uint32) == 4 && sizeof(status_t) == 4);
static_assert(std::is_same_v<decltype(attr_info::type), uint32> && std::is_same_v<decltype(attr_info::size), off_t>);
static_assert(B_STRING_TYPE == 0x43535452 && B_BOOL_TYPE == 0x424F4F4C && B_MIME_STRING_TYPE == 0x4D494D53);
// GetName and GetNextAttrName take a bare char* with no length, so callers size their buffers by
// these constants; RunFiles::Open does so for a leaf name.
static_assert(B_ATTR_NAME_LENGTH == B_FILE_NAME_LENGTH - 1);
// Exclusive creation joins these flags with |, so a differing bit would still compile and open the
// file in another way.
static_assert(B_READ_ONLY == O_RDONLY && B_READ_WRITE == O_RDWR && B_CREATE_FILE == O_CREAT &&
              B_FAIL_IF_EXISTS == O_EXCL);

// Members such as those of RunFile and RunFiles are built empty and get their file or directory
// later, through SetTo.
static_assert(std::is_default_constructible_v<BEntry> && std::is_default_constructible_v<BFile> &&
              std::is_default_constructible_v<BDirectory> && std::is_default_constructible_v<BNode>);
// A constructor has no address to hand to declared, so these ask only whether the arguments are
// accepted. Arguments that convert pass too, which makes this looser than the member checks.
static_assert(std::is_constructible_v<BEntry, const char*> && std::is_constructible_v<BEntry, const char*, bool>);
static_assert(std::is_constructible_v<BEntry, const BDirectory*, const char*> &&
              std::is_constructible_v<BEntry, const BDirectory*, const char*, bool>);
static_assert(std::is_constructible_v<BFile, const char*, uint32>);
static_assert(std::is_constructible_v<BDirectory, const char*>);

// The word struct is needed, since stat is also the name of a function.
static_assert(declared<status_t (BStatable::*)(struct stat*) const>(&BStatable::GetStat));
static_assert(declared<bool (BStatable::*)() const>(&BStatable::IsFile));
static_assert(declared<bool (BStatable::*)() const>(&BStatable::IsDirectory));
static_assert(declared<bool (BStatable::*)() const>(&BStatable::IsSymLink));
static_assert(declared<status_t (BStatable::*)(uid_t)>(&BStatable::SetOwner));
static_assert(declared<status_t (BStatable::*)(gid_t)>(&BStatable::SetGroup));
static_assert(declared<status_t (BStatable::*)(mode_t)>(&BStatable::SetPermissions));
static_assert(declared<status_t (BStatable::*)(off_t*) const>(&BStatable::GetSize));

static_assert(declared<status_t (BNode::*)() const>(&BNode::InitCheck));
static_assert(declared<status_t (BNode::*)(const BDirectory*, const char*)>(&BNode::SetTo));
static_assert(declared<void (BNode::*)()>(&BNode::Unset));
static_assert(declared<status_t (BNode::*)()>(&BNode::Sync));
static_assert(declared<int (BNode::*)()>(&BNode::Dup));
// The return type counts as well: a ssize_t holds a byte count, and a version returning status_t
// would not convert. Writing needs a node that is not const; reading does not.
static_assert(declared<ssize_t (BNode::*)(const char*, type_code, off_t, const void*, size_t)>(&BNode::WriteAttr));
static_assert(declared<ssize_t (BNode::*)(const char*, type_code, off_t, void*, size_t) const>(&BNode::ReadAttr));
static_assert(declared<status_t (BNode::*)(const char*)>(&BNode::RemoveAttr));
static_assert(declared<status_t (BNode::*)(const char*, struct attr_info*) const>(&BNode::GetAttrInfo));
// Not const, because each call moves the node on to its next attribute.
static_assert(declared<status_t (BNode::*)(char*)>(&BNode::GetNextAttrName));

static_assert(declared<status_t (BEntry::*)() const>(&BEntry::InitCheck));
static_assert(declared<bool (BEntry::*)() const>(&BEntry::Exists));
// A member's type lists every parameter and drops the defaults, so the bool must be written out
// here. That it may be left out is shown by the calls in defaults.
static_assert(declared<status_t (BEntry::*)(const BDirectory*, const char*, bool)>(&BEntry::SetTo));
static_assert(declared<status_t (BEntry::*)(const char*, bool)>(&BEntry::SetTo));
// The type cannot show what the bool means: true lets the entry go over what has the name, as
// RunFile::Replace needs, and false refuses, as MoveIn needs.
static_assert(declared<status_t (BEntry::*)(const char*, bool)>(&BEntry::Rename));
static_assert(declared<status_t (BEntry::*)(BDirectory*, const char*, bool)>(&BEntry::MoveTo));
static_assert(declared<status_t (BEntry::*)()>(&BEntry::Remove));
static_assert(declared<status_t (BEntry::*)(BPath*) const>(&BEntry::GetPath));
static_assert(declared<status_t (BEntry::*)(BDirectory*) const>(&BEntry::GetParent));
static_assert(declared<status_t (BEntry::*)(char*) const>(&BEntry::GetName));

static_assert(std::is_default_constructible_v<BPath> && std::has_virtual_destructor_v<BPath>);
static_assert(std::is_constructible_v<BPath, const char*> &&
              std::is_constructible_v<BPath, const char*, const char*, bool>);
static_assert(declared<status_t (BPath::*)() const>(&BPath::InitCheck));
static_assert(declared<const char* (BPath::*)() const>(&BPath::Path));
static_assert(declared<const char* (BPath::*)() const>(&BPath::Leaf));
static_assert(declared<status_t (BPath::*)(BPath*) const>(&BPath::GetParent));

static_assert(declared<status_t (BFile::*)(const char*, uint32)>(&BFile::SetTo));
static_assert(declared<status_t (BFile::*)(const BDirectory*, const char*, uint32)>(&BFile::SetTo));
static_assert(declared<ssize_t (BFile::*)(void*, size_t)>(&BFile::Read));
static_assert(declared<ssize_t (BFile::*)(const void*, size_t)>(&BFile::Write));

static_assert(declared<status_t (BDirectory::*)(const char*)>(&BDirectory::SetTo));
// Returns a number of entries, though the size_t is the buffer's room in bytes.
static_assert(declared<int32 (BDirectory::*)(dirent*, size_t, int32)>(&BDirectory::GetNextDirents));
static_assert(declared<status_t (BDirectory::*)(const char*, BDirectory*)>(&BDirectory::CreateDirectory));

static_assert(std::is_default_constructible_v<BString> && std::is_constructible_v<BString, const char*>);
static_assert(std::is_copy_constructible_v<BString> && std::is_copy_assignable_v<BString>);
// Moved without a throw, so that a growing table moves its names.
static_assert(std::is_nothrow_move_constructible_v<BString> && std::is_nothrow_move_assignable_v<BString>);
static_assert(declared<const char* (BString::*)() const>(&BString::String));
static_assert(declared<int32 (BString::*)() const>(&BString::Length));
static_assert(declared<BString& (BString::*)(const char*)>(&BString::SetTo));
// The length lets a caller take only the start of a name: 17 bytes of ".rosterhop-4242-0-11" give
// its lock, ".rosterhop-4242-0".
static_assert(declared<BString& (BString::*)(const char*, int32)>(&BString::Append));
// The two go together: after writing through the pointer, UnlockBuffer must be called before the
// string is used again.
static_assert(declared<char* (BString::*)(int32)>(&BString::LockBuffer));
static_assert(declared<BString& (BString::*)(int32)>(&BString::UnlockBuffer));
static_assert(declared<BString& (BString::*)(const char*)>(&BString::operator<<));
static_assert(declared<BString& (BString::*)(const BString&)>(&BString::operator<<));
// RunFiles::Start casts the process id to int to land on this overload, and the returned reference
// lets it chain the parts of a tag.
static_assert(declared<BString& (BString::*)(int)>(&BString::operator<<));

// The default arguments the program leans on.
[[maybe_unused]] void defaults(BEntry& entry, BDirectory& dir, dirent* buffer) {
  BEntry named("/");
  BEntry within(&dir, "name");
  entry.SetTo(&dir, "name");
  // The count is left to its default here, and 1024 is the size in bytes.
  dir.GetNextDirents(buffer, 1024);
  BPath path("/");
}

}  // namespace
