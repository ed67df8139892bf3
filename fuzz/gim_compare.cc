/*
 * Compares position by position, so order counts as much as content, and stops at the first
 * mismatch. The table check takes its contacts from tableContacts, the list check from the file on
 * disk, and both hand the two sides to differ as escaped text.
 */
#include "gim_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fuzz_root.h"
#include "support/files.h"
#include "support/gim_rules.h"
#include "support/paths.h"
#include "support/table.h"

namespace {

// Bytes as a C string literal would show them.
std::string shown(const std::string& bytes) {
  std::string text = "\"";
  // Unsigned, so that byte 0xE9 prints as \xE9 and not sign-extended.
  for (unsigned char byte : bytes) {
    char escaped[8];
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text + "\"";
}

std::string shown(const Contact& c) {
  return "uin " + std::to_string(c.uin) + ", alert " + std::to_string(c.notify) + ", name " + shown(c.name);
}

[[noreturn]] void differ(const std::string& what, const std::string& tool, const std::string& rules) {
  std::fprintf(stderr, "%s\n  the tool:  %s\n  the rules: %s\n", what.c_str(), tool.c_str(), rules.c_str());
  std::abort();
}

}  // namespace

void expectDone(const char* when, const Outcome& outcome) {
  if (outcome.kind == Outcome::Done) return;
  std::fprintf(stderr, "%s: not done (outcome %d, status %d)\n", when, static_cast<int>(outcome.kind),
               static_cast<int>(outcome.failure.status));
  std::abort();
}

void expectTable(const char* when, const std::vector<Contact>& contacts) {
  std::vector<Contact> got = tableContacts();
  // Running to the longer length catches missing and surplus contacts: with 2 read and 3 expected,
  // i = 2 reports "none" against the third.
  for (size_t i = 0; i < std::max(got.size(), contacts.size()); ++i) {
    if (i < got.size() && i < contacts.size() && got[i] == contacts[i]) continue;
    std::string what = std::string(when) + ": contact " + std::to_string(i);
    differ(what, i < got.size() ? shown(got[i]) : "none", i < contacts.size() ? shown(contacts[i]) : "none");
  }
}

std::string expectWrittenList(int tuin, const std::vector<Contact>& contacts) {
  std::string written = readWhole(hostPath(gimList(tuin)));
  size_t at = 0;  // where the line of the next contact begins
  for (size_t i = 0; i < contacts.size(); ++i) {
    std::string want = gimLine(contacts[i]);
    // A list that ends early compares unequal here; at cannot pass its end, since it advances only
    // over matched bytes.
    if (written.compare(at, want.size(), want) != 0) {
      size_t end = written.find('\n', at);
      // Keeps the line feed: at 10 with the feed at 14 gives 5 bytes. Without one, npos takes the
      // rest.
      std::string line = written.substr(at, end == std::string::npos ? end : end + 1 - at);
      differ("writing: line " + std::to_string(i), shown(line), shown(want));
    }
    at += want.size();
  }
  if (at != written.size()) differ("writing: after the last line", shown(written.substr(at)), "nothing");
  return written;
}
