# The tree of the filter and PPM installer tests: executables, a .so, a WAV,
# a BMP and text documents. make_filter_ppm_tree DIR.
make_filter_ppm_tree() {
  local d=$1
  mkdir -p "$d/bin" "$d/lib" "$d/media" "$d/doc"
  cp /usr/bin/bash /usr/bin/ls "$d/bin/" || fail "no /usr/bin/bash or /usr/bin/ls"
  local so
  for so in libz.so.1 libc.so.6 libstdc++.so.6; do
    if [ -f "/usr/lib/x86_64-linux-gnu/$so" ]; then
      cp "/usr/lib/x86_64-linux-gnu/$so" "$d/lib/"
      break
    fi
  done
  python3 - "$d/media" <<'PY' || fail "cannot make the media files"
import math, struct, sys
d = sys.argv[1]
frames = b"".join(struct.pack("<hh", int(8000 * math.sin(i * 0.05) + 3000 * math.sin(i * 0.013)),
                              int(6000 * math.sin(i * 0.031))) for i in range(60000))
fmt = struct.pack("<IHHIIHH", 16, 1, 2, 44100, 44100 * 4, 4, 16)
open(d + "/tone.wav", "wb").write(b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVEfmt " +
                                  fmt + b"data" + struct.pack("<I", len(frames)) + frames)
w, h = 300, 160
pix = bytearray()
for y in range(h):
    for x in range(w):
        pix += bytes(((x * 2 + y) & 255, (x * y // 64) & 255, (255 - y + x // 3) & 255))
head = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pix), 2835, 2835, 0, 0)
open(d + "/pic.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(pix), 0, 0, 54) + head + pix)
PY
  local f n=0
  for f in /usr/share/common-licenses/GPL-3 /usr/share/doc/*/copyright; do
    [ -f "$f" ] || continue
    cp "$f" "$d/doc/doc$n.txt"
    n=$((n + 1))
    [ "$n" -lt 20 ] || break
  done
}
# PPM codes text from -m4 on; the default level keeps it on LZ.
FILTER_PPM_VARIANTS=("-m4" "-s")

# Every file of tree $1 is in $2 with the same bytes, and nothing more.
same_tree() { expect_same_tree "$1" "$2"; }
