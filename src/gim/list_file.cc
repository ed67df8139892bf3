/*
 * Builds a list's path from its UIN: 123456 gives user-123456 under gimDirectory.
 */
#include "gim/list_file.h"

const char gimDirectory[] = "/boot/home/config/settings/GimICQ";

BString listPath(int uin) {
  BString path(gimDirectory);
  path << "/user-" << uin;
  return path;
}
