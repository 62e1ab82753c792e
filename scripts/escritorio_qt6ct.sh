#!/usr/bin/env bash
# Writes a desktop's Qt settings as qt6ct keeps them, for the real program under Xvfb: the
# general font at PUNTOS points, the widget style ESTILO (default Fusion) and, with a third
# argument, that colour scheme file. Then `XDG_CONFIG_HOME=CARPETA QT_QPA_PLATFORMTHEME=qt6ct`
# gives them to a Qt program.
# Usage: escritorio_qt6ct.sh CARPETA PUNTOS [ESTILO [ESQUEMA]]
set -euo pipefail
carpeta="$1" puntos="$2" estilo="${3:-Fusion}" esquema="${4:-}"
mkdir -p "$carpeta/qt6ct"
{
  echo '[Appearance]'
  echo "style=$estilo"
  if [[ -n "$esquema" ]]; then
    echo 'custom_palette=true'
    echo "color_scheme_path=$esquema"
  else
    echo 'custom_palette=false'
  fi
  echo 'standard_dialogs=default'
  echo
  echo '[Fonts]'
  echo "general=\"Sans Serif,$puntos,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\""
  echo "fixed=\"Monospace,$puntos,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\""
} > "$carpeta/qt6ct/qt6ct.conf"
