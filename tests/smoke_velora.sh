#!/usr/bin/env bash
# Starts the real velora on a virtual X server with a window manager that draws frames (openbox)
# and, through the keyboard and the mouse as a user would, adds a program (name, Alt+A, a price,
# Enter), starts and stops its meter (Alt+I, Alt+P), types its name in capitals and clicks
# "Informe" with the mouse (the name stays as typed), saves the report (Alt+G, a path, Enter)
# and closes with Alt+S; then checks the settings file and the saved report's bytes.
# Usage: smoke_velora.sh <path of the velora executable>. Exit 77 (skipped) without xvfb-run.
set -euo pipefail

velora="$1"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed: smoke test skipped"
  exit 77
fi
for herramienta in xdotool xwininfo xprop openbox; do
  command -v "$herramienta" >/dev/null || { echo "$herramienta is not installed" >&2; exit 1; }
done
# qt6ct hands the program the desktop font that the sizes below assume.
dpkg-query -W -f='${Status}' qt6ct 2>/dev/null | grep -q 'install ok installed' \
  || { echo "qt6ct is not installed (scripts/install-deps.sh test)" >&2; exit 1; }

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
# A copy of the program keeps its settings file beside it, in the temporary folder: an empty
# velora.INI there, as a portable copy has, since none is ever made beside the program.
cp "$velora" "$carpeta/velora"
: > "$carpeta/velora.INI"

# A desktop font a little under the 8 points that the layout is drawn for, so that the window
# keeps the layout's own sizes (at 8 points or more it grows with the font).
"$(dirname "$0")/../scripts/escritorio_qt6ct.sh" "$carpeta/config" 7.5
# The window's module, which the program loads from beside itself.
cp "$(dirname "$velora")/velora_ventana.so" "$carpeta/"

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
export XDG_CONFIG_HOME="$carpeta/config" QT_QPA_PLATFORMTHEME=qt6ct
openbox >/dev/null 2>&1 & wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$carpeta/velora" & pid=$!
trap 'kill "$pid" "$wm_pid" 2>/dev/null || true' EXIT

buscar() {  # the id of the visible window titled exactly $1
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}
ventana=$(buscar 'Velora 1\.0\.2')
# The frame's outer corner at 232,239: the client's corner less the frame's left and top. The
# window manager writes the frame's extents a moment after the window shows, later under load.
for _ in $(seq 50); do
  extremos=$(xprop -id "$ventana" _NET_FRAME_EXTENTS)
  [[ "$extremos" == *=* ]] && break
  sleep 0.1
done
read -r izquierda _ arriba _ < <(sed 's/.*= //; s/,//g' <<<"$extremos")
geometria=$(xwininfo -id "$ventana")
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometria")
y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometria")
[[ "$((x - izquierda)),$((y - arriba))" == "232,239" ]] || { echo "wrong place: $geometria" >&2; exit 1; }
grep -q 'Width: 263$' <<<"$geometria" && grep -q 'Height: 68$' <<<"$geometria" \
  || { echo "wrong size: $geometria" >&2; exit 1; }

xdotool windowactivate --sync "$ventana"
sleep 0.3
xdotool type --delay 30 'Prueba humo'
xdotool key alt+a
caja=$(buscar 'Precio hora\.\.\.')
xdotool windowactivate --sync "$caja"
sleep 0.3
xdotool type --delay 30 '35'
xdotool key Return

for _ in $(seq 100); do
  grep -qx 'Precio Hora=35' "$carpeta/velora.INI" 2>/dev/null && break
  sleep 0.1
done
xdotool windowactivate --sync "$ventana"
sleep 0.3

# The program just added stays chosen: the meter for a second and a half.
xdotool key alt+i
for _ in $(seq 100); do
  grep -q '^Inicio temporizador=' "$carpeta/velora.INI" && break
  sleep 0.1
done
sleep 1.5
xdotool key alt+p
for _ in $(seq 100); do
  grep -q '^Minutos=' "$carpeta/velora.INI" && grep -qx 'Activo=N' "$carpeta/velora.INI" && break
  sleep 0.1
done

# The name in capitals, as the list does not spell it, and "Informe" clicked with the mouse: the
# box keeps the name as typed (the report's first line shows it), where it used to take the
# list's spelling as the click took the focus away. The report uncovers the report area: a
# client height of 176.
xdotool key ctrl+a
xdotool type --delay 30 'PRUEBA HUMO'
xdotool mousemove --window "$ventana" 241 12 click 1
for _ in $(seq 50); do
  xwininfo -id "$ventana" | grep -q 'Height: 176$' && break
  sleep 0.1
done
xwininfo -id "$ventana" | grep -q 'Height: 176$' || { echo "the report did not show" >&2; exit 1; }

# Saved under a typed name without extension: the dialog adds ".txt".
xdotool key alt+g
dialogo=$(buscar 'Guardar informe\.\.\.')
xdotool windowactivate --sync "$dialogo"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$carpeta/informe_humo"
xdotool key Return
for _ in $(seq 100); do
  [[ -s "$carpeta/informe_humo.txt" ]] && break
  sleep 0.1
done
xdotool windowactivate --sync "$ventana"
sleep 0.3
xdotool key alt+s
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "velora did not close on Alt+S" >&2; exit 1; fi
wait "$pid" || { echo "velora exited with an error" >&2; exit 1; }
GUION

antes=$(date +%s%3N)
xvfb-run -a -s "-screen 0 1024x768x24" bash "$carpeta/guion.sh" "$carpeta"
despues=$(date +%s%3N)

