#!/usr/bin/env bash
# Builds the Debian packages from the build folder $1, checks them with lintian
# (errors fail), unpacks them into a fresh root and checks the installed tree, then
# starts the unpacked server from the command line of its unit file as an
# unprivileged user and says hello to it over TCP.
set -euo pipefail
build=$(cd "$1" && pwd)
say_hello=$(cd "$(dirname "$0")/../../packaging" && pwd)/say-hello
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill "$server_pid"; wait "$server_pid" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/pkg/pellomar-*.deb)
[ ${#debs[@]} -eq 3 ] || fail "three packages expected: ${debs[*]}"
for name in pellomar-server pellomar-client pellomar-common; do
  ls "$work"/pkg/${name}_*.deb >/dev/null || fail "$name missing"
done

echo "== control fields"
server_deb=$(ls "$work"/pkg/pellomar-server_*.deb)
client_deb=$(ls "$work"/pkg/pellomar-client_*.deb)
common_deb=$(ls "$work"/pkg/pellomar-common_*.deb)
for dep in libfbclient2 firebird3.0-server-core libqt6core6 pellomar-common adduser; do
  dpkg-deb -f "$server_deb" Depends | grep -q "$dep" || fail "pellomar-server does not depend on $dep"
done
for dep in libfbclient2 firebird3.0-server-core libqt6widgets6 qt6-qpa-plugins fonts-wqy-microhei qt6-translations-l10n; do
  dpkg-deb -f "$client_deb" Depends | grep -q "$dep" || fail "pellomar-client does not depend on $dep"
done
[ "$(dpkg-deb -f "$common_deb" Architecture)" = all ] || fail "pellomar-common is not Architecture: all"

echo "== lintian"
lintian --fail-on error "${debs[@]}" || fail "lintian reports errors"

echo "== installed tree"
root="$work/root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
for f in usr/bin/pellomar-server usr/bin/pellomar-client \
         usr/share/pellomar/db/registry.sql usr/share/pellomar/db/account-set.sql usr/share/pellomar/db/template-cache.sql \
         lib/systemd/system/pellomar-server.service \
         usr/share/applications/pellomar-server.desktop usr/share/applications/pellomar-client.desktop \
         usr/share/icons/hicolor/scalable/apps/pellomar-client.svg usr/share/icons/hicolor/48x48/apps/pellomar-client.png \
         usr/share/icons/hicolor/scalable/apps/pellomar-server.svg usr/share/icons/hicolor/256x256/apps/pellomar-server.png \
         usr/share/man/man1/pellomar-server.1.gz usr/share/man/man1/pellomar-client.1.gz \
         usr/share/doc/pellomar-server/copyright usr/share/doc/pellomar-client/copyright usr/share/doc/pellomar-common/copyright; do
  [ -e "$root/$f" ] || fail "$f is not installed"
done
[ -x "$root/usr/bin/pellomar-server" ] || fail "pellomar-server is not executable"
file "$root/usr/bin/pellomar-server" | grep -q stripped || fail "pellomar-server is not stripped"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entries"
grep -q '^Name\[zh_CN\]=' "$root/usr/share/applications/pellomar-client.desktop" || fail "no Chinese name"
"$root/usr/bin/pellomar-client" --version | grep -q '^pellomar-client ' || fail "installed client --version"

echo "== service"
unit="$root/lib/systemd/system/pellomar-server.service"
for key in User=pellomar-server NoNewPrivileges=yes ProtectSystem=strict PrivateTmp=yes \
           ReadWritePaths=/var/lib/pellomar-server Restart=on-failure; do
  grep -qx "$key" "$unit" || fail "unit lacks $key"
done
if command -v systemd-analyze >/dev/null; then
  # Unknown or misspelt settings show up here; the program itself is not on this machine's path.
  problems=$(systemd-analyze verify "$unit" 2>&1 | grep -v 'pellomar-server is not executable\|man pellomar-server(1)' || true)
  [ -z "$problems" ] || fail "unit file: $problems"
fi
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$exec_start" ] || fail "unit has no ExecStart"
read -r -a command <<<"$exec_start"
# The unit's own command line, with the paths moved into the unpacked root.
for i in "${!command[@]}"; do
  case "${command[$i]}" in
    /usr/*|/var/*) command[$i]="$root${command[$i]}" ;;
  esac
done
service_root="$root/var/lib/pellomar-server"
[ "${command[*]}" = "$root/usr/bin/pellomar-server --headless --root $service_root" ] || fail "unexpected ExecStart: $exec_start"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$service_root/set"
printf '[FrmZck_qelvanu_201106151522]\r\nDataPort=%s\r\n' "$port" >"$service_root/set/Set.Ini"
runner=()
if [ "$(id -u)" -eq 0 ]; then
  # As the postinst leaves it: the root folder belongs to the unprivileged service user alone.
  uid=$(id -u nobody); gid=$(id -g nobody)
  chown -R "$uid:$gid" "$service_root"
  chmod 0750 "$service_root"
  chmod o+x "$work" "$root" "$root/var" "$root/var/lib"
  runner=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --no-new-privs)
fi
(cd / && exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "${runner[@]}" "${command[@]}" >"$work/server.out" 2>"$work/server.err") &
server_pid=$!
for _ in $(seq 1 300); do
  grep -q "^listening on port $port$" "$work/server.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.err"; fail "server ended"; }
  sleep 0.2
done
grep -q "^listening on port $port$" "$work/server.out" || { cat "$work/server.err"; fail "server did not listen"; }

"$say_hello" "$port" || fail "no hello"
kill -TERM "$server_pid"
wait "$server_pid" || fail "server did not stop cleanly"
server_pid=""
grep -q stopped "$work/server.err" || fail "no clean stop"
[ -f "$service_root/data/main.mdb" ] || fail "the registry was not created under the service root"
if [ "$(id -u)" -eq 0 ]; then
  owner=$(stat -c %u "$service_root/data/main.mdb")
  [ "$owner" = "$(id -u nobody)" ] || fail "main.mdb belongs to uid $owner"
fi
echo "package check passed"
