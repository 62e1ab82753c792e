#!/usr/bin/env bash
# Builds the Debian package with cpack in the build folder, then checks it: its name, its
# control fields, the files it holds (and nothing else), the desktop entry that it installs,
# its icons' sizes, its manual page and changelog; unpacked into a temporary folder, the
# program answers --version with no X server.
# Usage: paquete_deb.sh <cpack> <build folder> <module folder under the prefix>. Exit 77 (skipped) without dpkg-deb.
set -euo pipefail

cpack="$1"
construccion="$2"
modulo="$3/velora_ventana.so"  # its path under /usr
if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb is not installed: package test skipped"
  exit 77
fi
falla() { echo "FAIL: $*" >&2; exit 1; }

version=1.0.2.12
paquete="$construccion/velora_${version}_$(dpkg --print-architecture).deb"
rm -f "$paquete"
(cd "$construccion" && "$cpack" -G DEB >/dev/null) || falla "cpack -G DEB failed"
[[ -f "$paquete" ]] || falla "no package at $paquete"

campo() { dpkg-deb -f "$paquete" "$1"; }
[[ "$(campo Package)" == velora ]] || falla "Package: $(campo Package)"
[[ "$(campo Version)" == "$version" ]] || falla "Version: $(campo Version)"
[[ "$(campo Maintainer)" == "Norbatec <"*">" ]] || falla "Maintainer: $(campo Maintainer)"
# The fonts that the window needs, and the libraries that dpkg-shlibdeps found.
dependencias=$(campo Depends)
for d in "fonts-urw-base35 | fonts-liberation" "libc6 (" "libqt6core6 (" "libqt6widgets6 ("; do
  [[ "$dependencias" == *"$d"* ]] || falla "Depends lacks [$d]: $dependencias"
done

# Every file that the package holds, with its mode and owner.
iconos=""
for lado in 16 22 24 32 48 64 128 256; do
  iconos+="-rw-r--r-- root/root ./usr/share/icons/hicolor/${lado}x${lado}/apps/velora.png"$'\n'
done
esperados=$(sort <<EOF
-rwxr-xr-x root/root ./usr/bin/velora
-rw-r--r-- root/root ./usr/$modulo
-rw-r--r-- root/root ./usr/share/bash-completion/completions/velora
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_velora
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/velora.fish
-rw-r--r-- root/root ./usr/share/metainfo/es.norbatec.velora.metainfo.xml
-rw-r--r-- root/root ./usr/share/applications/velora.desktop
${iconos}-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/velora.svg
-rw-r--r-- root/root ./usr/share/man/man1/velora.1.gz
-rw-r--r-- root/root ./usr/share/doc/velora/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/velora/copyright
EOF
)
contenido=$(dpkg-deb -c "$paquete")
echo "$contenido"
archivos=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$contenido" | sort)
[[ "$archivos" == "$esperados" ]] || falla "the package holds:"$'\n'"$archivos"$'\n'"expected:"$'\n'"$esperados"

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
dpkg -x "$paquete" "$carpeta"

salida=$(env -u DISPLAY -u WAYLAND_DISPLAY "$carpeta/usr/bin/velora" --version) || falla "velora --version: status $?"
[[ "$salida" == "$version" ]] || falla "velora --version printed [$salida]"

# The entry starts the installed program, whatever prefix the build was configured with.
entrada="$carpeta/usr/share/applications/velora.desktop"
grep -qxE 'Exec=(/usr/bin/)?velora' "$entrada" || { cat "$entrada"; falla "the entry's Exec is not /usr/bin/velora"; }
grep -qx 'Icon=velora' "$entrada" || falla "the entry's Icon is not velora"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate --no-hints "$entrada" || falla "the desktop entry is not valid"
fi

# A PNG signature, then the IHDR chunk with width and height equal to the folder's size.
for lado in 16 22 24 32 48 64 128 256; do
  cabecera=$(od -An -tx1 -N24 "$carpeta/usr/share/icons/hicolor/${lado}x${lado}/apps/velora.png" | tr -d ' \n')
  printf -v medida '%08x' "$lado"
  [[ "$cabecera" == "89504e470d0a1a0a0000000d49484452$medida$medida" ]] || falla "not a ${lado}x${lado} PNG: $cabecera"
