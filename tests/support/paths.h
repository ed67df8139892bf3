// The BeOS paths of the two forms, written out here rather than taken from
// the tool, so that a test checks the paths the tool uses.
#pragma once

#include <string>

inline std::string settingsDir(int uin) { return "/boot/home/config/settings/BeCQ-" + std::to_string(uin); }
inline std::string contactsDir(int uin) { return settingsDir(uin) + "/contacts"; }
inline std::string gimDir() { return "/boot/home/config/settings/GimICQ"; }
inline std::string gimList(int uin) { return gimDir() + "/user-" + std::to_string(uin); }
