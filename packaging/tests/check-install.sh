#!/bin/sh
# Installs the build tree into a temporary prefix and checks the layout a
# desktop needs: the executable, the menu entry, the icons in every size
# and the metainfo, each passing its validator.
# Usage: check-install.sh <build directory> <project version>
set -u
BUILD="$1"
VERSION="$2"
ID=net.moquan.Moquan
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
P="$WORK/prefix"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

cmake --install "$BUILD" --prefix "$P" > "$WORK/install.log" 2>&1 \
    || { cat "$WORK/install.log"; echo "FAIL: cmake --install"; exit 1; }

[ -x "$P/bin/moquan" ] || bad "bin/moquan missing or not executable"
DESKTOP="$P/share/applications/$ID.desktop"
META="$P/share/metainfo/$ID.metainfo.xml"
[ -f "$DESKTOP" ] || bad "menu entry missing"
[ -f "$META" ] || bad "metainfo missing"
[ -f "$P/share/icons/hicolor/scalable/apps/$ID.svg" ] || bad "scalable icon missing"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3*256+$4, $7*256+$8 }'; }
for s in 48 128 256; do
    png="$P/share/icons/hicolor/${s}x${s}/apps/$ID.png"
    if [ -f "$png" ]; then
        got=$(png_size "$png")
        [ "$got" = "${s}x${s}" ] || bad "$png is $got"
    else
        bad "icon ${s}x${s} missing"
    fi
done

desktop-file-validate "$DESKTOP" || bad "desktop-file-validate"
appstreamcli validate --no-net "$META" || bad "appstreamcli validate"
# The tree as a software centre reads it: metainfo, menu entry and icon
# must name one another.
appstreamcli validate-tree --no-net "$P" || bad "appstreamcli validate-tree"

# The entry starts the installed executable under the name the window
# carries, and the metainfo's newest release is this version.
grep -qx 'Exec=moquan' "$DESKTOP" || bad "Exec is not the installed moquan"
grep -qx 'StartupWMClass=moquan' "$DESKTOP" || bad "StartupWMClass is not moquan"
grep -qx "Icon=$ID" "$DESKTOP" || bad "Icon is not $ID"
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$META" | head -n 1)
[ "$newest" = "$VERSION" ] || bad "newest release in the metainfo is '$newest', the project is $VERSION"
"$P/bin/moquan" --version | grep -q " $VERSION\$" || bad "installed moquan --version"

[ $fail -eq 0 ] && echo "install layout ok"
exit $fail
