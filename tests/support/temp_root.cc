/*
 * Makes a uniquely named directory and maps BeOS paths into it by prefixing its name. With
 * useAsRoot it also changes process-wide state, the environment and the layer's root, which the
 * destructor undoes before removing the tree.
 */
#include "support/temp_root.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/posix/host.h"
#include "support/files.h"

TempRoot::TempRoot(bool useAsRoot) : useAsRoot_(useAsRoot) {
  std::string pattern = temporaryDirectory() + "/rosterhop-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = buffer.data();
  if (!useAsRoot_) return;
  setenv("ROSTERHOP_ROOT", dir_.c_str(), 1);
  // Must follow the setenv, so that the next lookup finds the new value.
  platform::forgetRoot();
}

TempRoot::~TempRoot() {
  if (useAsRoot_) {
    unsetenv("ROSTERHOP_ROOT");
    platform::forgetRoot();
  }
  // An exception leaving a destructor would end the process, so a failed removal is only reported.
  try {
    removeTree(dir_);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
}

void TempRoot::makeDirs(const std::string& beosPath) const { ::makeDirs(host(beosPath)); }

void TempRoot::writeFile(const std::string& beosPath, const std::string& bytes) const {
  // "/boot/home/x" makes "/boot/home"; the path must hold a slash.
  makeDirs(beosPath.substr(0, beosPath.rfind('/')));
  writeWhole(host(beosPath), bytes);
}

std::string TempRoot::readFile(const std::string& beosPath) const { return readWhole(host(beosPath)); }

bool TempRoot::exists(const std::string& beosPath) const { return existsAt(host(beosPath)); }
