#!/usr/bin/env bash
# Builds the tool, lays the sample Gim-ICQ list of UIN 123456 into a fresh
# BeOS root, converts it to the ICBM contacts of UIN 654321, shows the person
# files with their attributes, and converts those back to the Gim-ICQ list of
# UIN 111111.
#
#   examples/demo.sh [BUILD_DIR]   (BUILD_DIR defaults to the source tree's "build-demo")
#
# It builds the tool alone, without the tests (so without GoogleTest), in a
# build directory of its own, and runs as any user: what the build lacks it
# installs with apt-get as root or through sudo, or else says what to
# install. The root is made anew on every run, so the demo can be run again.
set -euo pipefail

examples="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$examples")"
build="${1:-$source_dir/build-demo}"

say() { echo "demo: $*"; }

# What the build needs and this machine lacks, as Debian's packages.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v c++ >/dev/null || command -v g++ >/dev/null || command -v clang++ >/dev/null || need+=(g++)
command -v make >/dev/null || command -v ninja >/dev/null || need+=(make)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    as=()
  elif command -v sudo >/dev/null; then
    as=(sudo)
  else
    as=(none)
  fi
  if [ "${as[*]}" = none ] || ! command -v apt-get >/dev/null; then
    say "the build needs ${need[*]}, which this machine lacks, and the demo cannot install them here"
    say "(it needs root or sudo, and apt-get). Install them, then run the demo again: on Debian or"
    say "Ubuntu, as root, apt-get install ${need[*]}; elsewhere your system's CMake (3.20 or later),"
    say "C++17 compiler (GCC or Clang) and make."
    exit 1
  fi
  say "installing ${need[*]} for the build, with ${as[*]:-} apt-get"
  "${as[@]}" apt-get update -qq
  "${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

generator=()
if [ ! -e "$build/CMakeCache.txt" ] && ! command -v make >/dev/null; then generator=(-G Ninja); fi
cmake -S "$source_dir" -B "$build" "${generator[@]}" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target rosterhop -j"$(nproc)" >/dev/null
build="$(cd "$build" && pwd)"
tool="$build/rosterhop"

# Whether the file system of DIR keeps user extended attributes, where the
# person files keep their details; where nothing here can set one to see,
# the tool's own reports will tell.
keeps_user_attributes() {
  local probe="$1/.user-attribute-probe" kept=0
  : >"$probe"
  if command -v setfattr >/dev/null; then
    setfattr -n user.rosterhop-demo -v 1 "$probe" 2>/dev/null || kept=$?
  elif command -v python3 >/dev/null; then
    python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.rosterhop-demo", b"1")' "$probe" 2>/dev/null || kept=$?
  fi
  rm -f "$probe"
  return "$kept"
}

root="$build/demo-root"
rm -rf "$root"
mkdir -p "$root"
if ! keeps_user_attributes "$root"; then
  rm -rf "$root"
  root="$(mktemp -d "${TMPDIR:-/tmp}/rosterhop-demo-XXXXXX")"
  if ! keeps_user_attributes "$root"; then
    rm -rf "$root"
    say "neither the file system of $build nor that of ${TMPDIR:-/tmp} keeps"
    say "user extended attributes (an NFS home, say), and the person files keep their details in"
    say "them. Run the demo again with TMPDIR set to a directory on a local file system (ext4, XFS"
    say "or Btrfs)."
    exit 1
  fi
  say "the file system of $build keeps no user extended attributes (an NFS"
  say "home, say), and the person files keep their details in them: the BeOS root is"
  say "$root instead, left there to look at."
fi
mkdir -p "$root/boot/home/config/settings/GimICQ"
cp "$examples/user-123456" "$root/boot/home/config/settings/GimICQ/user-123456"
export ROSTERHOP_ROOT="$root"

step() { printf '\n==== %s\n' "$*"; }

step "rosterhop 123456 gim to 654321 icbm   (BeOS root: $root)"
"$tool" 123456 gim to 654321 icbm

contacts="$root/boot/home/config/settings/BeCQ-654321/contacts"
step "person files in /boot/home/config/settings/BeCQ-654321/contacts"
# Attribute NAME is the extended attribute "user.haiku.NAME"; its value is
# the type code in the host's byte order ("RTSC" for a string on x86-64,
# "SMIM" for BEOS:TYPE, the MIME type Haiku knows a person file by), then
# the data.
if command -v getfattr >/dev/null; then
  (cd "$contacts" && getfattr -d -e text -- *)
elif command -v python3 >/dev/null; then
  # As getfattr -d -e text shows them: a string's closing NUL dropped, control
  # bytes, quotes and backslashes in octal, UTF-8 as it is.
  (cd "$contacts" && python3 - * <<'EOF'
import os, sys

def text(value):
    if value.endswith(b"\0"):
        value = value[:-1]
    escaped = b"".join(b"\\%03o" % b if b < 32 or b == 127 or b in b'"\\' else bytes([b]) for b in value)
    return escaped.decode("utf-8", "backslashreplace")

for leaf in sys.argv[1:]:
    print("# file: " + leaf)
    for name in sorted(n for n in os.listxattr(leaf) if n.startswith("user.")):
        print('%s="%s"' % (name, text(os.getxattr(leaf, name))))
    print()
EOF
  )
else
  ls "$contacts"
  say "the person files' attributes are not shown: neither getfattr (Debian's attr package) nor"
  say "python3 is here to list them."
fi

step "rosterhop 654321 icbm to 111111 gim"
"$tool" 654321 icbm to 111111 gim

step "/boot/home/config/settings/GimICQ/user-111111 (in the contacts directory's order)"
cat "$root/boot/home/config/settings/GimICQ/user-111111"
