#!/usr/bin/env bash
# Draws the three pictures the program carries, and the files made from its icon, with
# ImageMagick (Debian's imagemagick) and python3:
#   icon.ico                 16, 32, 48 and 64 pixels, each a 32-bit DIB with alpha and a 1-bit mask
#   icon-16.dib … icon-64.dib  the same four images as they sit inside icon.ico (for telvanor.rc)
#   hicolor/NxN/apps/telvanor.png  the same four images again, for the Linux desktop
#   background.bmp           1024 × 768, 24 bits a pixel, uncompressed
#   initial.jpg              800 × 600 baseline JPEG, three components
# Run it from anywhere; it rewrites those files next to itself.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The icon: a small landscape photograph on a blue rounded tile, drawn large and scaled down.
convert -size 256x256 gradient:'#4a9be0'-'#1b4f8a' \
    \( -size 256x256 xc:black -fill white -draw 'roundrectangle 8,8 247,247 48,48' \) \
    -alpha off -compose CopyOpacity -composite "$work/tile.png"
convert -size 176x136 gradient:'#a9dcff'-'#fff3cf' \
    -fill '#ffc62e' -draw 'circle 128,40 128,62' \
    -fill '#4aa35a' -draw 'polygon 0,136 0,92 48,44 98,104 124,80 176,124 176,136' \
    -fill '#2c7a3c' -draw 'polygon 0,136 0,118 64,86 140,136' \
    -bordercolor white -border 10 "$work/photo.png"
convert "$work/photo.png" \( +clone -background '#0b2540' -shadow 60x5+0+5 \) \
    +swap -background none -layers merge +repage "$work/photo-shadow.png"
convert "$work/tile.png" "$work/photo-shadow.png" -gravity center -geometry +0-2 \
    -compose over -composite "$work/icon-256.png"
for n in 16 32 48 64; do
    convert "$work/icon-256.png" -filter Lanczos -resize ${n}x${n} \
        -define png:color-type=6 "PNG32:$work/icon-$n.png"
done
# ImageMagick stores an image with alpha that is smaller than 256 pixels as a 32-bit DIB with
# its AND mask, never as PNG.
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" "$work/icon-64.png" \
    -type TrueColorAlpha ICO:icon.ico

# The images inside icon.ico, byte for byte, for the Windows resource script, and as PNG for
# the desktop's icon theme.
python3 - <<'EOF'
import struct
data = open("icon.ico", "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", data, 0)
assert (reserved, kind, count) == (0, 1, 4), "icon.ico should hold four images"
for i in range(count):
    width, height, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    assert data[offset:offset + 4] == b"\x28\0\0\0", "every image should be a DIB"
    open(f"icon-{width or 256}.dib", "wb").write(data[offset:offset + size])
EOF
for n in 16 32 48 64; do
    mkdir -p hicolor/${n}x${n}/apps
    convert "icon.ico[$(( n / 16 - 1 ))]" -strip -define png:exclude-chunks=date,time \
        "PNG32:hicolor/${n}x${n}/apps/telvanor.png"
done

# The background: a calm blue-grey wash with a faint woven texture and a few soft lights.
convert -size 768x1024 gradient:'#f4f7fb'-'#c9d7e8' -rotate -90 \
    \( -size 1024x768 pattern:hexagons -negate -blur 0x0.6 \) \
    -compose blend -define compose:args=6 -composite \
    \( -size 1024x768 xc:none -fill 'rgba(255,255,255,0.45)' \
       -draw 'circle 180,120 180,260' -draw 'circle 760,520 760,700' \
       -draw 'circle 930,140 930,220' -draw 'circle 420,660 420,740' \
       -blur 0x40 \) -compose over -composite \
    -strip -type TrueColor -define bmp:format=bmp3 BMP3:background.bmp

# The initial picture: dawn over hills and a lake.
convert -size 800x600 gradient:'#5f9fdc'-'#ffe2b0' \
    \( -size 800x600 xc:none -fill 'rgba(255,236,170,0.9)' -draw 'circle 540,250 540,370' \
       -blur 0x45 \) -compose over -composite \
    -fill '#fff4c8' -draw 'circle 540,250 540,292' \
    -fill '#8fa9c9' -draw "path 'M 0,330 C 120,250 220,290 320,260 C 420,230 520,300 640,250 C 720,220 770,260 800,250 L 800,420 L 0,420 Z'" \
    -fill '#5e8f5a' -draw "path 'M 0,380 C 150,320 300,390 460,340 C 580,305 700,360 800,330 L 800,430 L 0,430 Z'" \
    -fill '#7fb1d8' -draw 'rectangle 0,420 800,520' \
    -fill 'rgba(255,244,200,0.55)' -draw 'ellipse 540,440 70,8 0,360' -draw 'ellipse 540,462 40,5 0,360' \
    -fill '#3d6e3a' -draw "path 'M 0,470 C 180,440 320,500 520,480 C 650,468 740,500 800,490 L 800,600 L 0,600 Z'" \
    -fill '#2f5a2d' -draw "path 'M 0,540 C 200,515 420,560 800,535 L 800,600 L 0,600 Z'" \
    -strip -type TrueColor -colorspace sRGB -sampling-factor 2x2 -interlace none -quality 88 \
    JPEG:initial.jpg

