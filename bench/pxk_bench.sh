#!/usr/bin/env bash
# pxk.exe against the standard tool on the same input, both started as processes, each the
# median of five runs after a warm-up; Wine's start-up (pxk's own start with nothing to do) is
# measured in the same run and taken off pxk's times. Every output is compared with the tool's.
#   bench/pxk_bench.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/wine-env.sh"
bash "$here/../scripts/build.sh" pxk_tool tree_read_bench >/dev/null
pxk="$BUILD_DIR/pxk.exe"
inputs="$BUILD_DIR/bench/pxk"
[ -d "$inputs/tree" ] || python3 "$here/make_pxk_inputs.py" "$inputs"
cd "$inputs"
rm -rf out && mkdir out
wine_ready
build="$TARNWELL_ARCH build"

run_pxk() { "$WINE_LOADER" "$pxk" "$@"; }

# The median wall time in milliseconds of five runs of a command (after a warm-up run), its
# standard output going to a file; that file and the files the command writes itself (after a
# colon: "log:written") are removed before each run.
median_ms() {
  local output=${1%%:*} t0 times=() files
  IFS=: read -ra files <<<"$1"
  [ "$output" != /dev/null ] || files=()
  shift
  rm -f "${files[@]}"
  "$@" >"$output" 2>/dev/null || true
  for _ in 1 2 3 4 5; do
    rm -f "${files[@]}"
    t0=$(date +%s%N)
    "$@" >"$output" 2>/dev/null || true
    times+=($(( ($(date +%s%N) - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk 'NR == 3 { printf "%.1f", $1 / 1000 }'
}

start_ms=$(median_ms out/start.txt run_pxk urlenc a)
echo "pxk against the standard tools (medians of 5 runs; Wine's start-up of $start_ms ms taken off pxk's times)"

# Prints one comparison: what, pxk's time, the tool and its time, the target, whether the outputs agree.
report() {
  # Through the environment: awk would read the backslashes of a -v value as escapes.
  WHAT=$1 TOOL=$3 SAME=$6 awk -v o="$2" -v s="$start_ms" -v r="$4" -v b="$build" -v g="$5" \
    'BEGIN { d = o - s; if (d < 1) d = 1;
             printf "  %-28s %8.1f ms = %5.2f x %-22s %8.1f ms (%s, %s)%s\n",
                    ENVIRON["WHAT"], d, d / r, ENVIRON["TOOL"], r, b, g, ENVIRON["SAME"] }'
}

same() { if "$@" >/dev/null 2>&1; then echo ""; else echo "  OUTPUTS DIFFER"; fi; }
without_cr() { tr -d '\r' <"$1"; }

# base64 both ways.
ours=$(median_ms out/pxk.b64 run_pxk base64 random.bin)
theirs=$(median_ms out/tool.b64 base64 -w 76 random.bin)
report "base64 (50 MB)" "$ours" "base64 -w 76" "$theirs" "target <= 2" "$(same cmp <(without_cr out/pxk.b64) out/tool.b64)"
ours=$(median_ms out/pxk.bin run_pxk base64 -decode random.b64)
theirs=$(median_ms out/tool.bin base64 -d random.b64)
report "base64 -decode (67 MB)" "$ours" "base64 -d" "$theirs" "target <= 2" "$(same cmp out/pxk.bin out/tool.bin)"

# detab and the line-end copies write a file of their own.
ours=$(median_ms out/pxk.log:out/detab.txt run_pxk detab -yes -tab=8 text.txt -tofile 'out\detab.txt')
theirs=$(median_ms out/expand.txt expand -t 8 text.txt)
report "detab -tab=8 (165 MB)" "$ours" "expand -t 8" "$theirs" "target <= 2" "$(same cmp out/detab.txt out/expand.txt)"
ours=$(median_ms out/pxk.log:out/lf.txt run_pxk crlf-to-lf crlf.txt -tofile 'out\lf.txt')
theirs=$(median_ms out/sed-lf.txt sed -e 's/\r$//' crlf.txt)
report "crlf-to-lf (50 MB)" "$ours" "sed s/\\r\$//" "$theirs" "target <= 2" "$(same cmp out/lf.txt out/sed-lf.txt)"
ours=$(median_ms out/pxk.log:out/crlf.txt run_pxk lf-to-crlf 'out\lf.txt' -tofile 'out\crlf.txt')
theirs=$(median_ms out/sed-crlf.txt sed -e 's/$/\r/' out/lf.txt)
report "lf-to-crlf (48 MB)" "$ours" "sed s/\$/\\r/" "$theirs" "target <= 2" "$(same cmp out/crlf.txt out/sed-crlf.txt)"

# hexdump's digits against xxd's, to a file and to the null device.
ours=$(median_ms out/pxk.hex run_pxk hexdump -mode=1 -width=30 random.bin)
theirs=$(median_ms out/xxd.hex xxd -p -c 30 random.bin)
report "hexdump -mode=1 (50 MB)" "$ours" "xxd -p -c 30" "$theirs" "target <= 2" \
  "$(same cmp <(tail -n +2 out/pxk.hex | tr -d '\r' | tr 'A-F' 'a-f') out/xxd.hex)"
if timeout 120 "$WINE_LOADER" "$pxk" hexdump -mode=1 -width=30 random.bin >/dev/null 2>&1; then
  null=$(median_ms /dev/null run_pxk hexdump -mode=1 -width=30 random.bin)
  awk -v n="$null" -v f="$ours" -v s="$start_ms" -v b="$build" \
    'BEGIN { printf "  %-28s %8.1f ms = %5.2f x the same run to a file (%s, target 1)\n",
                    "hexdump to the null device", n - s, (n - s) / (f - s), b }'
else
  echo "  hexdump to the null device: did not end within 120 s ($build, target: as fast as to a file)"
fi

# Digests of one large file and of a tree of small files, the check of the tree's list, and
# the count of lines holding a word in each file of the tree.
ours=$(median_ms out/pxk-big.md5 run_pxk md5gento - big.bin)
theirs=$(median_ms out/tool-big.md5 md5sum big.bin)
report "md5gento (1 GB file)" "$ours" "md5sum" "$theirs" "target <= 2" "$(same cmp <(cut -c1-32 out/pxk-big.md5) <(cut -c1-32 out/tool-big.md5))"
find tree -type f | sort >out/tree-files.txt
ours=$(median_ms out/pxk-tree.md5 run_pxk md5gento - tree)
theirs=$(median_ms out/tool-tree.md5 xargs -a out/tree-files.txt md5sum)
report "md5gento (10,000 files)" "$ours" "md5sum" "$theirs" "target <= 3" \
  "$(same cmp <(without_cr out/pxk-tree.md5 | sort) <(sed -e 's/  / */' -e 's|/|\\|g' out/tool-tree.md5 | sort))"
floor=$(median_ms out/floor.txt "$WINE_LOADER" "$BUILD_DIR/bench/tree_read_bench.exe" tree)
report "open, read, close (10,000)" "$floor" "md5sum" "$theirs" "Wine's floor for the tree" \
  "  (a program that only opens, reads and closes each file)"
ours=$(median_ms out/pxk-check.txt run_pxk md5check out/pxk-tree.md5)
theirs=$(median_ms out/tool-check.txt md5sum -c out/tool-tree.md5)
report "md5check (10,000 files)" "$ours" "md5sum -c" "$theirs" "target <= 3" \
  "$(same grep -q "OK. 10000 files checked" out/pxk-check.txt)"
ours=$(median_ms out/pxk-grep.txt run_pxk grep include -count tree)
theirs=$(median_ms out/tool-grep.txt grep -c -r -i include tree)
report "grep -count (10,000 files)" "$ours" "grep -c -r -i" "$theirs" "target <= 3" \
  "$(same cmp <(without_cr out/pxk-grep.txt | awk -F' : ' '{ printf "%s:%d\n", $2, $1 }' | tr '\\' '/' | sort) \
              <(awk -F: '$2 > 0' out/tool-grep.txt | sort))"
