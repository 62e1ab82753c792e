#!/usr/bin/env bash
# Every verb of the real program on one settings file written with each kind of line end and
# each encoding that a Windows or Linux editor saves: all of them read the same lines, and a
# write keeps the file's own line end and byte-order mark; a file in UTF-16 is refused by every
# verb, with a message that names the encoding, and left byte for byte as it was.
# Usage: codificaciones.sh <path of the velora executable>
set -uo pipefail

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C.UTF-8

fallos=0
falla() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }
# Each case passes when none of its checks fails.
malos=0
cerrar_caso() { [[ $fallos -eq ${antes:-0} ]] || malos=$((malos + 1)); antes=$fallos; }

# The settings file's lines, to be ended and encoded by each case.
lineas=('; Velora' '[X]' 'Activo=N' 'Precio Hora=10' 'Minutos=90' '' '[Y]' 'Activo=N' 'Minutos=5')
# The verbs, run one after another on each case's file.
pasos=('lista' 'informe X' 'sesiones' 'precio X 12' 'nuevo Z 7' 'iniciar X' 'lista' 'parar X' 'sesiones X'
       'informe X' 'eliminar Y' 'lista --formato csv' 'sesiones --formato tsv')

# escribir CASE FILE: the lines, as CASE writes them.
escribir() {
  local fin=$'\n' marca='' codificacion=''
  case "$1" in
    lf) ;;
    crlf) fin=$'\r\n' ;;
    cr) fin=$'\r' ;;
    bom_utf8) marca=$'\xEF\xBB\xBF'; fin=$'\r\n' ;;
    utf16le_bom) codificacion=UTF-16LE; marca=$'\xFF\xFE' ;;
    utf16le) codificacion=UTF-16LE ;;
    utf16be_bom) codificacion=UTF-16BE; marca=$'\xFE\xFF' ;;
    utf16be) codificacion=UTF-16BE; fin=$'\r\n' ;;
  esac
  local texto=''
  for l in "${lineas[@]}"; do texto+="$l$fin"; done
  if [[ -n "$codificacion" ]]; then
    { printf '%s' "$marca"; printf '%s' "$texto" | iconv -f UTF-8 -t "$codificacion"; } > "$2"
  else
    printf '%s%s' "$marca" "$texto" > "$2"
  fi
}

# normal FILE: the file's text with its line ends as LF, without its byte-order mark, and every
# number as "#" (the times of a start and a stop differ from one case's run to the next).
normal() { sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$1" | tr '\r' '\n' | sed -E 's/[0-9]+/#/g'; }
# What a step printed, its numbers as "#".
salida() { sed -E 's/[0-9]+/#/g' "$1"; }

# fines_de_linea CASE FILE: whether every line end of the file is the case's.
fines_de_linea() {
  local cr lf crlf
  cr=$(tr -cd '\r' < "$2" | wc -c)
  lf=$(tr -cd '\n' < "$2" | wc -c)
  crlf=$(grep -c $'\r$' "$2")
  case "$1" in
    lf) [[ $cr -eq 0 ]] ;;
    cr) [[ $lf -eq 0 ]] ;;
    crlf | bom_utf8) [[ $cr -eq $lf && $crlf -eq $lf ]] ;;
  esac
}

# correr CASE: the steps on the case's own copy of the program and file; each step's status,
# output and errors go to CASE/N.salida, the file after it to CASE/N.ini.
correr() {
  local caso="$1" d="$carpeta/$1"
  mkdir -p "$d"
  cp "$programa" "$d/velora"
  escribir "$caso" "$d/velora.INI"
  cp "$d/velora.INI" "$d/original"
  local n=0
  for paso in "${pasos[@]}"; do
    read -ra argumentos <<<"$paso"
    "$d/velora" "${argumentos[@]}" > "$d/$n.salida" 2> "$d/$n.errores"
    echo "estado $?" >> "$d/$n.salida"
    cat "$d/$n.errores" >> "$d/$n.salida"
    cp "$d/velora.INI" "$d/$n.ini"
    n=$((n + 1))
  done
}

programa="$1"

# The file with LF line ends is the reference: what it gives is checked here, and every other
# readable case must give the same.
correr lf
r="$carpeta/lf"
[[ "$(cat "$r/0.salida")" == $'X\nY\nestado 0' ]] || falla "lf: lista printed [$(cat "$r/0.salida")]"
[[ "$(cat "$r/1.salida")" == $'Programa: X\nPrecio Hora: 10\nHoras: 1.5\nImporte: 15\nestado 0' ]] ||
  falla "lf: informe X printed [$(cat "$r/1.salida")]"
grep -qx 'Precio Hora=12' "$r/3.ini" || falla "lf: precio X 12 did not store the price"
grep -qx '\[Z\]' "$r/4.ini" || falla "lf: nuevo Z 7 made no section"
[[ "$(cat "$r/6.salida")" == "X (en marcha desde "*$'\nY\nZ\nestado 0' ]] ||
  falla "lf: lista after iniciar printed [$(cat "$r/6.salida")]"
grep -q '^Sesion [0-9]*=' "$r/7.ini" || falla "lf: parar X recorded no session"
[[ "$(sed -n '/^\[X\]/,/^$/p' "$r/9.ini" | grep -c '^Activo=N$')" -eq 1 ]] || falla "lf: X is not stopped at the end"
for n in "${!pasos[@]}"; do
  [[ "$(tail -n +2 "$r/$n.salida" | grep -c '^velora:')" -eq 0 ]] || falla "lf: ${pasos[$n]}: $(cat "$r/$n.errores")"
done
cerrar_caso

for caso in crlf cr bom_utf8; do
  correr "$caso"
  d="$carpeta/$caso"
  for n in "${!pasos[@]}"; do
    que="$caso: ${pasos[$n]}"
    [[ "$(salida "$d/$n.salida")" == "$(salida "$r/$n.salida")" ]] ||
      falla "$que printed [$(cat "$d/$n.salida")], with LF line ends [$(cat "$r/$n.salida")]"
    [[ "$(normal "$d/$n.ini")" == "$(normal "$r/$n.ini")" ]] ||
      falla "$que left [$(normal "$d/$n.ini")], with LF line ends [$(normal "$r/$n.ini")]"
    fines_de_linea "$caso" "$d/$n.ini" || falla "$que mixed line ends: $(od -c "$d/$n.ini" | head -20)"
  done
  if [[ "$caso" == bom_utf8 ]]; then
    [[ "$(head -c 3 "$d/9.ini")" == $'\xEF\xBB\xBF' ]] || falla "$caso: the byte-order mark is gone"
  fi
  cerrar_caso
done

for caso in utf16le_bom utf16le utf16be_bom utf16be; do
  correr "$caso"
  d="$carpeta/$caso"
  mensaje="velora: El archivo de configuración «$d/velora.INI» está en UTF-16; Velora lee UTF-8 o Windows-1252. No se ha cambiado nada."
  for n in "${!pasos[@]}"; do
    que="$caso: ${pasos[$n]}"
    [[ "$(cat "$d/$n.salida")" == "estado 1"$'\n'"$mensaje" ]] || falla "$que printed [$(cat "$d/$n.salida")]"
    cmp -s "$d/original" "$d/$n.ini" || falla "$que changed the file"
  done
  cerrar_caso
done

echo "$((8 - malos)) passed, $malos failed"
[[ $fallos -eq 0 ]]
