#!/bin/sh
# Makes sure the Debian packages the build, ACAD and the tests need are
# installed (LibreCAD draws the plots, Node.js and npm run and install the DWG
# reader, Poppler's tools let the tests look at the plots);
# "packages.sh bench" adds what the benchmarks compare against (bfs), and
# "packages.sh fuzz" clang and its libFuzzer for `make fuzz`.
# As root it installs what is missing; otherwise it names the missing ones and
# prints the line that installs them, and fails.
set -eu
need="g++ cmake make pkg-config libgtest-dev libgmock-dev libncurses-dev libvterm-dev tmux librecad poppler-utils"
# A Node.js from elsewhere (with its own npm) does as well as Debian's.
command -v node >/dev/null 2>&1 || need="$need nodejs"
command -v npm >/dev/null 2>&1 || need="$need npm"
if [ "${1:-}" = bench ]; then need="$need bfs"; fi
if [ "${1:-}" = fuzz ]; then need="$need clang libclang-rt-dev"; fi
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
