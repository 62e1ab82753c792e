#!/usr/bin/env bash
# Takes the README's pictures of Velora: the real program on a virtual X server with a window
# manager (openbox), under Spanish regional settings (es_ES.UTF-8: decimal commas, Madrid's
# time), with a settings file of three programs beside a copy of it, their sessions on the
# working days of this month before today, and one of them started as the pictures are taken.
# Every window is drawn with the desktop's settings handed over by qt6ct, at a readable size:
#   docs/velora.png          the window with the report of one program shown, with a 12 point
#                            desktop font (Fusion);
#   docs/velora-oscura-kde.png, docs/velora-oscura-adwaita.png
#                            the same on dark desktops at 12 points: KDE's Breeze Dark colours
#                            (tests/fixtures/esquema_oscuro_kde.conf), and the Adwaita-Dark style;
#   docs/velora-16pt.png     the same with a 16 point desktop font;
#   docs/velora-historial.png
#                            the history ("Historial…", Ctrl+H) at its default size, this month's
#                            sessions of the three programs, at 12 points;
#   docs/velora-inactividad.png
#                            the question after a minute without input at the desk, with the
#                            configuration file's threshold at 1 minute;
#   docs/velora-pista.png    the window hidden into a notification area (trayer's panel) and the
#                            icon's tip, which names the running program and its start;
#   docs/velora-bandeja.png  the same with the icon's right-click menu open.
# Run it again whenever the window changes; early in a month the history has few sessions.
# Usage: scripts/captura.sh [velora executable]   (default: builds into build/ and uses that)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh all

velora="${1:-}"
if [[ -z "$velora" ]]; then
  ./scripts/build.sh
  velora=build/velora
fi
[[ -x "$velora" ]] || { echo "captura.sh: no executable at $velora" >&2; exit 1; }

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
cp "$velora" "$carpeta/velora"
# The window's module, which the program loads from beside itself.
cp "$(dirname "$velora")/velora_ventana.so" "$carpeta/"
export TZ=Europe/Madrid
# The sessions, in the file's form ("Sesion <start in ms since 1970 UTC>=<start> <end> <minutes>
# <price>", times in ISO 8601 with their UTC offset): on each working day of this month before
# today, in a pattern that the day's number sets, so that a run in the same month gives the same
# pictures. A program's "Minutos" is its sessions' sum.
declare -A minutos=() sesiones=()
sesion() {  # PROGRAMA DÍA HH:MM MINUTOS PRECIO
  local inicio ms fin
  inicio=$(date -d "$2 $3" +%s)
  fin=$(( inicio + $4 * 60 ))
  ms=$(( inicio * 1000 ))
  sesiones[$1]+="Sesion $ms=$(date -d "@$inicio" +%Y-%m-%dT%H:%M:%S.000%:z) $(date -d "@$fin" +%Y-%m-%dT%H:%M:%S.000%:z) $4 $5"$'\n'
  minutos[$1]=$(( ${minutos[$1]:-0} + $4 ))
}
hoy=$(date +%-d)
for (( d = 1; d < hoy; d++ )); do
  dia=$(date +%Y-%m-)$(printf %02d "$d")
  (( $(date -d "$dia" +%u) <= 5 )) || continue
  sesion 'Diseño web' "$dia" "$(printf '9:%02d' $(( d % 3 * 15 )))" $(( 75 + d * 7 % 5 * 15 )) 35
  if (( d % 3 != 1 )); then sesion 'Mantenimiento' "$dia" 12:30 $(( 30 + d % 4 * 15 )) 28.5; fi
  if (( d % 2 == 0 )); then
    sesion 'Tienda en línea' "$dia" "$(printf '16:%02d' $(( d % 5 * 10 )))" $(( 60 + d % 3 * 45 )) 42.75
  fi
done
cat > "$carpeta/velora.INI" <<INI
[Diseño web]
Activo=N
Fecha inicio=3/4/24
Minutos=${minutos[Diseño web]:-0}
Precio Hora=35
${sesiones[Diseño web]:-}
[Mantenimiento]
Activo=N
Fecha inicio=2/12/24
Minutos=${minutos[Mantenimiento]:-0}
Precio Hora=28.5
${sesiones[Mantenimiento]:-}
[Tienda en línea]
Activo=N
Fecha inicio=5/6/24
Minutos=${minutos[Tienda en línea]:-0}
Precio Hora=42.75
${sesiones[Tienda en línea]:-}
INI
# The running program, started as the command line starts it: its meter from now on.
"$carpeta/velora" iniciar 'Tienda en línea'

./scripts/escritorio_qt6ct.sh "$carpeta/normal" 12 Fusion
./scripts/escritorio_qt6ct.sh "$carpeta/kde" 12 Fusion "$PWD/tests/fixtures/esquema_oscuro_kde.conf"
./scripts/escritorio_qt6ct.sh "$carpeta/adwaita" 12 Adwaita-Dark
./scripts/escritorio_qt6ct.sh "$carpeta/grande" 16 Fusion
./scripts/escritorio_qt6ct.sh "$carpeta/inactivo" 12 Fusion
mkdir -p "$carpeta/inactivo/velora"
printf '[Ventana]\nInactividad=1 min\n' > "$carpeta/inactivo/velora/velora.conf"

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
docs="$2"
export LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS  # the tray icon in the panel below, not on a D-Bus host

