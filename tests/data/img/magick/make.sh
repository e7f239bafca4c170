#!/bin/bash
# Writes the image files of this folder with ImageMagick (Debian package
# "imagemagick", 6.9.11 made the committed ones) and, beside each, the
# pixels ImageMagick itself decodes from it ("NAME.rgba": R, G, B, A bytes
# row by row from the top, the file's row order applied: ImageMagick keeps
# a bottom-up TGA's rows as stored unless asked to orient them; "mips.dcx.1.rgba"
# is the DCX file's second page).  The tests read the committed files only; run this again (from
# this folder) only to remake them.
set -euo pipefail
python3 - <<'PY'
W, H = 7, 5
rgb = bytearray(); rgba = bytearray(); pal = bytearray()
cols = [(200, 10, 10), (10, 200, 10), (10, 10, 200), (250, 250, 0)]
for y in range(H):
    for x in range(W):
        r = (x * 37 + y * 11) % 256; g = (x * 5 + y * 53 + 20) % 256; b = (x * x * 9 + y * 3 + 100) % 256
        a = 255 if (x + y) % 3 else (x * 40 + y * 20) % 256
        rgb += bytes([r, g, b]); rgba += bytes([r, g, b, a]); pal += bytes(cols[(x // 3 + y) % 4])
open('src.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (W, H) + rgb)
open('srca.pam', 'wb').write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (W, H) + rgba)
open('pal.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (W, H) + pal)
def page(w, h, seed):
    d = bytearray()
    for y in range(h):
        for x in range(w):
            d += bytes([(x * 30 + seed) % 256, (y * 60 + seed) % 256, (x * y * 7 + seed) % 256])
    return b'P6\n%d %d\n255\n' % (w, h) + d
open('p0.ppm', 'wb').write(page(8, 4, 1)); open('p1.ppm', 'wb').write(page(4, 2, 90))
PY
convert src.ppm -type TrueColor BMP3:rgb24.bmp
convert src.ppm -type Palette -compress None BMP3:p8.bmp
convert pal.ppm -type Palette -compress RLE BMP3:rle8.bmp
convert src.ppm -compress None tga:rgb24.tga
convert srca.pam -compress RLE tga:argb32rle.tga
convert pal.ppm -type Palette -compress RLE tga:p8rle.tga
convert src.ppm PCX:rgb24.pcx
convert pal.ppm -type Palette PCX:p8.pcx
convert p0.ppm p1.ppm DCX:mips.dcx
convert src.ppm PSD:rgb.psd
convert srca.pam PSD:argb.psd
convert src.ppm -define dds:compression=none -define dds:mipmaps=0 DDS:rgb.dds
convert srca.pam -define dds:compression=none -define dds:mipmaps=0 DDS:argb.dds
convert srca.pam -define dds:compression=dxt5 -define dds:mipmaps=0 DDS:dxt5.dds
for f in rgb24.bmp p8.bmp rle8.bmp rgb24.tga argb32rle.tga p8rle.tga rgb24.pcx p8.pcx mips.dcx rgb.psd argb.psd \
         rgb.dds argb.dds dxt5.dds; do
    convert "$f[0]" -auto-orient -depth 8 "rgba:$f.rgba"
done
convert 'mips.dcx[1]' -auto-orient -depth 8 rgba:mips.dcx.1.rgba
rm -f src.ppm srca.pam pal.ppm p0.ppm p1.ppm
