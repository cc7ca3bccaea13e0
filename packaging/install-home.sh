#!/usr/bin/env bash
# Lays out a server home folder from a build: the programs in Bin and the
# default configuration in DB. An existing configuration is never replaced.
#   packaging/install-home.sh BUILD_DIR HOME
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR HOME" >&2; exit 2; }
build=$1
home=$2
here=$(cd "$(dirname "$0")" && pwd)

install -d -m 2775 "$home" "$home/Bin" "$home/DB"
install -m 0755 "$build/server/telephony/dk6service" "$home/Bin/dk6service"
for f in DK6.XML DK6.INI FuncXref.xml; do
  [ -e "$home/DB/$f" ] || install -m 0664 "$here/default/DB/$f" "$home/DB/$f"
done
echo "install-home: $home ready"
