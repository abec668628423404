#!/bin/sh
# Builds the Debian package from a copy of the source tree in OUT/mirevo-VERSION, so that the
# tree itself gets none of the build's files and the .deb, -dbgsym .deb, .buildinfo and .changes
# land in OUT. The package's rules need no root; run as root with --as USER, the copy is handed to
# USER and built as USER.
#   packaging/build-deb.sh [--as USER] OUT [JOBS]
set -e
as=""
if [ "$1" = "--as" ]; then
    as=$2
    shift 2
fi
src=$(cd "$(dirname "$0")/.." && pwd)
out=$1
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree="$out/mirevo-$version"
rm -rf "$tree"
mkdir "$tree"
# The sources, without the build folders, the version control's or a build of the package's own.
(cd "$src" && tar -cf - --exclude=./.git --exclude='./build' --exclude='./build-*' \
    --exclude='./build*.configure.log' --exclude='./obj-*' --exclude=./debian/mirevo \
    --exclude=./debian/.debhelper --exclude=./debian/tmp .) | (cd "$tree" && tar -xf -)
cd "$tree"
if [ -n "$as" ]; then
    chown -R "$as:$(id -gn "$as")" "$out"
    exec setpriv --reuid="$(id -u "$as")" --regid="$(id -g "$as")" --clear-groups \
        env HOME="$out" dpkg-buildpackage -b -us -uc -j"$jobs"
fi
exec dpkg-buildpackage -b -us -uc -j"$jobs"
