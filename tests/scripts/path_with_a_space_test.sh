#!/usr/bin/env bash
# A few of the suite's cases from a copy of the tree whose path has a space, built and run by the presets as a
# developer runs them: a frames-tool case (its commands go through a shell), a screen case and CMake's wrapped message
# (paths in expected text), and the frames-tool case again sanitized (the suppressions' path in LSAN_OPTIONS).
# Usage: path_with_a_space_test.sh SOURCE_DIR [JOBS]
set -uo pipefail
source=$1
jobs=${2:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/a b/zu5"
mkdir -p "$tree"

# The working tree as it is, changes included, without its builds.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree" || exit 1
else
  tar -C "$source" --exclude='./build*' -cf - . | tar -xf - -C "$tree" || exit 1
fi
cd "$tree" || exit 1

step() {
  echo "--- $*"
  "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log"; echo "FAIL: $*"; exit 1; }
}
# The builds on the processors' spare time only, so that the tests beside this one keep theirs.
build() {
  step chrt --idle 0 cmake --build "$@"
}

cases='^(FramesTool\.WritesTheAskedFramesAsPalettizedPngs|compat_embedding_refuses_a_non_bitmap|Environments/WithoutADisplay\.TheMessageGoesToStandardErrorAndTheExitCodeIsZero/NoServerAtDisplay)( |$)'
step cmake --preset linux -DZU5_BENCH=OFF
build --preset linux -j"$jobs" --target zu5 frames_tool_test screen_tests
step ctest --preset linux -R "$cases" --no-tests=error
listed=$(ctest --preset linux -N -R "$cases" | grep -c "Test *#")
[ "$listed" = 3 ] || { echo "FAIL: $listed of the three cases are listed"; exit 1; }

step cmake --preset sanitize -DZU5_BENCH=OFF
build --preset sanitize -j"$jobs" --target frames_tool_test
step ctest --preset sanitize -R '^FramesTool\.WritesTheAskedFramesAsPalettizedPngs$' --no-tests=error
echo "ok: the cases pass from $tree"
