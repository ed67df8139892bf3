// What both fuzz targets share: a BeOS root of their own in a temporary host
// directory that holds user extended attributes, and standard output
// silenced.
#pragma once

#include <string>

// Creates the root once, with the Gim-ICQ directory in it, and names it in
// ROSTERHOP_ROOT; it is removed at exit.
void setUpFuzzRoot();
// The host path of a BeOS path.
std::string hostPath(const std::string& beosPath);
