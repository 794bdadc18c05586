#!/bin/sh
# Makes sure the Debian packages that a make target needs are installed, as
# tools/packages.txt lists them:
#
#   packages.sh build    to build the programs
#   packages.sh run      and to run them (make, make run, make install)
#   packages.sh check    and the tests (make check; the default)
#   packages.sh bench    the programs and the benchmarks (make bench)
#   packages.sh fuzz     the programs and the fuzz targets (make fuzz)
#   packages.sh deb      and to make the Debian package (make deb)
#
# As root it installs what is missing; otherwise it names the missing ones and
# prints the line that installs them, and fails.
set -eu
mode=${1:-check}
case "$mode" in
  build) uses="build" ;;
  run) uses="build run" ;;
  check) uses="build run check" ;;
  bench) uses="build run bench" ;;
  fuzz) uses="build run fuzz" ;;
  deb) uses="build run deb" ;;
  *) echo "usage: sh tools/packages.sh [build|run|check|bench|fuzz|deb]" >&2; exit 2 ;;
esac
list="$(dirname "$0")/packages.txt"
need=""
for use in $uses; do
  need="$need $(awk -v use="$use" '!/^#/ { for (i = 2; i <= NF; i++) if ($i == use) print $1 }' "$list")"
done
# A Node.js from elsewhere (NodeSource's, with its own npm) does as well as
# Debian's, and Debian's npm would not go with it.
kept=""
for p in $need; do
  case "$p" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  kept="$kept $p"
done
need=$kept
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing
else
  echo "missing packages:$missing" >&2
  echo "install them with:  sudo apt-get install -y$missing" >&2
  exit 1
fi
