#!/bin/sh
# Installs the package that scripts/package.sh built, as a seller would,
# and checks the installed program: its menu entry, its version, a start
# under a virtual X server with a fresh data directory (the smoke test),
# and a start from the menu entry itself.
set -eu
cd "$(dirname "$0")/.."
DEB=$(ls build/moquan_*.deb)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# Without the recommended packages, so the declared dependencies alone must
# be enough for the program to start; reinstalled, so a machine that ran
# this before still tests the package just built.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall --no-install-recommends "./$DEB"

ENTRY=/usr/share/applications/net.moquan.Moquan.desktop
desktop-file-validate "$ENTRY"
grep -qx 'Name=墨泉进销存' "$ENTRY"
[ "$(command -v moquan)" = /usr/bin/moquan ]
VERSION=$(dpkg-query -W -f='${Version}' moquan)
[ "$(moquan --version)" = "墨泉进销存 $VERSION" ]
# The shared book's engine, where the installed program looks for it, with
# the client library the package depends on.
ENGINE=/usr/lib/moquan/libmoquan_pg_engine.so
[ -f "$ENGINE" ] || { echo "no $ENGINE"; exit 1; }
ldd "$ENGINE" | grep -q 'libpq.so.5 => /' || { echo "$ENGINE does not find libpq"; exit 1; }

./tests/smoke/smoke.sh /usr/bin/moquan build/smoke-installed.png

# Start from the menu entry the way a desktop does (GLib's launcher), and
# check that the window carries the class the entry names.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/inner.sh" <<INNER
#!/bin/sh
export MOQUAN_HOME="$WORK/data" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" MOQUAN_MUTE=1
mkdir -p "\$HOME"
gio launch "$ENTRY" || exit 1
i=0
while [ \$i -lt 40 ]; do
    WIN=\$(xwininfo -root -tree | grep '墨泉进销存' | awk '{print \$1}' | head -n 1)
    [ -n "\$WIN" ] && break
    sleep 0.5; i=\$((i+1))
done
[ -n "\$WIN" ] || { echo "no window after starting from the menu entry"; exit 1; }
CLASS=\$(xprop -id "\$WIN" WM_CLASS)
PID=\$(xprop -id "\$WIN" _NET_WM_PID | awk '{print \$3}')
kill "\$PID"
echo "\$CLASS" | grep -q '"$(sed -n 's/^StartupWMClass=//p' "$ENTRY")"' || { echo "window class \$CLASS"; exit 1; }
[ -s "$WORK/data/tarikemo.dll" ] || { echo "no database"; exit 1; }
INNER
chmod +x "$WORK/inner.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$WORK/inner.sh"
echo "installed package ok: $DEB"