falla() { echo "captura.sh: $*" >&2; exit 1; }
# Every wait for the server or the program is a poll with a generous deadline: on a machine
# busy with other work a window may take many seconds to map, grow or redraw, and a fixed
# pause would either waste time or fall short.
plazo=120
# Runs "$@" every tenth of a second until it succeeds, for at most $plazo seconds.
esperar() {
  local limite=$(( SECONDS + plazo ))
  until "$@"; do
    (( SECONDS < limite )) || return 1
    sleep 0.1
  done
}
# The first visible window whose title is $1, in $encontrada.
visible() {
  encontrada=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [[ -n "$encontrada" ]]
}
# The program's visible windows, into $vistas; then whether one is visible that was not among
# them (a menu or a tip opened).
anotar_vistas() { vistas=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort); }
nueva_ventana() {
  [[ -n "$(comm -13 <(echo "$vistas") <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort))" ]]
}
hay_gestor() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox >/dev/null 2>&1 & wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
esperar hay_gestor || falla "the window manager did not start"

# Starts the window with the desktop's qt6ct settings in folder $1 and waits for it: $ventana.
abrir() {
  XDG_CONFIG_HOME="$1" QT_QPA_PLATFORMTHEME=qt6ct "$carpeta/velora" & pid=$!
  trap 'kill "$pid" "${panel_pid:-}" "$wm" 2>/dev/null || true' EXIT
  esperar visible '^Velora 1\.0\.2$' || falla "the window did not open"
  ventana=$encontrada
  xdotool windowactivate --sync "$ventana"
}
cerrar() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
# Moves the pointer away, so that no tooltip shows, and waits for a tick of the clock.
quieto() {
  xdotool mousemove 1500 1100
  sleep 1.2
}

# The window with the report of "Diseño web" open, into docs/$1, with the desktop's qt6ct
# settings in folder $2.
retratar() {
  local archivo="$1"
  abrir "$2"
  local alto
  alto=$(xwininfo -id "$ventana" | sed -n 's/^ *Height: //p')
  # The report shows once the window has grown to the report area's height, 176/68 times the
  # compact one.
  crecida() { (( $(xwininfo -id "$ventana" | sed -n 's/^ *Height: //p') * 68 >= alto * 170 )); }
  # Keys typed while a loaded server is still handing the program the keymap that xdotool
  # changes for "ñ" can be lost: the name is typed again over the old text until the report
  # opens.
  local intento
  for intento in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 30 'Diseño web'
    xdotool key alt+n
    plazo=40 esperar crecida && break
    (( intento < 3 )) || falla "the report did not open for $archivo"
    echo "captura.sh: the report did not open for $archivo; typing the name again" >&2
  done
  quieto
  import -frame -window "$ventana" "$docs/$archivo"
  cerrar
}
retratar velora.png "$carpeta/normal"
retratar velora-oscura-kde.png "$carpeta/kde"
retratar velora-oscura-adwaita.png "$carpeta/adwaita"
retratar velora-16pt.png "$carpeta/grande"

# The history as Ctrl+H opens it: this month, every program, at its default size.
abrir "$carpeta/normal"
xdotool key ctrl+h
esperar visible '^Historial - Velora$' || falla "the history did not open"
historial=$encontrada
quieto
import -frame -window "$historial" "$docs/velora-historial.png"
cerrar

# The question after a spell away from the desk: a minute without input (the threshold of
# the configuration folder "inactivo"), then the pointer moved.
abrir "$carpeta/inactivo"
xdotool mousemove 1500 1100
sleep 65
xdotool mousemove 1400 1000
esperar visible '^Velora$' || falla "no question after the idle time"
pregunta=$encontrada
quieto
import -frame -window "$pregunta" "$docs/velora-inactividad.png"
xdotool windowactivate --sync "$pregunta" key Tab Tab Return  # "Contarlo": the file stays as it was
cerrar

# The notification area: trayer's panel at the top left on a desktop of one colour, the window
# hidden into it ("Ocultar en B.T." in its popup menu); then the icon's tip, with the pointer
# resting on the icon, and its menu, opened with a right click.
display -window root -size 640x480 xc:'#5a7fa8' || true  # sets the background, then reports 1
trayer --edge top --align left --widthtype pixel --width 120 --heighttype pixel --height 32 \
  >/dev/null 2>&1 & panel_pid=$!
hay_panel() { panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n 1); [[ -n "$panel" ]]; }
esperar hay_panel || falla "the notification area's panel did not start"
abrir "$carpeta/normal"
anotar_vistas
xdotool mousemove --window "$ventana" 50 50 click 3
esperar nueva_ventana || falla "the popup menu did not open"
xdotool key Down Down Return
hay_icono() {
  icono=$(xwininfo -id "$panel" -tree | sed -n 's/^ *\(0x[0-9a-f]*\) .*("velora" .*/\1/p' | head -n 1)
  [[ -n "$icono" ]]
}
esperar hay_icono || falla "no icon in the notification area"
oculta() { ! xdotool search --onlyvisible --name '^Velora 1\.0\.2$' >/dev/null 2>&1; }
esperar oculta || falla "the window was not hidden"
anotar_vistas
xdotool mousemove --window "$icono" 8 8
sleep 0.3
xdotool mousemove --window "$icono" 10 10
esperar nueva_ventana || falla "the icon's tip did not show"
sleep 0.5  # the tip fades in
import -window root -crop 320x80+0+0 +repage "$docs/velora-pista.png"
anotar_vistas
xdotool click 3
esperar nueva_ventana || falla "the icon's menu did not open"
sleep 0.5  # the menu fades in
import -window root -crop 260x110+0+0 +repage "$docs/velora-bandeja.png"
GUION

mkdir -p docs
xvfb-run -a -s "-screen 0 1600x1200x24" bash "$carpeta/guion.sh" "$carpeta" "$PWD/docs"
echo "captura.sh: wrote docs/velora.png, velora-oscura-kde.png, velora-oscura-adwaita.png, velora-16pt.png," \
  "velora-historial.png, velora-inactividad.png, velora-pista.png and velora-bandeja.png"
