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
wanted=$(echo $need)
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
# The packages whose version is older than the one packages.txt asks for
# (">=VERSION"); Node.js from elsewhere is asked itself.
too_old() {
  awk '!/^#/ && $NF ~ /^>=/ { print $1, substr($NF, 3) }' "$list" | while read -r p least; do
    case " $wanted " in *" $p "*) ;; *) continue ;; esac
    version=""
    if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then
      version=$(node -p process.versions.node 2>/dev/null || echo 0)
    elif dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed'; then
      version=$(dpkg-query -W -f='${Version}' "$p")
    fi
    if [ -n "$version" ] && dpkg --compare-versions "$version" lt "$least"; then
      echo "$p $version is older than $least, which the programs need" >&2
      echo "$p"
    fi
  done
}
old=$(too_old)
if [ -z "$missing" ] && [ -z "$old" ]; then exit 0; fi
if [ "$(id -u)" = 0 ]; then
  echo "installing:$missing $old"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing $old
  if [ -n "$(too_old 2>/dev/null)" ]; then
    too_old >/dev/null
    echo "no newer version could be installed: README's Dependencies say where one comes from" >&2
    exit 1
  fi
else
  [ -n "$old" ] && missing="$missing $old"
  echo "missing packages:$missing" >&2
  echo "install them with:  sudo apt-get install -y$missing" >&2
  exit 1
fi
