#!/bin/sh
# Makes sure the Debian packages the build and the tests need are installed;
# "packages.sh bench" adds what the benchmarks compare against (bfs, and
# CUPS's own 24-pin printing: its driver compiler and Ghostscript), and
# "packages.sh fuzz" clang and its libFuzzer for `make fuzz`. Printing needs
# Poppler (EP reads the plots), cairo and libcups (the page printer), a
# monospaced font for the page printer's text, and for the tests a private
# CUPS server with its filters and Poppler's tools.
# As root it installs what is missing; otherwise it names the missing ones and
# prints the line that installs them, and fails.
set -eu
need="g++ cmake make pkg-config libgtest-dev libgmock-dev libncurses-dev libvterm-dev tmux"
need="$need libpoppler-cpp-dev libcairo2-dev libcups2-dev fonts-dejavu-core cups cups-client cups-filters poppler-utils"
if [ "${1:-}" = bench ]; then need="$need bfs cups-ppdc ghostscript"; fi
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
