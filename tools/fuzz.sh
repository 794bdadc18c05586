#!/bin/sh
# Runs every fuzz target of a fuzz build for a set time each: sh tools/fuzz.sh BUILD SECONDS.
# Each starts from its seed corpus in fuzz/corpus/NAME (left as it is) and keeps what
# it learns in BUILD/corpus/NAME; an input that breaks a property or trips a sanitizer is
# written to BUILD/findings/. Fails when any target found something.
set -u
build=$1
seconds=$2
found=""
for target in "$build"/bin/*_fuzz; do
  name=$(basename "$target" _fuzz)
  mkdir -p "$build/corpus/$name" "$build/findings"
  echo "== $name: $seconds s"
  # -timeout: an input that takes this long counts as a hang.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" "$build/corpus/$name" "fuzz/corpus/$name" \
      >"$build/$name.log" 2>&1; then
    found="$found $name"
    tail -n 40 "$build/$name.log"
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$name.log" | tail -n 2
done
if [ -n "$found" ]; then
  echo "findings in:$found (inputs in $build/findings/)" >&2
  exit 1
fi
echo "no findings"
