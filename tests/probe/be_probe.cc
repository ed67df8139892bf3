// be_probe OPERATION PATH [NAME]: makes one Be API call and prints what it
// answered, one line on standard output. Built on our layer and on Haiku's
// kits from this one source, so that a host call failed under it (by strace)
// shows what each build's call gives for that failure.
//
// Whatever the call needs is opened first; then getppid(2), which nothing
// else here makes, marks where the call begins, so that the host calls to
// fail can be counted from there.
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <StorageDefs.h>
#include <TypeConstants.h>
#include <dirent.h>
#include <fs_attr.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef ROSTERHOP_PROBE_KIT
#include <NodeInfo.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system.h"

namespace {

void markTheCall() { getppid(); }

// A count as it is, a failure as the system's reason for it.
std::string told(long long result) {
  return result >= 0 ? std::to_string(result) : platform::reasonOf(static_cast<status_t>(result));
}

// The node at path, opened by its name in its directory, as the ICBM reader
// opens a person file.
struct NodeInDirectory {
  explicit NodeInDirectory(const std::string& path) : dir(path.substr(0, path.rfind('/')).c_str()) {
    node.SetTo(&dir, path.c_str() + path.rfind('/') + 1);
  }
  BDirectory dir;
  BNode node;
};

// Reads dir to its end or its first failure with GetNextDirents.
std::string readDirents(BDirectory& dir) {
  alignas(dirent) char buffer[16384];
  int entries = 0;
  int32 got;
  while ((got = dir.GetNextDirents(reinterpret_cast<dirent*>(buffer), sizeof buffer)) > 0) {
    const char* at = buffer;
    for (int32 n = 0; n < got; ++n) {
      const dirent* entry = reinterpret_cast<const dirent*>(at);
      at += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++entries;
    }
  }
  return std::to_string(entries) + " entries, then " + (got == 0 ? "the end" : told(got));
}

std::string probe(const std::string& operation, const char* path, const char* name) {
  if (operation == "dirents") {
    BDirectory dir(path);
    markTheCall();
    return readDirents(dir);
  }
#ifdef ROSTERHOP_PROBE_KIT
  // Calls our layer leaves out, the program having no use for them.
  if (operation == "count") {
    BDirectory dir(path);
    markTheCall();
    return "count " + told(dir.CountEntries());
  }
  if (operation == "rewind") {
    BDirectory dir(path);
    std::string first = readDirents(dir);
    markTheCall();
    status_t status = dir.Rewind();
    return first + "; rewind " + told(status) + ", then " + readDirents(dir);
  }
  if (operation == "type") {
    // The file's type, as Tracker and People ask for it.
    BNode node(path);
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH];
    markTheCall();
    status_t status = info.GetType(type);
    return status == B_OK ? type : told(status);
  }
#endif
  if (operation == "readattr" || operation == "attrinfo" || operation == "writeattr") {
    NodeInDirectory opened(path);
    BNode& node = opened.node;
    char buffer[256];
    attr_info info;
    markTheCall();
    if (operation == "readattr") return told(node.ReadAttr(name, 0, 0, buffer, sizeof buffer));
    if (operation == "attrinfo") {
      status_t status = node.GetAttrInfo(name, &info);
      return status == B_OK ? std::to_string(info.size) : told(status);
    }
    return told(node.WriteAttr(name, B_STRING_TYPE, 0, "x", 2));
  }
  if (operation == "attrnames") {
    NodeInDirectory opened(path);
    BNode& node = opened.node;
    char buffer[B_ATTR_NAME_LENGTH];
    // A long list is told by its count.
    std::string names;
    int count = 0;
    markTheCall();
    status_t status;
    for (; (status = node.GetNextAttrName(buffer)) == B_OK; ++count) names += std::string(buffer) + ",";
    return (names.size() > 64 ? std::to_string(count) + " names," : names) + "then " + told(status);
  }
  if (operation == "attrsizes") {
    // Data of NAME bytes written, read back and sized, then as much again
    // asked for from its end.
    NodeInDirectory opened(path);
    BNode& node = opened.node;
    const size_t size = std::strtoul(name, nullptr, 10);
    std::string data(size, 'd');
    std::string back(size, '\0');
    attr_info info{};
    markTheCall();
    ssize_t written = node.WriteAttr("big", B_STRING_TYPE, 0, data.data(), size);
    ssize_t read = node.ReadAttr("big", 0, 0, &back[0], size);
    status_t status = node.GetAttrInfo("big", &info);
    ssize_t past = node.ReadAttr("big", 0, static_cast<off_t>(size) + 1, &back[0], 0);
    return "write " + told(written) + ", read " + told(read) + (back == data ? " same" : " other") + ", info " +
           (status == B_OK ? std::to_string(info.size) : told(status)) + ", past the end " + told(past);
  }
  if (operation == "follow") {
    // PATH with its links followed, as a path beneath NAME.
    markTheCall();
    BEntry entry(path, true);
    BPath whole;
    status_t status = entry.InitCheck();
    if (status == B_OK) status = entry.GetPath(&whole);
    if (status != B_OK) return told(status);
    std::string at = whole.Path();
    if (at.compare(0, std::strlen(name), name) == 0) at.erase(0, std::strlen(name));
    return at + (entry.Exists() ? "" : " (nothing there)");
  }
  if (operation == "read" || operation == "write" || operation == "sync" || operation == "isfile") {
    BFile file(path, operation == "read" ? B_READ_ONLY : B_READ_WRITE);
    char buffer[64];
    markTheCall();
    if (operation == "read") return told(file.Read(buffer, sizeof buffer));
    if (operation == "write") return told(file.Write("abc", 3));
    if (operation == "sync") return told(file.Sync());
    return file.IsFile() ? "true" : "false";
  }
  if (operation == "open" || operation == "create") {
    markTheCall();
    uint32 mode = operation == "open" ? B_READ_ONLY : B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS;
    return told(BFile(path, mode).InitCheck());
  }
  if (operation == "mkdir") {
    BDirectory unset;
    markTheCall();
    return told(unset.CreateDirectory(path, nullptr));
  }
  if (operation == "entryin") {
    // PATH within the directory NAME, or within no directory for "".
    BDirectory dir(name);
    BEntry entry;
    markTheCall();
    return told(entry.SetTo(*name ? &dir : nullptr, path));
  }
  if (operation == "rename" || operation == "remove" || operation == "stat") {
    BEntry entry(path);
    struct stat st;
    markTheCall();
    if (operation == "rename") return told(entry.Rename(name, true));
    if (operation == "remove") return told(entry.Remove());
    return told(entry.GetStat(&st));
  }
  return "unknown operation " + operation;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: be_probe OPERATION PATH [NAME]\n");
    return 2;
  }
  std::printf("%s\n", probe(argv[1], argv[2], argc > 3 ? argv[3] : "").c_str());
  return 0;
}
