#!/usr/bin/env bash
# Builds Haiku's host kits for Linux, and the tools the kit build's tests run,
# from Haiku's own sources, as Haiku's Jamfiles build them for a Linux host
# that keeps attributes in extended attributes (HAIKU_HOST_USE_XATTR):
#
#   lib/libroot_build.so, lib/libroot_build_function_remapper.a  src/build/libroot
#   lib/libbe_build.so (App, Icon, Interface, Storage, Support)   src/build/libbe
#   bin/listattr catattr copyattr rmattr addattr                  src/tools, src/tools/addattr
#   bin/bfs_shell (BFS in user space, on an image file)           src/tools/fs_shell, bfs_shell
#
# and beside them what a client build needs: headers/ (Haiku's headers),
# cflags (the host defines, Haiku's build headers and BeOSBuildCompatibility.h,
# as a Jamfile's USES_BE_API gives them) and ldflags (libroot, its function
# remapper and libbe, with the kit's lib/ as rpath).
usage() {
  cat <<EOF
usage: tools/build-haiku-kit.sh [-j JOBS] [--revision REV] SOURCE [KIT_DIR]
       tools/build-haiku-kit.sh --pinned-revision

SOURCE is one of
  - a git directory of Haiku (a bare clone, or a clone's .git): the pinned
    revision is taken from it (or REV, with a warning), the work tree untouched;
  - a Haiku source tree, built as it is;
  - a tarball holding the same paths, with the revision in .haiku-revision.
KIT_DIR (default: build-haiku-kit in the project) is made anew; an existing
one is replaced only when it holds a kit.

Written against Haiku revision $pinned (--pinned-revision prints it).
Needs a C and C++ compiler, binutils, the zlib and zstd headers, tar and xz
for a tarball, git for a git directory; on Debian or Ubuntu:
  apt-get install g++ zlib1g-dev libzstd-dev xz-utils git
A light clone of Haiku, that one revision without its history:
  git init --bare haiku.git
  git -C haiku.git fetch --depth 1 https://github.com/haiku/haiku.git $pinned
  tools/build-haiku-kit.sh haiku.git
EOF
}
set -euo pipefail

pinned=47136e7183913db69a33700c4cce256adc0c3ccd
project=$(cd "$(dirname "$0")/.." && pwd)

jobs=$(nproc)
revision=
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=${2:?-j needs a number}; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --revision) revision=${2:?--revision needs a revision}; shift 2 ;;
    --pinned-revision) echo "$pinned"; exit 0 ;;
    -h|--help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] && [ $# -le 2 ] && [[ $jobs =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 2; }
source=$1
kit=${2:-$project/build-haiku-kit}
kit=$(realpath -m "$kit")

die() { echo "build-haiku-kit: $*" >&2; exit 1; }
warn() { echo "build-haiku-kit: warning: $*" >&2; }

# The kit's path is written into its flags and, as rpath, into its binaries,
# and flags are split at white space.
case $kit in *[[:space:]]*) die "the kit's path must hold no white space: $kit" ;; esac
if [ -e "$kit" ] && [ ! -f "$kit/haiku-revision" ] && [ -n "$(ls -A "$kit")" ]; then
  die "$kit is there and holds no kit: give an empty or new directory"
fi
mkdir -p "$(dirname "$kit")"

CC=${CC:-gcc}
CXX=${CXX:-g++}
LD=$("$CC" -print-prog-name=ld)
for tool in "$CC" "$CXX" "$LD" ar; do
  command -v "$tool" >/dev/null || die "$tool not found (apt-get install g++ binutils)"
done
for header in zlib.h zstd.h; do
  echo "#include <$header>" | "$CXX" -E -x c++ - >/dev/null 2>&1 ||
    die "<$header> not found: libbe_build links zlib and zstd (apt-get install zlib1g-dev libzstd-dev)"
done

