// A fresh host directory that stands for the BeOS root during one test.
#pragma once

#include <string>

class TempRoot {
 public:
  // Creates the directory; with useAsRoot, ROSTERHOP_ROOT names it for this
  // process until the object goes.
  explicit TempRoot(bool useAsRoot = true);
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& dir() const { return dir_; }
  // The host path of an absolute BeOS path.
  std::string host(const std::string& beosPath) const { return dir_ + beosPath; }

  // Creates the directory and every missing parent.
  void makeDirs(const std::string& beosPath) const;
  // Creates or replaces a file with exactly these bytes (parents made).
  void writeFile(const std::string& beosPath, const std::string& bytes) const;
  // The whole content of a file; fails the test when it cannot be read.
  std::string readFile(const std::string& beosPath) const;
  bool exists(const std::string& beosPath) const;

 private:
  std::string dir_;
  bool useAsRoot_;
};

// The raw value of the extended attribute xattrName ("user.haiku.META:nickname")
// of a host path, read with getxattr(2) itself; false when it is missing.
bool readRawXattr(const std::string& hostPath, const std::string& xattrName, std::string* value);
// Sets one with setxattr(2) itself.
void writeRawXattr(const std::string& hostPath, const std::string& xattrName, const std::string& value);
