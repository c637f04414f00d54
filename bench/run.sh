#!/usr/bin/env bash
# Measures resave against libjpeg-turbo's djpeg and ImageMagick's convert on a 24-megapixel
# JPEG, and resave reading a PCX against the same pixels as BMP. Prints median wall time and
# peak memory of each, then the ratios and their targets.
# Usage: bench/run.sh [RESAVE] [RUNS]   (defaults: build/bench/resave, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
resave=$(realpath "${1:-build/bench/resave}")
runs=${2:-5}
width=6000 height=4000

for tool in "$resave" /usr/bin/time djpeg /usr/bin/convert /usr/bin/compare ppmtopcx; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Fractal plasma compresses about as badly as a detailed photo does.
/usr/bin/convert -seed 7 -size ${width}x${height} plasma:fractal -quality 90 in.jpg
djpeg -pnm -outfile in.ppm in.jpg
ppmtopcx -24bit in.ppm >in.pcx
djpeg -bmp -outfile in.bmp in.jpg
rm in.ppm

# One run of a command: appends "wall_ms peak_kib cpu_s" to the file named first.
measure() {
    local log=$1
    shift
    local start end kib user sys
    start=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$work/rss" "$@" >/dev/null
    end=$(date +%s%N)
    read -r kib user sys <"$work/rss"
    echo "$(((end - start) / 1000000)) $kib $(calc "$user + $sys")" >>"$log"
}

calc() { awk "BEGIN { print $1 }"; }

# Median of column N (1 = wall milliseconds, 2 = peak KiB, 3 = CPU seconds) of a log.
median() {
    cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One round untimed to fill the page cache, then the tools take turns so that they share
# whatever else the machine is doing.
logfile() { if [ "$round" -eq 0 ]; then echo /dev/null; else echo "$work/$1.log"; fi; }
for round in $(seq 0 "$runs"); do
    measure "$(logfile resave)" "$resave" in.jpg out-resave.bmp
    measure "$(logfile djpeg)" djpeg -bmp -outfile out-djpeg.bmp in.jpg
    measure "$(logfile convert)" /usr/bin/convert in.jpg out-convert.bmp
    measure "$(logfile pcx)" "$resave" in.pcx out-pcx.bmp
    measure "$(logfile bmp)" "$resave" in.bmp out-bmp.bmp
done

# The comparison is fair only if every tool made the same picture.
same() {
    local differing
    differing=$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true)
    echo "pixels differing, $1 vs $2: $differing"
}
same out-resave.bmp out-djpeg.bmp
same out-resave.bmp out-convert.bmp
same out-pcx.bmp out-bmp.bmp
echo

ms() { median "$work/$1.log" 1; }
kib() { median "$work/$1.log" 2; }

echo "picture: ${width}x${height} JPEG, $(stat -c %s in.jpg) bytes; PCX $(stat -c %s in.pcx) bytes;" \
    "median of $runs runs"
printf '%-26s %8s %8s %9s\n' command wall_s cpu_s peak_MiB
row() {
    printf '%-26s %8.3f %8.2f %9.1f\n' "$1" "$(calc "$(ms "$2") / 1000")" "$(median "$work/$2.log" 3)" \
        "$(calc "$(kib "$2") / 1024")"
}
row "resave in.jpg out.bmp" resave
row "djpeg -bmp in.jpg" djpeg
row "convert in.jpg out.bmp" convert
row "resave in.pcx out.bmp" pcx
row "resave in.bmp out.bmp" bmp

# ratio NAME VALUE BOUND: prints the figure and whether it stays within its bound.
ratio() {
    local verdict=met
    [ "$(calc "($2 <= $3) ? 1 : 0")" -eq 1 ] || verdict=MISSED
    printf '%-38s %6.2f  (target <= %s: %s)\n' "$1" "$2" "$3" "$verdict"
}
echo
ratio "resave / djpeg time" "$(calc "$(ms resave) / $(ms djpeg)")" 1.2
ratio "resave peak / decoded size (4 B/px)" "$(calc "$(kib resave) * 1024 / (4 * $width * $height)")" 1.3
ratio "resave / convert time" "$(calc "$(ms resave) / $(ms convert)")" 0.67
ratio "resave PCX / resave BMP time" "$(calc "$(ms pcx) / $(ms bmp)")" 1.5
