// A fresh host directory that stands for the BeOS root during one test,
// removed with all it holds when the object goes. Failures throw.
#pragma once

#include <string>

#include "support/files.h"

class TempRoot {
 public:
  // Creates the directory; with useAsRoot, ROSTERHOP_ROOT names it for this
  // process until the object goes, and our layer takes it for the root.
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
  // The whole content of a file.
  std::string readFile(const std::string& beosPath) const;
  bool exists(const std::string& beosPath) const;

 private:
  std::string dir_;
  bool useAsRoot_;
};
