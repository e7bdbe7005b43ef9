#!/usr/bin/env bash
# The long fuzzing run: every target of fuzz/ from its seeds alone, one after the other.
#   bench/fuzz.sh [SECONDS_PER_TARGET]   (default 600)
# Builds with scripts/fuzz --build-only, prints every command it runs, then a table:
# executions, executions per second, coverage (libFuzzer's cov and ft at the end), the
# corpus it ended with (inputs and bytes) and the time each target ran. A crash stops the
# script with the target's log; its input is kept in build/fuzz/artifacts/NAME/.
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
seconds="${1:-600}"
case "$seconds" in ''|*[!0-9]*) die "usage: bench/fuzz.sh [SECONDS_PER_TARGET]" ;; esac
dir="${NORVALIN_FUZZ_BUILD_DIR:-$root/build/fuzz}"
run bash "$root/scripts/fuzz" --build-only >&2
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:malloc_context_size=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset LSAN_OPTIONS

stat() { sed -n "s/^stat::$1:[[:space:]]*//p" "$2" | tail -n1; }
rows=()
mapfile -t targets < "$dir/targets.txt"
for t in "${targets[@]}"; do
  [ -n "$t" ] || continue
  corpus="$work/$t" artifacts="$dir/artifacts/$t" log="$work/$t.log"
  rm -rf "$artifacts"; mkdir -p "$corpus" "$artifacts"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts/")
  [ -f "$root/fuzz/dict/$t.dict" ] && args+=(-dict="$root/fuzz/dict/$t.dict")
  load_before="$(load1)"
  started=$(date +%s.%N)
  echo "+ $dir/$t ${args[*]} $corpus $root/fuzz/corpus/$t" >&2
  if ! "$dir/$t" "${args[@]}" "$corpus" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    die "$t found a fault; its input is in $artifacts/"
  fi
  took=$(calc "$(date +%s.%N) - $started" 0)
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n1)"
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<<"$done_line")
  rows+=("| $t | $(stat number_of_executed_units "$log") | $(stat average_exec_per_sec "$log") | $cov | $ft | $corp | $(stat new_units_added "$log") | $(stat peak_rss_mb "$log") | $took | $load_before / $(load1) |")
done

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $("${NORVALIN_FUZZ_CXX:-clang++}" --version | head -n1), ${seconds} s per target"
echo
echo "| target | executions | exec/s | cov | ft | corpus (inputs/bytes) | new inputs | peak RSS MB | time s | load before / after |"
echo "|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
