#!/bin/sh
# The demo of `make run`: drives C: and D: under BUILD/demo, laid out when
# missing, and Tamlin started on them with ACAD and EP of the build.
#
#   sh tools/demo.sh run BUILD          lay out BUILD/demo if needed, then run Tamlin
#   sh tools/demo.sh layout DIR BIN     only lay out the drives in DIR, with the
#                                       drawings BIN/sampledxf makes
#
# C:\TAMLIN, the program's directory, holds two saved configurations, WIDE
# (14-inch paper, window) and NARROW (8.5-inch paper, extents). D: holds
# drawings in several directories, one in its root, and a directory without
# drawings: DXF drawings the build makes, named .DWG as Tamlin looks for them,
# and one real DWG (D:\PARTS\OLD\HINGE.DWG, tests/fixtures/triangle-2018.dwg).
# LPT1 is a page printer: each plot with its stamp becomes a PDF page in
# DIR/PRINTED.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)

# Writes a file of DOS text lines (CR LF) when it is missing, each line the
# format (a printf format) applied to one of the texts.
dos_file() {
  format=$1
  file=$2
  shift 2
  [ -e "$file" ] && return 0
  mkdir -p "$(dirname "$file")"
  : >"$file"
  for text in "$@"; do printf "$format\r\n" "$text" >>"$file"; done
}

# A configuration file: its 15 values, each in double quotes.
configuration() {
  dos_file '"%s"' "$@"
}

# A demo drawing when it is missing: drawing FILE KIND [ARGS] makes it with
# sampledxf KIND FILE [ARGS].
drawing() {
  file=$1
  kind=$2
  shift 2
  [ -e "$file" ] && return 0
  mkdir -p "$(dirname "$file")"
  "$bin/sampledxf" "$kind" "$file.new" "$@"
  mv "$file.new" "$file"
}

layout() {
  demo=$1
  bin=$2
  mkdir -p "$demo/C/TAMLIN" "$demo/D/NOTES"
  configuration "$demo/C/TAMLIN/WIDE.cfg" 13.59 "-w " 90.00 180.00 "-d2 " 0.375 21.625 1 W "" \
    "" "14  in. wide" "90  * 180" "Window - 0.375 / 21.625" Imperial
  configuration "$demo/C/TAMLIN/NARROW.cfg" 7.99 " " 180.00 180.00 "-d4 " 0.375 10.625 1 E "" \
    "" "8.5 in. wide" "180 * 180" "Extents - Fit to paper Width" Imperial
  drawing "$demo/D/PLANS/FLOOR1.DWG" plan "FLOOR 1 - PLAN" 4
  drawing "$demo/D/PLANS/FLOOR2.DWG" plan "FLOOR 2 - PLAN" 3
  drawing "$demo/D/PLANS/ROOF.DWG" plan "ROOF - PLAN" 2
  drawing "$demo/D/SITE.DWG" plan "SITE PLAN" 6
  drawing "$demo/D/PARTS/BRACKET.DWG" test
  if [ ! -e "$demo/D/PARTS/OLD/HINGE.DWG" ]; then
    mkdir -p "$demo/D/PARTS/OLD"
    cp "$source_dir/tests/fixtures/triangle-2018.dwg" "$demo/D/PARTS/OLD/HINGE.DWG"
    chmod u+w "$demo/D/PARTS/OLD/HINGE.DWG"
  fi
  dos_file %s "$demo/D/NOTES/README.TXT" "This directory holds no drawings."
}

case "${1:-}" in
  layout)
    layout "$2" "$(cd "$3" && pwd)"
    ;;
  run)
    build=$(cd "$2" && pwd)
    demo=$build/demo
    layout "$demo" "$build/bin"
    # Only the demo's drives: none of the caller's own drive settings.
    for letter in A B E F G H I J K L M N O P Q R S T U V W X Y Z; do unset "TAMLIN_DRIVE_$letter"; done
    export TAMLIN_DRIVE_C="$demo/C" TAMLIN_DRIVE_D="$demo/D" TAMLIN_PROGRAM_DIR='C:\TAMLIN'
    export TAMLIN_LPT1="pdf:$demo/PRINTED" TAMLIN_PATH="$build/bin"
    cd "$demo/D"
    status=0
    "$build/bin/tamlin" || status=$?
    # One thing a line, so that none wraps on the 80 columns Tamlin needs.
    printf 'The demo drives:\n  C: is %s\n  D: is %s\n  LPT1 (the printer) makes a PDF page of each plot\n    and its stamp in %s\n' \
      "$demo/C" "$demo/D" "$demo/PRINTED"
    exit "$status"
    ;;
  *)
    echo "usage: sh tools/demo.sh run BUILD | layout DIR BIN" >&2
    exit 2
    ;;
esac
