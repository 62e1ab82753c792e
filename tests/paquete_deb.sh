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

# The manual page: groff reads it without a warning where groff is at hand.
pagina="$carpeta/usr/share/man/man1/velora.1.gz"
gzip -t "$pagina" || falla "the manual page is not gzip"
zcat "$pagina" | grep -q '^\.TH VELORA 1 ' || falla "the manual page lacks its .TH VELORA 1 line"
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
