#!/bin/sh
# The Debian packages that each use of the source tree needs: checked, and installed only when
# asked to (as root, or through sudo).
#   scripts/setup-deps.sh [--install] build|run|test|test-libs
#     build      building the program, installing it and its Debian package: the Build-Depends
#                of debian/control, and the compiler and make
#     run        build's, the fonts and the sound theme the clock shows and plays, and Xvfb with
#                the tools for its screen's picture where there is no display
#     test       run's, and everything the tests use
#     test-libs  the libraries that building the tests and benchmarks needs
# Without --install a missing package is named and the script fails; with it, what is missing is
# installed, and nothing is done when everything is there.
set -e
install=""
if [ "$1" = "--install" ]; then
    install=yes
    shift
fi
purpose=${1:-build}
here=$(dirname "$0")

# Build-Depends, one package a line: the first of each set of alternatives, without versions,
# architectures or profiles; the compat level's virtual package is debhelper's.
build_depends() {
    sed -n '/^Build-Depends:/,/^[^ #]/{/^#/d;s/^Build-Depends://;/^[^ ]/d;p}' "$here/../debian/control" |
        tr ',' '\n' | sed 's/|.*//;s/([^)]*)//g;s/\[[^]]*\]//g;s/<[^>]*>//g;s/[[:space:]]//g' |
        sed 's/^debhelper-compat$/debhelper/;/^$/d'
}

BUILD="$(build_depends | tr '\n' ' ')g++ make dpkg-dev"
RUN="sound-theme-freedesktop xfonts-shinonome fonts-ipafont-gothic fonts-ipafont-mincho"
HEADLESS="xvfb x11-utils x11-apps imagemagick"
TEST_LIBS="libgtest-dev libgmock-dev libbenchmark-dev"
TEST="cmake make g++ clang libclang-rt-dev pkg-config $TEST_LIBS \
libx11-dev libx11-xcb-dev libxext-dev libxrandr-dev libxss-dev libfontconfig-dev libfreetype-dev \
libpng-dev libcanberra-dev sound-theme-freedesktop xfonts-shinonome fonts-ipafont-gothic \
fonts-ipafont-mincho xvfb xdotool x11-utils x11-apps imagemagick appstream desktop-file-utils \
man-db dpkg-dev openbox icewm xfwm4 mutter kwin-x11 tint2 x11-xserver-utils dbus-daemon wmctrl \
faketime lintian clang-tidy"

case $purpose in
build) packages=$BUILD ;;
run)
    packages="$BUILD $RUN"
    [ -n "$DISPLAY" ] || packages="$packages $HEADLESS"
    ;;
test) packages="$BUILD $RUN $TEST" ;;
test-libs) packages=$TEST_LIBS ;;
*)
    echo "usage: $0 [--install] build|run|test|test-libs" >&2
    exit 2
    ;;
esac

missing=""
for p in $packages; do
    case " $missing " in *" $p "*) continue ;; esac
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ -z "$install" ]; then
    echo "setup: missing Debian packages:$missing" >&2
    echo "setup: install them with 'make deps' (as root or through sudo), or:" \
        "apt-get install$missing" >&2
    exit 1
fi
echo "setup: installing$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
# No recommended packages: the window managers (mutter, kwin-x11) would bring whole desktops.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