# What the build reads of Haiku's tree: its headers and the directories the
# Jamfiles below search for sources.
haiku_paths=(
  License.md headers build/config_headers src/build
  src/bin/catattr.cpp src/bin/copyattr.cpp src/bin/listattr.cpp src/bin/rmattr.cpp src/bin/addattr
  src/tools/addattr src/tools/fs_shell src/tools/bfs_shell
  src/kits/app src/kits/interface src/kits/shared src/kits/storage src/kits/support
  src/libs/agg src/libs/icon
  src/system/kernel/cache src/system/kernel/fs src/system/kernel/messaging
  src/system/libroot/os src/system/libroot/posix/crypt src/system/libroot/posix/musl/string
  src/add-ons/kernel/file_systems/bfs src/add-ons/kernel/file_systems/shared
)

work=$(mktemp -d "$kit.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/kit/bin" "$work/kit/lib" "$work/obj" "$work/log"

if [ -f "$source" ]; then
  command -v tar >/dev/null || die "tar not found"
  mkdir "$work/src"
  tar -xf "$source" -C "$work/src" || die "cannot extract $source"
  top=$work/src
  got=$(cat "$top/.haiku-revision" 2>/dev/null || echo unknown)
elif [ -d "$source" ] && [ "$(git -C "$source" rev-parse --is-inside-git-dir 2>/dev/null)" = true ]; then
  got=${revision:-$pinned}
  git --git-dir="$source" cat-file -e "$got^{commit}" 2>/dev/null ||
    die "revision $got is not in $source; fetch it: git -C $source fetch --depth 1 https://github.com/haiku/haiku.git $got"
  got=$(git --git-dir="$source" rev-parse "$got^{commit}")
  mkdir "$work/src"
  git --git-dir="$source" archive --format=tar "$got" -- "${haiku_paths[@]}" | tar -xf - -C "$work/src"
  top=$work/src
elif [ -d "$source/headers/build" ] && [ -d "$source/src/build/libroot" ]; then
  top=$(cd "$source" && pwd)
  got=$(cat "$top/.haiku-revision" 2>/dev/null || git -C "$top" rev-parse HEAD 2>/dev/null || echo unknown)
else
  die "$source is neither a Haiku tarball, a git directory of Haiku nor a Haiku source tree"
fi
for path in "${haiku_paths[@]}"; do
  [ -e "$top/$path" ] || die "$source has no $path: is it Haiku's tree?"
done
if [ "$got" != "$pinned" ]; then
  warn "Haiku revision $got, not $pinned, which this script was written against: the build may fail, or the kit differ"
fi
echo "build-haiku-kit: Haiku revision $got into $kit, $jobs jobs"

# The host platform as Haiku's BuildSetup names it (HOST_CPU), from the
# compiler's machine as configure reads it.
case $("$CXX" -dumpmachine) in
  x86_64-*|amd64-*) cpu=x86_64 bits=64 ;;
  aarch64-*|arm64-*) cpu=arm64 bits=64 ;;
  riscv64-*) cpu=riscv64 bits=64 ;;
  i?86-*) cpu=x86 bits=32 ;;
  arm*) cpu=arm bits=32 ;;
  *) die "a host machine Haiku's BuildSetup does not know: $("$CXX" -dumpmachine)" ;;
esac

# BuildSetup's HOST_DEFINES for Linux with xattr attributes.
host_defines=(-DARCH_$cpu -D_NO_INLINE_ASM -D__NO_INLINE__ -D_GNU_SOURCE -D_FILE_OFFSET_BITS=64
  -D__STDC_FORMAT_MACROS -D__STDC_LIMIT_MACROS -DHAIKU_HOST_USE_XATTR -DHAIKU_HOST_PLATFORM_LINUX)
[ "$bits" = 32 ] || host_defines+=(-DHAIKU_HOST_PLATFORM_64_BIT)
# BuildSetup's HOST_BE_API_HEADERS, below a headers directory.
be_api_headers() {
  local dir
  for dir in "" os os/add-ons/registrar os/app os/bluetooth os/drivers os/kernel os/interface os/locale \
      os/storage os/support private; do
    printf '%s\n' "-I$1/build${dir:+/$dir}"
  done
}
mapfile -t be_api_includes < <(be_api_headers "$top/headers")
h=$top/headers

