#!/bin/sh
# Installs a build under PREFIX (and $DESTDIR, as GNU programs do) and adds
# what it put in place to RECORD, for tools/uninstall.cmake: each file
# installed, DESTDIR included, and, as lines ending in "/", the programs' own
# data and documentation directories and each directory the install made (so
# that uninstalling leaves a DESTDIR tree as empty as it was). `make install`
# runs it.
#
#   DESTDIR=... sh tools/install.sh BUILD PREFIX RECORD
set -eu
build=$1
prefix=$2
record=$3
destdir=${DESTDIR:-}
# The directories the install will make: those of BUILD/install_directories.txt
# and the ones above them that are not there yet.
made=""
while read -r relative; do
  dir="$destdir$prefix/$relative"
  while [ ! -e "$dir" ]; do
    made="$made$dir/
"
    dir=$(dirname "$dir")
  done
done <"$build/install_directories.txt"
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix"
# CMake's manifest names the files without DESTDIR.
awk -v destdir="$destdir" '{ print destdir $0 }' "$build/install_manifest.txt" >>"$record"
printf '%s%s/share/tamlin/\n%s%s/share/doc/tamlin/\n%s' "$destdir" "$prefix" "$destdir" "$prefix" "$made" >>"$record"
