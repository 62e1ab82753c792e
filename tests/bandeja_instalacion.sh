#!/usr/bin/env bash
# cmake --install into a temporary prefix whose path holds a space: the program, the desktop
# entry (valid, with the program's full path quoted in Exec) and the 32x32 icon in the hicolor
# theme under the name that the entry gives.
# Usage: bandeja_instalacion.sh <cmake> <build folder>
set -euo pipefail

cmake="$1"
construccion="$2"
command -v desktop-file-validate >/dev/null \
  || { echo "desktop-file-validate is not installed (scripts/install-deps.sh test)" >&2; exit 1; }

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
prefijo="$carpeta/con espacio"
"$cmake" --install "$construccion" --prefix "$prefijo" >/dev/null

falla() { echo "FAIL: $*" >&2; exit 1; }
programa="$prefijo/bin/velora"
entrada="$prefijo/share/applications/velora.desktop"
icono="$prefijo/share/icons/hicolor/32x32/apps/velora.png"

[[ -x "$programa" ]] || falla "no program at $programa"
[[ -f "$entrada" ]] || falla "no desktop entry at $entrada"
[[ -f "$icono" ]] || falla "no icon at $icono"

desktop-file-validate --no-hints "$entrada" || falla "the desktop entry is not valid"
for linea in "Type=Application" "Name=Velora" "Icon=velora" "Categories=Office;Utility;" \
             "Exec=\"$programa\""; do
  grep -qxF -- "$linea" "$entrada" || { cat "$entrada"; falla "the entry lacks: $linea"; }
done
grep -q '^Comment=..*' "$entrada" || falla "the entry has no comment"

# A PNG signature, then the IHDR chunk with width and height, 32 and 32.
cabecera=$(od -An -tx1 -N24 "$icono" | tr -d ' \n')
[[ "$cabecera" == 89504e470d0a1a0a0000000d494844520000002000000020 ]] || falla "not a 32x32 PNG: $cabecera"

# Nothing else is installed.
instalados=$(cd "$prefijo" && find . -type f | sort | tr '\n' ' ')
[[ "$instalados" == "./bin/velora ./share/applications/velora.desktop ./share/icons/hicolor/32x32/apps/velora.png " ]] \
  || falla "installed: $instalados"
echo "install test passed"