done
grep -q '<svg[ >]' "$carpeta/usr/share/icons/hicolor/scalable/apps/velora.svg" || falla "the scalable icon is not SVG"
# Drawn at its size, not enlarged from a small one: in the 256 px icon, most 8x8 blocks that
# hold an edge (a block of the 32 px icon blown up would be one colour) vary inside.
python3 - "$carpeta/usr/share/icons/hicolor/256x256/apps/velora.png" <<'PY' || falla "the 256 px icon is not sharp"
import struct, sys, zlib
datos = open(sys.argv[1], "rb").read()
pos, idat, cabecera = 8, b"", None
while pos < len(datos):
    largo, tipo = struct.unpack(">I4s", datos[pos:pos + 8])
    if tipo == b"IHDR": cabecera = struct.unpack(">IIBB", datos[pos + 8:pos + 18])
    if tipo == b"IDAT": idat += datos[pos + 8:pos + 8 + largo]
    pos += 12 + largo
ancho, alto, bits, color = cabecera
assert bits == 8 and color == 6, "expected 8-bit RGBA"
crudo, filas, anterior = zlib.decompress(idat), [], bytearray(ancho * 4)
for y in range(alto):
    filtro, fila = crudo[y * (ancho * 4 + 1)], bytearray(crudo[y * (ancho * 4 + 1) + 1:(y + 1) * (ancho * 4 + 1)])
    for i in range(len(fila)):
        a = fila[i - 4] if i >= 4 else 0
        b, c = anterior[i], anterior[i - 4] if i >= 4 else 0
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        fila[i] = (fila[i] + [0, a, b, (a + b) // 2, a if pa <= pb and pa <= pc else b if pb <= pc else c][filtro]) & 255
    filas.append(fila)
    anterior = fila
variados = sum(len({bytes(filas[y][x * 4:x * 4 + 4]) for y in range(by, by + 8) for x in range(bx, bx + 8)}) > 1
               for by in range(0, alto, 8) for bx in range(0, ancho, 8))
print(f"256 px icon: {variados} of {(alto // 8) * (ancho // 8)} blocks of 8x8 vary inside")
sys.exit(0 if variados >= 100 else 1)
PY

# The manual page: groff reads it without a warning where groff is at hand.
pagina="$carpeta/usr/share/man/man1/velora.1.gz"
gzip -t "$pagina" || falla "the manual page is not gzip"
zcat "$pagina" | grep -q '^\.TH VELORA 1 ' || falla "the manual page lacks its .TH VELORA 1 line"
# Every verb and option of the program's help, every format and exit status, in the page.
texto_pagina=$(zcat "$pagina" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
for termino in lista nuevo precio iniciar parar informe eliminar help --help --version --formato \
               texto tsv csv json "ESTADO DE SALIDA" ".B 0" ".B 1" ".B 2"; do
  grep -qF -- "$termino" <<<"$texto_pagina" || falla "the manual page does not cover [$termino]"
done
if command -v groff >/dev/null; then
  avisos=$(zcat "$pagina" | groff -k -man -Tutf8 -ww -z 2>&1)
  [[ -z "$avisos" ]] || falla "groff warns about the manual page: $avisos"
fi

# The changelog's latest entry is this version.
primera=$(zcat "$carpeta/usr/share/doc/velora/changelog.gz" | head -n 1)
[[ "$primera" == "velora ($version) "* ]] || falla "the changelog begins [$primera]"
# The compile and link flags give what Debian's own packages carry: lintian finds no hardening
# to complain of (its other remarks are shown, not judged here).
if command -v lintian >/dev/null; then
  etiquetas=$(lintian --no-tag-display-limit "$paquete" 2>&1 || true)
  echo "$etiquetas"
  grep -q 'hardening' <<<"$etiquetas" && falla "lintian finds the hardening missing"
else
  echo "lintian is not installed: the hardening not checked (scripts/install-deps.sh test)"
fi
echo "package test passed"
