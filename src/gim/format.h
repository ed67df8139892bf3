// The on-disk place of a Gim-ICQ list, shared by its reader and writer.
#pragma once

#include <String.h>

// The Gim-ICQ client's own directory: the tool never creates it.
inline constexpr char gimDirectory[] = "/boot/home/config/settings/GimICQ";

inline BString listPath(int uin) {
  BString path(gimDirectory);
  path << "/user-" << uin;
  return path;
}
