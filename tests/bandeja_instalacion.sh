#!/usr/bin/env bash
# cmake --install into a temporary prefix whose path holds a space: the program and the window's
# module, the desktop entry (valid, with the program's full path quoted in Exec), the 32x32 icon
# in the hicolor theme under the name that the entry gives, and the shells' completion files.
# Usage: bandeja_instalacion.sh <cmake> <build folder> <module folder under the prefix>
set -euo pipefail

cmake="$1"
construccion="$2"
modulo="$3/velora_ventana.so"  # its path under the prefix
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
for linea in "Type=Application" "Name=Velora" "Icon=velora" "Categories=Office;ProjectManagement;" \
             "Exec=\"$programa\""; do
  grep -qxF -- "$linea" "$entrada" || { cat "$entrada"; falla "the entry lacks: $linea"; }
done
grep -q '^Comment=..*' "$entrada" || falla "the entry has no comment"

# A PNG signature, then the IHDR chunk with width and height, 32 and 32.
cabecera=$(od -An -tx1 -N24 "$icono" | tr -d ' \n')
[[ "$cabecera" == 89504e470d0a1a0a0000000d494844520000002000000020 ]] || falla "not a 32x32 PNG: $cabecera"

# Nothing else is installed.
instalados=$(cd "$prefijo" && find . -type f | sort | tr '\n' ' ')
[[ "$instalados" == "./bin/velora ./$modulo ./share/applications/velora.desktop "\
"./share/bash-completion/completions/velora ./share/fish/vendor_completions.d/velora.fish "\
"./share/icons/hicolor/32x32/apps/velora.png ./share/metainfo/es.norbatec.velora.metainfo.xml "\
"./share/zsh/vendor-completions/_velora " ]] \
  || falla "installed: $instalados"

# No library search path of its own in the build folder that is empty or relative (an empty
# entry is the current folder), and none at all installed; installed stripped.
rutas() { readelf -d "$1" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/[\2]/p'; }
for construido in "$construccion/velora" "$construccion/velora_ventana.so"; do
  # Each entry of each path, without the brackets, must begin with "/".
  malas=$(rutas "$construido" | awk -F: '{ sub(/^\[/, ""); sub(/\]$/, ""); for (i = 1; i <= NF || i == 1; i++) if ($i !~ /^\//) { print; exit } }')
  [[ -z "$malas" ]] || falla "$construido searches the library path $(rutas "$construido")"
done
for instalado in "$programa" "$prefijo/$modulo"; do
  [[ -z "$(rutas "$instalado")" ]] || falla "$instalado searches the library path [$(rutas "$instalado")]"
  readelf -S "$instalado" | grep -qE '\.(debug_info|symtab)' && falla "$instalado is not stripped"
done

# The installed program finds the window's module from its own folder: on the offscreen
# platform the window opens and runs until it is ended.
estado=0
QT_QPA_PLATFORM=offscreen timeout 3 "$programa" 2>"$carpeta/errores" || estado=$?
[[ $estado -eq 124 ]] || falla "the installed window ended with status $estado: $(cat "$carpeta/errores")"
echo "install test passed"
