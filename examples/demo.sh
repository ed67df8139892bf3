#!/usr/bin/env bash
# Builds the tool, lays the sample Gim-ICQ list of UIN 123456 into a fresh
# BeOS root under the build directory, converts it to the ICBM contacts of
# UIN 654321, shows the person files with their attributes, and converts
# those back to the Gim-ICQ list of UIN 111111.
#
#   examples/demo.sh [BUILD_DIR]   (BUILD_DIR defaults to the source tree's "build")
#
# The root is made anew on every run, so the demo can be run again.
set -euo pipefail

examples="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$examples")"
build="${1:-$source_dir/build}"

# A fresh machine may lack some of what the build and the listing need; say
# what is installed before installing it.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v g++ >/dev/null || need+=(g++)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v getfattr >/dev/null || need+=(attr)
if [ ${#need[@]} -gt 0 ]; then
  echo "demo: installing ${need[*]} with apt-get, for the build and the listing of the person files"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

cmake -S "$source_dir" -B "$build" >/dev/null
cmake --build "$build" --target rosterhop -j"$(nproc)" >/dev/null
tool="$(cd "$build" && pwd)/rosterhop"

root="$(cd "$build" && pwd)/demo-root"
rm -rf "$root"
mkdir -p "$root/boot/home/config/settings/GimICQ"
cp "$examples/user-123456" "$root/boot/home/config/settings/GimICQ/user-123456"
export ROSTERHOP_ROOT="$root"

step() { printf '\n==== %s\n' "$*"; }

step "rosterhop 123456 gim to 654321 icbm   (BeOS root: $root)"
"$tool" 123456 gim to 654321 icbm

contacts="$root/boot/home/config/settings/BeCQ-654321/contacts"
step "person files in /boot/home/config/settings/BeCQ-654321/contacts"
# Attribute NAME is the extended attribute "user.haiku.NAME"; its value is
# the type code in the host's byte order ("RTSC" for a string on x86-64),
# then the data.
(cd "$contacts" && getfattr -d -e text -- *)

step "rosterhop 654321 icbm to 111111 gim"
"$tool" 654321 icbm to 111111 gim

step "/boot/home/config/settings/GimICQ/user-111111 (in the contacts directory's order)"
cat "$root/boot/home/config/settings/GimICQ/user-111111"
