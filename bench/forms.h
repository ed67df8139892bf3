// The two on-disk list forms, written with plain host calls: the benchmark's
// generator and its floor program share them, so both produce exactly the
// bytes the tool produces and reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Contact {
  int32_t uin;
  std::string nickname;  // UTF-8, never a tab or a line feed
  bool alert;
};

// n contacts with distinct UINs, nicknames of mixed length and script (some
// non-ASCII) and both alert states; the same n always gives the same list.
std::vector<Contact> makeContacts(size_t n);

// The list as a Gim-ICQ file holds it: a line a contact.
std::string gimText(const std::vector<Contact>& contacts);

// One person file in the open contacts directory dirFd: created or emptied,
// then its four typed attributes, then closed. uin is the file's name, as
// text. False when any of those calls failed.
bool writePersonFile(int dirFd, const char* uin, const char* nickname, size_t nicknameLength,
                     bool alert);

// Creates path and every missing directory above it.
void makeDirs(const std::string& path);
// The whole file, or an exception.
std::string readWhole(const std::string& path);
// Replaces path with bytes, or an exception.
void writeWhole(const std::string& path, const std::string& bytes);

}  // namespace bench
