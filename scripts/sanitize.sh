#!/usr/bin/env bash
# Builds everything again with clang under AddressSanitizer and UBSan, runs the whole test
# suite in that build, then fuzzes the picture decoding for a bounded time.
# Usage: scripts/sanitize.sh [BUILD_DIR] (default build/san); FUZZ_SECONDS overrides the 120 s.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/san}
fuzz_seconds=${FUZZ_SECONDS:-120}

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DTELVANOR_FUZZ=ON >/dev/null
cmake --build "$dir" --parallel "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=1}
# Leaks inside the system's libraries are theirs: D-Bus, which Qt opens on X11, keeps a buffer
# it never frees.
cat >"$dir/lsan.supp" <<'EOF'
leak:libdbus-1.so
EOF
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(realpath "$dir/lsan.supp"):print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$dir" && ctest --output-on-failure --parallel "$(nproc)")

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# Reference pictures (PNG) and the scripts that made the fixtures are no input worth mutating.
find tests/fixtures -type f -size -64k ! -name '*.png' ! -name '*.sh' -exec cp --backup=numbered -t "$corpus" {} +
# A crash leaves its input here, to replay with: $dir/tests/fuzz/fuzz_decodepicture FILE
artifacts="$dir/fuzz-artifacts"
mkdir -p "$artifacts"
# Pictures up to 1 GiB decoded are legitimate, so the memory limit sits above that.
# The decoders' own complaints about broken input fill thousands of lines: they go to a log,
# and only its end is shown, which holds the fuzzer's verdict and any sanitizer report.
log="$dir/fuzz.log"
echo "Fuzzing the picture decoding for $fuzz_seconds s (log: $log)"
status=0
QT_QPA_PLATFORM=offscreen "$dir/tests/fuzz/fuzz_decodepicture" \
    -max_total_time="$fuzz_seconds" -rss_limit_mb=4096 -timeout=60 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    grep -v 'libpng error' "$log" | tail -n 80
    echo "The fuzzer failed (status $status); the input that did it is in $artifacts/"
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