# One Jamfile's objects: its SEARCH_SOURCE, its system and local header
# directories and flags, whether it uses the Be API (USES_BE_API) and is
# position-independent (the *PIC rules, shared libraries). Each object is
# compiled as OverriddenJamRules' Cc and C++ actions compile it for the host:
# OPTIM, the Jamfile's flags, the Be API's header, the Jamfile's defines and
# HOST_DEFINES, then -iquote for local and -I for system directories; -w in
# place of Haiku's warning flags, since its warnings are Haiku's to fix.
group() {
  be_api=$2 pic=$3
  search=() sys=() local_dirs=() flags=() defines=()
  list "$1"
}
# list NAME: the objects compiled from here on, with the same Jamfile's
# settings, make up NAME (a library, a merged object, a program).
list() {
  name=$1
  mkdir -p "$work/obj/$name"
  : >"$work/obj/$name.list"
}

# spawn COMMAND...: runs it in the background, at most $jobs at once; its
# output is kept, and shown when it fails.
running=0
failed=0
spawned=0
spawn() {
  spawned=$((spawned + 1))
  local log=$work/log/$spawned
  { "$@" >"$log" 2>&1 || { echo "failed: $*" >>"$log"; mv "$log" "$log.failed"; exit 1; }; } &
  running=$((running + 1))
  [ "$running" -lt "$jobs" ] || settle_one
}
settle_one() {
  wait -n || failed=1
  running=$((running - 1))
}
settle() {
  while [ "$running" -gt 0 ]; do settle_one; done
  if [ "$failed" -ne 0 ]; then
    cat "$work"/log/*.failed | tail -n 60 >&2
    die "the build failed"
  fi
}

# compile FILE [FLAG...]: FILE is found in the group's search directories, as
# Jam's SEARCH_SOURCE finds it, unless it names its directory.
compile() {
  local file=$1 path="" dir
  shift
  if [[ $file == */* ]]; then
    path=$top/$file
  else
    for dir in "${search[@]}"; do
      if [ -f "$top/$dir/$file" ]; then path=$top/$dir/$file; break; fi
    done
  fi
  [ -f "$path" ] || die "$name: no $file in ${search[*]}"
  local object=$work/obj/$name/$(basename "${file%.*}").o
  local compiler=$CXX lang_flags=()
  [[ $file != *.c ]] || compiler=$CC
  [ "$pic" = no ] || lang_flags+=(-fPIC)
  [ "$be_api" = no ] || lang_flags+=(-include "$h/build/BeOSBuildCompatibility.h")
  local includes=(-iquote "$top/build/config_headers") d
  for d in "${search[@]}" "${local_dirs[@]}"; do includes+=(-iquote "$top/$d"); done
  for d in "${sys[@]}"; do includes+=("-I$top/$d"); done
  [ "$be_api" = no ] || includes+=("${be_api_includes[@]}")
  echo "$object" >>"$work/obj/$name.list"
  spawn "$compiler" -c "$path" -O2 -w "${flags[@]}" "$@" "${lang_flags[@]}" \
    "${defines[@]}" "${host_defines[@]}" "${includes[@]}" -o "$object"
}
objects() { cat "$work/obj/$1.list"; }
# merge NAME GROUP...: MergeObject's "ld -r" of the groups' objects.
merge() {
  local into=$work/obj/$1.o
  shift
  spawn "$LD" -r $(for g in "$@"; do objects "$g"; done) -o "$into"
}
archive() {
  local into=$1
  shift
  spawn ar rcs "$into" "$@"
}

lib=$kit/lib
host_linkflags=(-Wl,--no-as-needed "-Wl,-rpath,$lib" -lm -ldl)
host_libroot=("$work/kit/lib/libroot_build_function_remapper.a" "$work/kit/lib/libroot_build.so")
# link OUT OBJECTS-AND-LIBS...: the Link action, HOST_LINKFLAGS first, with
# g++ to drive it, which adds the C++ runtime that HOST_LIBSTDC++ names; the
# rpath is where the kit's libraries will be.
link() {
  local out=$1
  shift
  spawn "$CXX" "${host_linkflags[@]}" -o "$out" "$@"
}
shared() {
  local out=$1
  shift
  link "$out" -shared -Xlinker "-soname=$(basename "$out")" "$@"
}

