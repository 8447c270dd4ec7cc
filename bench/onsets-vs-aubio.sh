#!/usr/bin/env bash
# Compares our onset detector with aubio's onset methods on the same generated drum loops,
# played and recorded (level, noise floor, DC offset), precision / recall / F1 at ±30 ms and
# kicks found. Needs the Debian package aubio-tools (for this comparison only) and a built
# bench_onsets.
#   bash bench/onsets-vs-aubio.sh [build folder]
set -euo pipefail

BUILD="${1:-build}"
if ! command -v aubioonset >/dev/null; then
  echo "aubioonset not found: apt-get install aubio-tools" >&2
  exit 1
fi
SETS="$(mktemp -d)"
trap 'rm -rf "$SETS"' EXIT

score() { # set folder, method; reads the "<loop>.<method>" files written for that method
  python3 - "$1" "$2" <<'PY'
import glob, os, sys
folder, method = sys.argv[1], sys.argv[2]
tp = fp = fn = kicks = kicks_found = 0
for truth_file in sorted(glob.glob(os.path.join(folder, "*.txt"))):
    truth = [(float(t), k == "kick") for t, k in (l.split() for l in open(truth_file) if l.strip())]
    det = sorted(float(l.split()[0]) for l in open(truth_file[:-4] + "." + method) if l.strip())
    used = [False] * len(det)
    for t, kick in truth:
        best = None
        for i, d in enumerate(det):
            if not used[i] and abs(d - t) <= 0.030 and (best is None or abs(d - t) < abs(det[best] - t)):
                best = i
        if best is not None:
            used[best] = True
            tp += 1
        else:
            fn += 1
        if kick:
            kicks += 1
            kicks_found += best is not None
    fp += used.count(False)
p = tp / (tp + fp) if tp + fp else 0
r = tp / (tp + fn) if tp + fn else 0
f = 2 * p * r / (p + r) if p + r else 0
print(f"{method:<16} P {p:.4f}  R {r:.4f}  F1 {f:.4f}  kicks {kicks_found}/{kicks}")
PY
}

for take in played recorded; do
  SET="$SETS/$take"
  "$BUILD/bench/bench_onsets" --write-set "$SET" "$take" >/dev/null
  echo "aubio, $take:"
  for method in specflux hfc complex energy; do
    start=$(date +%s.%N)
    for wav in "$SET"/*.wav; do
      aubioonset -i "$wav" -O "$method" > "${wav%.wav}.$method" 2>/dev/null
    done
    end=$(date +%s.%N)
    score "$SET" "$method"
    echo "                 ($(python3 -c "print(f'{$end - $start:.2f}')") s wall for the set, process start-ups included)"
  done
done
echo "ours (bench_onsets):"
"$BUILD/bench/bench_onsets" --benchmark_filter=NONE 2>/dev/null
