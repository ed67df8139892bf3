// The on-disk place of a Gim-ICQ list, shared by its reader and writer.
#pragma once

#include <String.h>

// The directory of every list. It belongs to the Gim-ICQ client: neither the
// reader nor the writer ever creates it.
inline constexpr char gimDirectory[] = "/boot/home/config/settings/GimICQ";

// The list of uin: "user-" and the UIN in decimal, in gimDirectory.
inline BString listPath(int uin) {
  BString path(gimDirectory);
  path << "/user-" << uin;
  return path;
}