# src/build/libroot/Jamfile.
group libroot yes yes
search=(src/build/libroot)
sys=(headers/build headers/build/os headers/build/os/app headers/build/os/drivers headers/build/os/kernel
  headers/build/os/interface headers/build/os/storage headers/build/os/support
  headers/build/private/kernel headers/build/private/libroot headers/build/private/system headers/private/system)
defines=(-D_HAIKU_BUILD_DONT_REMAP_FD_FUNCTIONS=1)
for file in atomic.cpp byteorder.cpp fs.cpp fs_attr.cpp fs_descriptors.cpp misc.cpp sem.cpp thread.cpp \
    src/system/libroot/posix/crypt/SHA256.cpp src/system/libroot/os/driver_settings.cpp \
    src/system/libroot/posix/musl/string/strlcpy.c src/system/libroot/posix/musl/string/strlcat.c \
    src/system/libroot/posix/musl/string/strnlen.c; do
  compile "$file"
done
compile errors.cpp -DBUILDING_HAIKU_ERROR_MAPPER=1
compile find_directory.cpp "-DHAIKU_BUILD_GENERATED_DIRECTORY=\"$kit/generated\""
compile src/system/kernel/messaging/KMessage.cpp -DKMESSAGE_CONTAINER_ONLY=1
list libroot_remapper
compile function_remapper.cpp

# src/build/libshared/Jamfile.
group libshared yes yes
search=(src/build/libshared src/kits/shared)
sys=(headers/private/interface headers/private/shared headers/build/private/shared)
for file in Keymap.cpp NaturalCompare.cpp RegExp.cpp StringForSize.cpp; do compile "$file"; done

# src/build/libbe/*/Jamfile.
group app_kit yes yes
search=(src/build/libbe/app src/kits/app)
sys=(headers/build/private/app headers/build/private/kernel headers/build/private/shared)
for file in Application.cpp AppMisc.cpp Looper.cpp Message.cpp MessageAdapter.cpp Messenger.cpp \
    MessageUtils.cpp TypeConstants.cpp; do
  compile "$file"
done

group icon_kit yes yes
search=(src/build/libbe/icon)
for dir in . flat_icon generic message shape style transformable transformer; do search+=("src/libs/icon/$dir"); done
search+=(src/libs/agg/src)
sys=(headers/libs/agg headers/libs/icon headers/build/private/shared)
for file in FlatIconFormat.cpp FlatIconImporter.cpp LittleEndianBuffer.cpp PathCommandQueue.cpp \
    Defines.cpp MessageImporter.cpp PathSourceShape.cpp ReferenceImage.cpp Shape.cpp VectorPath.cpp \
    GradientTransformable.cpp Style.cpp Transformable.cpp AffineTransformer.cpp CompoundStyleTransformer.cpp \
    ContourTransformer.cpp PathSource.cpp PerspectiveTransformer.cpp StrokeTransformer.cpp \
    StyleTransformer.cpp TransformerFactory.cpp Icon.cpp IconRenderer.cpp IconUtils.cpp \
    agg_arc.cpp agg_arrowhead.cpp agg_bezier_arc.cpp agg_bspline.cpp agg_curves.cpp \
    agg_embedded_raster_fonts.cpp agg_gsv_text.cpp agg_image_filters.cpp agg_line_aa_basics.cpp \
    agg_line_profile_aa.cpp agg_rounded_rect.cpp agg_sqrt_tables.cpp agg_trans_affine.cpp \
    agg_trans_double_path.cpp agg_trans_single_path.cpp agg_trans_warp_magnifier.cpp agg_vcgen_bspline.cpp \
    agg_vcgen_contour.cpp agg_vcgen_dash.cpp agg_vcgen_markers_term.cpp agg_vcgen_smooth_poly1.cpp \
    agg_vcgen_stroke.cpp agg_vpgen_clip_polygon.cpp agg_vpgen_clip_polyline.cpp agg_vpgen_segmentator.cpp; do
  compile "$file"
done