ini="$carpeta/velora.INI"
[[ -f "$ini" ]] || { echo "no settings file was written" >&2; exit 1; }
echo "--- velora.INI"; cat "$ini"
mapfile -t lineas < "$ini"
[[ ${#lineas[@]} -eq 11 ]] || { echo "expected 11 lines" >&2; exit 1; }
[[ "${lineas[0]}" == "[Prueba humo]" ]] || { echo "wrong header" >&2; exit 1; }
[[ "${lineas[1]}" == "Activo=N" ]] || { echo "wrong Activo" >&2; exit 1; }
[[ "${lineas[2]}" =~ ^Fecha\ inicio=.+ ]] || { echo "wrong Fecha inicio" >&2; exit 1; }
[[ "${lineas[3]}" == "Precio Hora=35" ]] || { echo "wrong Precio Hora" >&2; exit 1; }
[[ "${lineas[4]}" =~ ^Hora\ inicio=.+ ]] || { echo "wrong Hora inicio" >&2; exit 1; }
[[ "${lineas[5]}" =~ ^Inicio\ temporizador=([0-9]+)$ ]] || { echo "wrong Inicio temporizador" >&2; exit 1; }
inicio=${BASH_REMATCH[1]}
# The start's boot, its 64-bit boot clock (whose low 32 bits are the tick reading) and its UTC
# instant; an empty value where the system does not tell its boot.
arranque=$(cat /proc/sys/kernel/random/boot_id 2>/dev/null || true)
if [[ -n "$arranque" ]]; then
  [[ "${lineas[6]}" =~ ^Inicio\ sistema=([^ ]+)\ ([0-9]+)\ ([0-9]+)\ ([0-9]+)$ ]] || { echo "wrong Inicio sistema" >&2; exit 1; }
  [[ "${BASH_REMATCH[1]}" == "$arranque" ]] || { echo "Inicio sistema names another boot" >&2; exit 1; }
  (( (BASH_REMATCH[2] & 0xFFFFFFFF) == inicio )) || { echo "Inicio sistema's clock is not the tick reading's" >&2; exit 1; }
  (( BASH_REMATCH[3] >= antes && BASH_REMATCH[3] <= despues )) || { echo "Inicio sistema's instant is not the start's" >&2; exit 1; }
  # The clock that stops in sleep never runs ahead of the boot clock, which counts sleep too.
  (( BASH_REMATCH[4] <= BASH_REMATCH[2] )) || { echo "Inicio sistema's sleepless clock is ahead of the boot clock" >&2; exit 1; }
else
  [[ "${lineas[6]}" == "Inicio sistema=" ]] || { echo "wrong Inicio sistema" >&2; exit 1; }
fi
[[ "${lineas[7]}" =~ ^Fin\ temporizador=([0-9]+)$ ]] || { echo "wrong Fin temporizador" >&2; exit 1; }
fin=${BASH_REMATCH[1]}
[[ "${lineas[8]}" =~ ^Hora\ fin=.+ ]] || { echo "wrong Hora fin" >&2; exit 1; }
[[ "${lineas[9]}" =~ ^Minutos=([0-9.]+)$ ]] || { echo "wrong Minutos" >&2; exit 1; }
minutos=${BASH_REMATCH[1]}
# The stop's session: its start key, start and end in ISO 8601 with their offset, the minutes it
# added (the whole total here) and the price at the stop.
iso='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}[+-][0-9]{2}:[0-9]{2}'
[[ "${lineas[10]}" =~ ^Sesion\ [0-9]+=$iso\ $iso\ ([0-9.e-]+)\ 35$ ]] || { echo "wrong session line" >&2; exit 1; }
awk -v a="${BASH_REMATCH[1]}" -v b="$minutos" 'BEGIN { d = a - b; exit !(d < 1e-9 && d > -1e-9) }' \
  || { echo "the session's minutes ${BASH_REMATCH[1]} are not the total $minutos" >&2; exit 1; }
# The meter ran for the second and a half between the two keys, give or take the waits.
transcurrido=$((fin - inicio))
(( transcurrido >= 1400 && transcurrido <= 30000 )) || { echo "elapsed $transcurrido ms" >&2; exit 1; }

informe="$carpeta/informe_humo.txt"
[[ -f "$informe" ]] || { echo "no report was saved" >&2; exit 1; }
echo "--- informe_humo.txt"; od -c "$informe"
# Four lines, each ended by CR LF, with no byte-order mark before the first.
mapfile -t informe_lineas < "$informe"
cr=$'\r'
[[ ${#informe_lineas[@]} -eq 4 ]] || { echo "expected 4 report lines" >&2; exit 1; }
[[ "${informe_lineas[0]}" == "Programa: PRUEBA HUMO$cr" ]] || { echo "wrong Programa line" >&2; exit 1; }
[[ "${informe_lineas[1]}" == "Precio Hora: 35$cr" ]] || { echo "wrong Precio Hora line" >&2; exit 1; }
[[ "${informe_lineas[2]}" == "Minutos: $minutos$cr" ]] || { echo "wrong Minutos line" >&2; exit 1; }
[[ "${informe_lineas[3]}" =~ ^Importe:\ [0-9.]+$cr$ ]] || { echo "wrong Importe line" >&2; exit 1; }
[[ "$(tail -c 2 "$informe" | od -An -tx1)" == " 0d 0a" ]] || { echo "the last line lacks CR LF" >&2; exit 1; }
echo "smoke test passed"
