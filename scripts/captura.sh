#!/usr/bin/env bash
# Takes the README's pictures of Velora: the real program on a virtual X server with a window
# manager (openbox), under Spanish regional settings (es_ES.UTF-8: decimal commas), with a
# settings file of three programs beside a copy of it, one of them running:
#   docs/velora.png          the window with the report of one program shown, on a desktop
#                            with Qt's own settings (9 point font, Fusion);
#   docs/velora-oscura-kde.png, docs/velora-oscura-adwaita.png
#                            the same on dark desktops, through qt6ct: KDE's Breeze Dark colours
#                            (tests/fixtures/esquema_oscuro_kde.conf) with a 10 point font, and
#                            the Adwaita-Dark style with an 11 point font;
#   docs/velora-16pt.png     the same with a 16 point desktop font;
#   docs/velora-bandeja.png  the window hidden into a notification area (trayer's panel) and the
#                            icon's right-click menu open.
# Run it again whenever the window changes.
# Usage: scripts/captura.sh [velora executable]   (default: builds into build/ and uses that)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh all

velora="${1:-}"
if [[ -z "$velora" ]]; then
  ./scripts/build.sh
  velora=build/app/velora
fi
[[ -x "$velora" ]] || { echo "captura.sh: no executable at $velora" >&2; exit 1; }

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
cp "$velora" "$carpeta/velora"
# The window's module, which the program loads from beside itself.
cp "$(dirname "$velora")/velora_ventana.so" "$carpeta/"
cat > "$carpeta/velora.INI" <<'INI'
[Diseño web]
Activo=N
Fecha inicio=3/4/24
Minutos=750
Precio Hora=35

[Mantenimiento]
Activo=N
Fecha inicio=2/12/24
Minutos=95
Precio Hora=28.5

[Tienda en línea]
Activo=S
Fecha inicio=5/6/24
Hora inicio=9:15:00
Minutos=40
Precio Hora=42.75
INI

./scripts/escritorio_qt6ct.sh "$carpeta/kde" 10 Fusion "$PWD/tests/fixtures/esquema_oscuro_kde.conf"
./scripts/escritorio_qt6ct.sh "$carpeta/adwaita" 11 Adwaita-Dark
./scripts/escritorio_qt6ct.sh "$carpeta/grande" 16 Fusion

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
docs="$2"
export LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS  # the tray icon in the panel below, not on a D-Bus host

falla() { echo "captura.sh: $*" >&2; exit 1; }
openbox >/dev/null 2>&1 & wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# The window with the report of "Diseño web" open, into docs/$1; any further arguments are the
# desktop's qt6ct settings folder.
retratar() {
  local archivo="$1" ajustes="${2:-}"
  if [[ -n "$ajustes" ]]; then
    XDG_CONFIG_HOME="$ajustes" QT_QPA_PLATFORMTHEME=qt6ct "$carpeta/velora" & pid=$!
  else
    "$carpeta/velora" & pid=$!
  fi
  trap 'kill "$pid" "$wm" 2>/dev/null || true' EXIT
  ventana=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velora 1\.0\.2$' | head -n 1)
  xdotool windowactivate --sync "$ventana"
  sleep 0.3
  local alto
  alto=$(xwininfo -id "$ventana" | sed -n 's/^ *Height: //p')
  xdotool type --delay 30 'Diseño web'
  xdotool key alt+n
  # The report shows once the window has grown to the report area's height, 176/68 times the
  # compact one.
  local crecida=""
  for _ in $(seq 50); do
    (( $(xwininfo -id "$ventana" | sed -n 's/^ *Height: //p') * 68 >= alto * 170 )) && { crecida=1; break; }
    sleep 0.1
  done
  [[ -n "$crecida" ]] || falla "the report did not open for $archivo"
  # Moves the pointer away, so that no tooltip shows, and waits for a tick of the clock.
  xdotool mousemove 1000 700
  sleep 1.2
  import -frame -window "$ventana" "$docs/$archivo"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
retratar velora.png
retratar velora-oscura-kde.png "$carpeta/kde"
retratar velora-oscura-adwaita.png "$carpeta/adwaita"
retratar velora-16pt.png "$carpeta/grande"

# The notification area: trayer's panel at the top left on a desktop of one colour, the window
# hidden into it, and the icon's menu opened with a right click.
display -window root -size 640x480 xc:'#5a7fa8' || true  # sets the background, then reports 1
trayer --edge top --align left --widthtype pixel --width 120 --heighttype pixel --height 24 \
  >/dev/null 2>&1 & panel_pid=$!
"$carpeta/velora" & pid=$!
trap 'kill "$pid" "$panel_pid" "$wm" 2>/dev/null || true' EXIT
panel=$(timeout 20 xdotool search --sync --classname '^panel$' | head -n 1)
ventana=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velora 1\.0\.2$' | head -n 1)
xdotool windowactivate --sync "$ventana"
sleep 0.5
xdotool mousemove --window "$ventana" 50 50 click 3
sleep 0.5
xdotool key Down Down Return
icono=""
for _ in $(seq 50); do
  icono=$(xwininfo -id "$panel" -tree | sed -n 's/^ *\(0x[0-9a-f]*\) .*("velora" .*/\1/p' | head -n 1)
  [[ -n "$icono" ]] && break
  sleep 0.1
done
[[ -n "$icono" ]] || falla "no icon in the notification area"
sleep 0.5
xdotool mousemove --window "$icono" 10 10 click 3
sleep 0.8
import -window root -crop 200x64+0+0 +repage "$docs/velora-bandeja.png"
GUION

mkdir -p docs
xvfb-run -a -s "-screen 0 1024x768x24" bash "$carpeta/guion.sh" "$carpeta" "$PWD/docs"
echo "captura.sh: wrote docs/velora.png, velora-oscura-kde.png, velora-oscura-adwaita.png, velora-16pt.png and velora-bandeja.png"
