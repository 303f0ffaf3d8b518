#!/usr/bin/env bash
# Builds the Debian packages from a built tree, unpacks the server package into a throw-away root
# and checks its systemd unit and the app's desktop entry there.
# Usage: check-packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No stripping: the check is about the packages' contents and metadata, and stripping is slow.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -D CPACK_STRIP_FILES=OFF >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
server=$(ls "$work"/out/quorrel-server_*.deb)
app=$(ls "$work"/out/quorrel_*.deb)

fail() { echo "check-packages: $*" >&2; exit 1; }

# Metadata: names and what they need.
[ "$(dpkg-deb -f "$server" Package)" = quorrel-server ] || fail "server package name"
[ "$(dpkg-deb -f "$app" Package)" = quorrel ] || fail "app package name"
dpkg-deb -f "$server" Depends | grep adduser >/dev/null || fail "server package does not depend on adduser"
dpkg-deb -f "$server" Depends | grep libsqlite3 >/dev/null || fail "server package misses its shared libraries"
dpkg-deb -f "$app" Depends | grep libqt6quick6 >/dev/null || fail "app package misses Qt Quick"
dpkg-deb -f "$app" Depends | grep qml6-module-qtquick-layouts >/dev/null || fail "app package misses its QML modules"
dpkg-deb -c "$server" | grep './etc/quorrel-server/config.toml' >/dev/null || fail "no default configuration"
dpkg-deb -I "$server" conffiles | grep /etc/quorrel-server/config.toml >/dev/null || fail "configuration is not a conffile"

root="$work/root"
dpkg -x "$server" "$root"
dpkg -x "$app" "$root"
unit="$root/lib/systemd/system/quorrel-server.service"
for f in usr/bin/quorrel-server usr/bin/quorrelctl usr/bin/quorrel-reminders lib/systemd/system/quorrel-reminders.timer etc/quorrel-server/config.toml usr/bin/quorrel \
         usr/share/applications/quorrel.desktop usr/share/icons/hicolor/48x48/apps/quorrel.png \
         usr/share/icons/hicolor/scalable/apps/quorrel.svg usr/share/quorrel-server/quorrel.rules.json; do
  [ -e "$root/$f" ] || fail "missing /$f"
done

# The unit: hardened, its own user, its data and configuration where an operator expects them.
grep -qxF 'rules = "/usr/share/quorrel-server/quorrel.rules.json"' "$root/etc/quorrel-server/config.toml" \
  || fail "the configuration does not name the shipped rules"
for line in 'User=quorrel-server' 'StateDirectory=quorrel-server' 'ProtectSystem=strict' 'NoNewPrivileges=yes' \
            'MemoryMax=2G' 'TasksMax=256' \
            'ExecStart=/usr/bin/quorrel-server --config /etc/quorrel-server/config.toml --data /var/lib/quorrel-server'; do
  grep -qxF "$line" "$unit" || fail "unit lacks $line"
done
# The reminders: a daily, catching-up timer running the tool as the server's user on its data folder.
reminders="$root/lib/systemd/system/quorrel-reminders.service"
for line in 'User=quorrel-server' 'Type=oneshot' 'ProtectSystem=strict' \
            'ExecStart=/usr/bin/quorrel-reminders --config /etc/quorrel-server/config.toml --data /var/lib/quorrel-server'; do
  grep -qxF "$line" "$reminders" || fail "reminders unit lacks $line"
done
for line in 'OnCalendar=*-*-* 09:00:00' 'Persistent=true' 'WantedBy=timers.target'; do
  grep -qxF "$line" "$root/lib/systemd/system/quorrel-reminders.timer" || fail "reminders timer lacks $line"
done
dpkg-deb -I "$server" postinst | grep -q 'enable quorrel-reminders.timer' || fail "the reminders timer is not enabled"
# verify checks the unit's syntax, its dependencies and that its ExecStart binary exists in the root;
# the root gets the system's own units (the targets the unit is ordered against) beside it.
mkdir -p "$root/lib/systemd/system"
cp -an /lib/systemd/system/. "$root/lib/systemd/system/"
SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --root="$root" /lib/systemd/system/quorrel-server.service \
  /lib/systemd/system/quorrel-reminders.service /lib/systemd/system/quorrel-reminders.timer \
  >"$work/verify.log" 2>&1 || { cat "$work/verify.log"; fail "systemd-analyze verify"; }
if grep -v -e 'Failed to connect' -e 'bus' "$work/verify.log" | grep -qi -e 'quorrel-server.service' -e 'quorrel-reminders'; then
  cat "$work/verify.log"; fail "systemd-analyze verify reported problems"
fi

# Its exposure stays at 1.4 or under (the threshold is in tenths).
systemd-analyze security --offline=true --threshold=14 "$unit" >"$work/security.log" 2>&1 \
  || { tail -3 "$work/security.log"; fail "systemd-analyze security: exposure above 1.4"; }

desktop-file-validate "$root/usr/share/applications/quorrel.desktop" || fail "desktop-file-validate"
echo "check-packages: $(basename "$server") and $(basename "$app") are sound"