group interface_kit yes yes
search=(src/build/libbe/interface src/kits/interface)
sys=(headers/build/private/app headers/build/private/interface headers/build/private/shared)
for file in Bitmap.cpp ColorConversion.cpp Gradient.cpp GradientLinear.cpp GradientRadial.cpp \
    GradientRadialFocus.cpp GradientDiamond.cpp GradientConic.cpp GraphicsDefs.cpp Point.cpp Rect.cpp \
    Region.cpp RegionSupport.cpp SystemPalette.cpp; do
  compile "$file"
done

group storage_kit yes yes
search=(src/build/libbe/storage src/kits/storage src/kits/storage/mime src/kits/storage/sniffer)
sys=(headers/build/private/app headers/build/private/kernel headers/build/private/shared
  headers/build/private/storage)
for file in AppFileInfo.cpp Directory.cpp DriverSettings.cpp Entry.cpp EntryList.cpp FdIO.cpp File.cpp \
    FileIO.cpp FindDirectory.cpp MergedDirectory.cpp Mime.cpp MimeType.cpp Node.cpp NodeInfo.cpp \
    OffsetFile.cpp Path.cpp ResourceFile.cpp ResourceItem.cpp Resources.cpp ResourcesContainer.cpp \
    ResourceStrings.cpp Statable.cpp SymLink.cpp Volume.cpp storage_support.cpp \
    AppMetaMimeCreator.cpp AssociatedTypes.cpp Database.cpp DatabaseDirectory.cpp DatabaseLocation.cpp \
    database_support.cpp InstalledTypes.cpp MimeEntryProcessor.cpp MimeInfoUpdater.cpp MimeSniffer.cpp \
    MimeSnifferAddon.cpp MimeSnifferAddonManager.cpp SnifferRules.cpp Supertype.cpp SupportingApps.cpp \
    TextSnifferAddon.cpp Err.cpp DisjList.cpp Pattern.cpp PatternList.cpp Parser.cpp Range.cpp \
    RPatternList.cpp Rule.cpp; do
  compile "$file"
done
# It takes offsetof from what Haiku's own headers include, which this host's
# C++ library does not give through <string>.
compile RPattern.cpp -include cstddef

group support_kit yes yes
search=(src/build/libbe/support src/kits/support)
sys=(headers/build/private/app headers/build/private/interface headers/build/private/shared
  headers/build/private/support)
flags=(-DZSTD_ENABLED)
for file in Archivable.cpp BlockCache.cpp BufferIO.cpp ByteOrder.cpp CompressionAlgorithm.cpp DataIO.cpp \
    DataPositionIOWrapper.cpp Flattenable.cpp Job.cpp JobQueue.cpp List.cpp Locker.cpp PointerList.cpp \
    Referenceable.cpp String.cpp StringList.cpp ZlibCompressionAlgorithm.cpp ZstdCompressionAlgorithm.cpp; do
  compile "$file"
done
compile Url.cpp "-I$top/headers/private/locale"

# src/tools/Jamfile and src/tools/addattr/Jamfile: a program each.
group catattr yes no
search=(src/tools src/bin)
sys=(headers/build/private/app headers/build/private/storage)
compile catattr.cpp
for tool in listattr rmattr; do list "$tool"; compile "$tool.cpp"; done
list copyattr
compile copyattr.cpp "-I$top/headers/private/shared"
group addattr yes no
search=(src/tools/addattr src/bin/addattr)
compile main.cpp
compile addAttr.cpp

# src/tools/fs_shell/Jamfile: the kernel's emulation in user space.
group fs_shell_kernel no no
search=(src/tools/fs_shell)
sys=(headers/build headers/build/os headers/build/os/kernel headers/build/os/storage headers/build/os/support
  headers/private/fs_shell headers/private/shared headers/private/file_systems)
defines=(-DFS_SHELL=1 -DHAIKU_BUILD_COMPATIBILITY_H -D__STRICT_ANSI__)
flags=(-std=c++11)
for file in atomic.cpp block_cache.cpp byte_order.cpp command_cp.cpp convertutf.cpp disk_device_manager.cpp \
    driver_settings.cpp errno.cpp fcntl.cpp fd.cpp file_cache.cpp src/system/kernel/cache/file_map.cpp \
    kernel_export.cpp KPath.cpp hash.cpp list.cpp lock.cpp module.cpp node_monitor.cpp partition_support.cpp \
    path_util.cpp src/system/kernel/fs/rootfs.cpp sem.cpp stat.cpp stat_util.cpp stdio.cpp string.cpp \
    thread.cpp time.cpp uio.cpp unistd.cpp vfs.cpp; do
  compile "$file"
