#!/bin/sh
# Installs the Debian packages the build, the program and the tests need, and nothing when all of
# them are there already. Runs as root or through sudo.
set -e
PACKAGES="cmake make g++ clang libclang-rt-dev pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libx11-dev libx11-xcb-dev libxext-dev libxrandr-dev libxss-dev libfontconfig-dev libfreetype-dev libpng-dev libcanberra-dev sound-theme-freedesktop \
xfonts-shinonome fonts-ipafont-gothic fonts-ipafont-mincho xvfb xdotool x11-utils x11-apps imagemagick \
appstream desktop-file-utils man-db dpkg-dev openbox icewm xfwm4 mutter kwin-x11 tint2 x11-xserver-utils dbus-daemon wmctrl faketime"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "setup: installing$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
