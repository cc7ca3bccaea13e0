#!/usr/bin/env bash
# Sets up a Debian 12 machine for the dictation system and runs the server:
# installs every package the build needs (only those missing), builds into
# build/, lays out the home folder (DK6_HOME, default /opt/dk6) and starts the
# server: as the systemd service dk6server when systemd runs, else in the
# foreground (Ctrl-C stops it).
#   ./setup.sh             install, build, lay out the home folder, run
#   ./setup.sh --no-start  the same without starting the server
#   ./setup.sh --deps-only install packages only (CI builds once, in test.sh)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev
  libspandsp-dev libsndfile1-dev libspeexdsp-dev
  libre-dev librem-dev sip-tester baresip-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

[ "${1:-}" = "--deps-only" ] && exit 0

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
echo "setup: built into build/"

HOME_DIR=$(realpath -m "${DK6_HOME:-/opt/dk6}")
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO packaging/install-home.sh build "$HOME_DIR"

if [ -d /run/systemd/system ]; then
  # The service runs as its own user; the group lets consoles share the tree.
  id dk6 >/dev/null 2>&1 || $SUDO useradd --system --home-dir "$HOME_DIR" --shell /usr/sbin/nologin dk6
  $SUDO chown -R dk6:dk6 "$HOME_DIR"
  sed "s#/opt/dk6#$HOME_DIR#g" packaging/dk6server.service | $SUDO tee /etc/systemd/system/dk6server.service >/dev/null
  $SUDO systemctl daemon-reload
  [ "${1:-}" = "--no-start" ] && exit 0
  $SUDO systemctl start dk6server
  systemctl --no-pager status dk6server || true
  echo "setup: dk6server started; logs in $HOME_DIR/Logs"
else
  [ "${1:-}" = "--no-start" ] && exit 0
  echo "setup: starting the server in the foreground (Ctrl-C stops it); logs in $HOME_DIR/Logs"
  exec $SUDO "$HOME_DIR/Bin/dk6service" --home "$HOME_DIR"
fi
