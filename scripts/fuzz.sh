#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each of them for the given number of seconds, starting
# from its seed corpus (fuzz/corpus/<name>) and its kept findings (fuzz/regresiones/<name>).
# Usage: scripts/fuzz.sh [seconds per fuzzer] [name...]   (default: 30 seconds; ini lista real hora sesion)
# A crash, a sanitizer's report, a failed property or a timeout is a finding: its input is saved
# as build-fuzz/hallazgos/<name>/crash-* (or timeout-*), the run goes on with the other fuzzers,
# and the script exits 1. Replay one with: build-fuzz/fuzz/fuzz_<name> <file>. Once it is fixed,
# keep the input under fuzz/regresiones/<name>/, where the tests run it through the same checks.
set -euo pipefail
cd "$(dirname "$0")/.."

segundos="${1:-30}"
[[ "$segundos" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: the seconds must be a whole number" >&2; exit 2; }
shift || true
nombres=("$@")
[[ ${#nombres[@]} -gt 0 ]] || nombres=(ini lista real hora sesion)
build="${VELORA_FUZZ_BUILD:-build-fuzz}"

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELORA_FUZZ=ON -DVELORA_BUILD_TESTS=OFF -DVELORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

# The INI fuzzer writes a real settings file: on tmpfs where there is one, in a folder of ours.
base=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && base=/dev/shm
temporal=$(mktemp -d "$base/velora-fuzz.XXXXXX")
trap 'rm -rf "$temporal"' EXIT

pasados=0
fallidos=0
for nombre in "${nombres[@]}"; do
  programa="$build/fuzz/fuzz_$nombre"
  [[ -x "$programa" ]] || { echo "fuzz.sh: no fuzzer named '$nombre'" >&2; exit 2; }
  corpus="$build/corpus/$nombre"        # grows from run to run; the seeds stay as they are
  hallazgos="$build/hallazgos/$nombre"
  registro="$build/fuzz-$nombre.log"
  mkdir -p "$corpus" "$hallazgos"
  entradas=("$corpus" "fuzz/corpus/$nombre")
  [[ -d "fuzz/regresiones/$nombre" ]] && entradas+=("fuzz/regresiones/$nombre")

  estado=0
  TMPDIR="$temporal" "$programa" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$hallazgos/" "${entradas[@]}" >"$registro" 2>&1 || estado=$?
  ejecuciones=$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro" | tail -n 1)
  tamano=$(ls "$corpus" | wc -l)
  if [[ $estado -eq 0 ]]; then
    pasados=$((pasados + 1))
    echo "fuzz_$nombre: ${ejecuciones:-0} executions in ${segundos} s, corpus of $tamano inputs, no finding"
  else
    fallidos=$((fallidos + 1))
    echo "fuzz_$nombre: FINDING after ${ejecuciones:-?} executions (exit $estado); input in $hallazgos/, log in $registro"
    grep -a -m 8 -E 'PROPERTY VIOLATED|ERROR: |runtime error|SUMMARY|Test unit written' "$registro" | sed 's/^/  /' || true
  fi
done

echo "fuzz: $pasados passed, $fallidos failed"
[[ $fallidos -eq 0 ]]
