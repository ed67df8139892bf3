#!/usr/bin/env bash
# Builds the tool, lays the sample Gim-ICQ list of UIN 123456 into a fresh
# BeOS root under the build directory, converts it to the ICBM contacts of
# UIN 654321, shows the person files with their attributes, and converts
# those back to the Gim-ICQ list of UIN 111111.
#
#   examples/demo.sh [BUILD_DIR]      (BUILD_DIR defaults to "build")
#
# The root is made anew on every run, so the demo can be run again.
set -euo pipefail

examples="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$examples")"
build="${1:-build}"

# A fresh machine may lack some of what the build and the listing need.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v g++ >/dev/null || need+=(g++)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v python3 >/dev/null || command -v getfattr >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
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
if command -v python3 >/dev/null; then
  python3 - "$contacts" <<'EOF'
import os
import sys

# Each attribute is the extended attribute "user.NAME": four type bytes, then
# the data. The four the tool writes come first, in the order it writes them.
written = ["BEOS:TYPE", "META:nickname", "BECQ:onlinealert", "BECQ:authorised"]
contacts = sys.argv[1]
for leaf in sorted(os.listdir(contacts), key=lambda n: (len(n), n)):
    path = os.path.join(contacts, leaf)
    print(f"{leaf} ({os.path.getsize(path)} bytes of data)")
    names = os.listxattr(path)
    for name in sorted(names, key=lambda n: (written + [n[5:]]).index(n[5:])):
        value = os.getxattr(path, name)
        text = value[4:].decode("utf-8", "backslashreplace").replace("\0", "\\0")
        print(f"    {name[len('user.'):]:<17} {value[:4].decode('ascii', 'replace')}  \"{text}\"")
EOF
else
  getfattr -d -m '^user\.' --absolute-names "$contacts"/*
fi

step "rosterhop 654321 icbm to 111111 gim"
"$tool" 654321 icbm to 111111 gim

step "/boot/home/config/settings/GimICQ/user-111111 (in the contacts directory's order)"
cat "$root/boot/home/config/settings/GimICQ/user-111111"
