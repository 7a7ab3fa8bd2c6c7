#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang in build-fuzz and runs each for a while (60 s unless
# FUZZ_SECONDS says otherwise), starting from the test data and a few generated seeds.
# Fails when any harness finds a crash; what it found is kept in build-fuzz/fuzz-artifacts/.
# ZEM_WERROR=ON makes compiler warnings errors, as in CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
build=${FUZZ_BUILD_DIR:-$src/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
harnesses=(fuzz_jet fuzz_scenefile fuzz_picture fuzz_datetime fuzz_textfields)

bash scripts/setup-deps.sh
cmake -S . -B "$build" -DZEM_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_WERROR="${ZEM_WERROR:-OFF}"
# Only the harnesses and the corpus writer: the programs and tests are not needed here.
cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]}" make_jet_corpus

seeds=$build/fuzz-seeds
work=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
rm -rf "$seeds" "$artifacts"
mkdir -p "$seeds"/{jet,scenefile,picture,datetime,textfields} "$artifacts"

"$build/bin/make_jet_corpus" "$seeds/jet"
cp tests/data/jet/*.mdb "$seeds/jet/"
cp tests/data/badscenes/* "$seeds/scenefile/"
cp tests/data/badscenes/*.jpg tests/data/badscenes/*.png "$seeds/picture/"
for kind in png bmp gif jpg ico; do
    convert -size 7x5 gradient:red-blue "$seeds/picture/seed.$kind"
done
i=0
for pattern in "" "dd/mm/yyyy hh:mm AM/PM" "dddd, mmmm d, yyyy" "ttttt" "ddddd" "c" "h:n:s am/pm" \
    "w ww q y" "\"quoted\" text" "hh:mm:ss A/P" "mmm yy" "dddddd" "AMPM" "\\d\\m"; do
    printf '\0\0\0\0\x50\xd5\x6f\x35%s' "$pattern" > "$seeds/datetime/$i"
    i=$((i + 1))
done
i=0
for text in "Arial|True|False|12|False|False" "DejaVu Sans|false|1|8,25|0|TRUE" " a | True | False | 9.5 | False | False " \
    "a|b" "Arial|True|False|x|False|False" "255" "-2147483643" "16777215" "  42  " "2147483648" "0x10"; do
    printf '%s' "$text" > "$seeds/textfields/$i"
    i=$((i + 1))
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
failed=()
for harness in "${harnesses[@]}"; do
    name=${harness#fuzz_}
    mkdir -p "$work/$name"
    echo "== $harness for $seconds s"
    if ! "$build/bin/$harness" "$work/$name" "$seeds/$name" -max_total_time="$seconds" -timeout=25 \
        -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" >"$build/$harness.log" 2>&1; then
        tail -n 60 "$build/$harness.log"
        failed+=("$harness")
    else
        tail -n 12 "$build/$harness.log"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found problems in: ${failed[*]} (inputs in $artifacts)" >&2
    exit 1
fi
echo "Fuzzing found nothing."
