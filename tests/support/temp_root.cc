#include "support/temp_root.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

TempRoot::TempRoot(bool useAsRoot) : useAsRoot_(useAsRoot) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rosterhop-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = buffer.data();
  if (useAsRoot_) setenv("ROSTERHOP_ROOT", dir_.c_str(), 1);
}

static int removeOne(const char* path, const struct stat*, int, struct FTW*) {
  // Tests take write bits away to provoke failures; give them back first.
  chmod(path, 0700);
  return remove(path);
}

TempRoot::~TempRoot() {
  if (useAsRoot_) unsetenv("ROSTERHOP_ROOT");
  // A directory whose bits were taken away is walked once its bits are back.
  chmod(dir_.c_str(), 0700);
  nftw(dir_.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

void TempRoot::makeDirs(const std::string& beosPath) const {
  std::string path = dir_;
  std::stringstream parts(beosPath);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    path += "/" + part;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      ADD_FAILURE() << "cannot create " << path;
      return;
    }
  }
}

void TempRoot::writeFile(const std::string& beosPath, const std::string& bytes) const {
  makeDirs(beosPath.substr(0, beosPath.rfind('/')));
  std::ofstream out(host(beosPath), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) ADD_FAILURE() << "cannot write " << beosPath;
}

std::string TempRoot::readFile(const std::string& beosPath) const {
  std::ifstream in(host(beosPath), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << beosPath;
    return "";
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempRoot::exists(const std::string& beosPath) const {
  struct stat st;
  return lstat(host(beosPath).c_str(), &st) == 0;
}

bool readRawXattr(const std::string& hostPath, const std::string& xattrName, std::string* value) {
  ssize_t size = lgetxattr(hostPath.c_str(), xattrName.c_str(), nullptr, 0);
  if (size < 0) return false;
  value->resize(static_cast<size_t>(size));
  size = lgetxattr(hostPath.c_str(), xattrName.c_str(), value->data(), value->size());
  if (size < 0) return false;
  value->resize(static_cast<size_t>(size));
  return true;
}

void writeRawXattr(const std::string& hostPath, const std::string& xattrName, const std::string& value) {
  if (lsetxattr(hostPath.c_str(), xattrName.c_str(), value.data(), value.size(), 0) != 0)
    ADD_FAILURE() << "cannot set " << xattrName << " on " << hostPath;
}