done
list fs_shell
for file in external_commands_unix.cpp fssh.cpp fssh_additional_commands.cpp; do compile "$file"; done

# src/tools/bfs_shell/Jamfile: Haiku's BFS on that emulation.
group bfs no no
search=(src/tools/bfs_shell src/add-ons/kernel/file_systems/bfs)
sys=(headers/build headers/build/os headers/build/os/support headers/private/shared headers/private/storage
  headers/private/fs_shell headers/private)
local_dirs=(src/tools/fs_shell)
defines=(-DHAIKU_BUILD_COMPATIBILITY_H -D__STRICT_ANSI__)
flags=(-DFS_SHELL -Wno-multichar -fno-rtti -std=c++11)
for file in bfs_disk_system.cpp BlockAllocator.cpp BPlusTree.cpp Attribute.cpp CheckVisitor.cpp Debug.cpp \
    src/add-ons/kernel/file_systems/shared/DeviceOpener.cpp FileSystemVisitor.cpp Index.cpp Inode.cpp \
    Journal.cpp Query.cpp src/add-ons/kernel/file_systems/shared/QueryParserUtils.cpp ResizeVisitor.cpp \
    Volume.cpp kernel_interface.cpp; do
  compile "$file"
done
list bfs_shell
for file in additional_commands.cpp command_checkfs.cpp command_resizefs.cpp; do compile "$file"; done
settle

# The libraries and programs, linked as the Jamfiles link them.
o=$work/obj
merge libbe app_kit icon_kit interface_kit storage_kit support_kit
merge fs_shell_kernel fs_shell_kernel
merge bfs bfs
archive "$work/kit/lib/libroot_build_function_remapper.a" $(objects libroot_remapper)
archive "$o/libshared_build.a" $(objects libshared)
shared "$work/kit/lib/libroot_build.so" $(objects libroot) -lsupc++ -lstdc++
settle
archive "$o/fs_shell.a" $(objects fs_shell) "$o/fs_shell_kernel.o"
shared "$work/kit/lib/libbe_build.so" "$o/libbe.o" "${host_libroot[@]}" "$o/libshared_build.a" \
  -lz -lzstd -lsupc++ -lstdc++
settle
for tool in catattr listattr rmattr; do
  link "$work/kit/bin/$tool" $(objects "$tool") "${host_libroot[@]}" "$work/kit/lib/libbe_build.so"
done
for tool in copyattr addattr; do
  link "$work/kit/bin/$tool" $(objects "$tool") "${host_libroot[@]}" "$work/kit/lib/libbe_build.so" -lstdc++ -lsupc++
done
link "$work/kit/bin/bfs_shell" $(objects bfs_shell) "$o/bfs.o" "$o/fs_shell.a" "${host_libroot[@]}" -lsupc++ -lstdc++
settle

# What a client build takes: BuildPlatformMain's flags for a program that
# uses the Be API, on the kit's own copy of Haiku's headers.
cp -R "$top/headers" "$work/kit/headers"
cp "$top/License.md" "$work/kit/License.md"
{
  printf "%s " -Wno-multichar "${host_defines[@]}"
  be_api_headers "$kit/headers" | tr '\n' ' '
  echo "-include $kit/headers/build/BeOSBuildCompatibility.h"
} >"$work/kit/cflags"
# Link options come before a client's objects, so the remapper, which must
# replace the C library's file descriptor calls in the whole program, is
# taken whole.
echo "${host_linkflags[*]} -Wl,--whole-archive $lib/libroot_build_function_remapper.a -Wl,--no-whole-archive" \
  "$lib/libroot_build.so $lib/libbe_build.so -lstdc++" >"$work/kit/ldflags"
echo "$got" >"$work/kit/haiku-revision"

rm -rf "$kit"
mv "$work/kit" "$kit"
echo "build-haiku-kit: the kit is in $kit (cmake -DROSTERHOP_HAIKU_KIT=$kit)"
