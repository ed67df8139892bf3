// The on-disk form of an ICBM contacts directory, for its reader and writer.
#pragma once

#include <String.h>

// Each person file in the contacts directory is named by the contact's UIN.
inline BString settingsPath(int uin) {
  BString path("/boot/home/config/settings/BeCQ-");
  path << uin;
  return path;
}

inline BString contactsPath(int uin) {
  BString path = settingsPath(uin);
  path << "/contacts";
  return path;
}

// The attributes of a person file; its data is never used.
inline constexpr char typeAttr[] = "BEOS:TYPE";
inline constexpr char nicknameAttr[] = "META:nickname";
inline constexpr char onlineAlertAttr[] = "BECQ:onlinealert";
inline constexpr char authorisedAttr[] = "BECQ:authorised";

inline constexpr char personType[] = "application/x-person";
