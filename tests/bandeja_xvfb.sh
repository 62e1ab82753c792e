#!/usr/bin/env bash
# The window modes of the real velora on a virtual X server, driven with the mouse and keyboard
# as a user would: first with no notification area ("Ocultar en B.T." must not hide the window),
# then beside the trayer panel's notification area: stay on top, hide into the panel, single,
# middle and double clicks on the icon, hide-show-hide, and the icon's right-click menu with
# "Mostrar" only.
# Usage: bandeja_xvfb.sh <path of the velora executable>. Exit 77 (skipped) without xvfb-run.
set -euo pipefail

velora="$1"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed: tray test skipped"
  exit 77
fi
for herramienta in xdotool xwininfo xprop trayer; do
  command -v "$herramienta" >/dev/null || { echo "$herramienta is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
done

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
# A copy of the program keeps its settings file, velora.INI beside it, in the temporary folder.
cp "$velora" "$carpeta/velora"

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
# Qt offers its icon to a D-Bus notification host when the session has one; here it must use
# the X11 notification area of the panel below.
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb

falla() { echo "FAIL: $*" >&2; exit 1; }

buscar_ventana() { timeout 20 xdotool search --sync --onlyvisible --name '^Velora 1\.0\.2$' | head -n 1; }

# Polls a condition for up to five seconds.
esperar() {
  for _ in $(seq 50); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
mapeada() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
no_mapeada() { ! mapeada "$1"; }
# The windows that velora has docked in the panel, that is its icons there.
iconos() { xwininfo -id "$panel" -tree | grep -c '("velora" ' || true; }
un_icono() { [[ $(iconos) -eq 1 ]]; }
ningun_icono() { [[ $(iconos) -eq 0 ]]; }
encima() { xprop -id "$ventana" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_ABOVE'; }
no_encima() { ! encima; }
# The popup menu: velora's mapped top-level window that bypasses the window manager (the icon
# does too, but lives inside the panel). The clicks below move the pointer away at once, so
# that no tooltip opens.
menu() {
  for id in $(xdotool search --onlyvisible --classname '^velora$' 2>/dev/null); do
    local datos
    datos=$(xwininfo -id "$id" -tree)
    grep -q 'Parent window id: .*(the root window)' <<<"$datos" || continue
    xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && { echo "$id"; return 0; }
  done
  return 1
}
hay_menu() { menu >/dev/null; }
no_hay_menu() { ! hay_menu; }
alto() { xwininfo -id "$1" | sed -n 's/^ *Height: //p'; }
esquina() { xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | paste -sd, -; }
icono() { xwininfo -id "$panel" -tree | sed -n 's/^ *\(0x[0-9a-f]*\) .*("velora" .*/\1/p' | head -n 1; }
menu_de_ventana() {  # right click on the window; prints the menu's id
  # Qt lets go of the pointer a moment after a menu closes; a click before that is lost.
  sleep 0.3
  xdotool mousemove --window "$ventana" 50 50 click 3
  esperar hay_menu || falla "no menu on a right click on the window"
  menu
}

cerrar() {  # Alt+S, and velora must end without an error
  xdotool windowfocus --sync "$ventana"
  sleep 0.3
  xdotool key alt+s
  for _ in $(seq 100); do
    kill -0 "$velora_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$velora_pid" 2>/dev/null; then falla "velora did not close on Alt+S"; fi
  wait "$velora_pid" || falla "velora exited with an error"
}

# Without a notification area "Ocultar en B.T." leaves the window in view: it asks for the
# window to be minimised, which needs a window manager, and none runs here. The menu keeps
# its items.
"$carpeta/velora" & velora_pid=$!
trap 'kill "$velora_pid" 2>/dev/null || true' EXIT
ventana=$(buscar_ventana)
# The shown mode's menu: two items, "Poner por encima" and "Ocultar en B.T.".
m=$(menu_de_ventana)
alto2=$(alto "$m")
xdotool key Escape
esperar no_hay_menu || falla "the menu did not close"
menu_de_ventana >/dev/null
xdotool key Down Down Return
esperar no_hay_menu || falla "the menu did not close"
sleep 0.5
mapeada "$ventana" || falla "the window was hidden with no notification area to come back from"
m=$(menu_de_ventana)
[[ $(alto "$m") == "$alto2" ]] || falla "the menu changed with no notification area"
xdotool key Escape
esperar no_hay_menu || falla "the menu did not close"
cerrar

# The panel at the top left, so that a menu opened at the cursor has room below and to the right.
trayer --edge top --align left --widthtype pixel --width 200 --heighttype pixel --height 24 \
  >/dev/null 2>&1 & panel_pid=$!
"$carpeta/velora" & velora_pid=$!
trap 'kill "$velora_pid" "$panel_pid" 2>/dev/null || true' EXIT

panel=$(timeout 20 xdotool search --sync --classname '^panel$' | head -n 1)
ventana=$(buscar_ventana)

# "Poner por encima" (the first item): on top, shown again in the same place. Qt makes the
# window anew for the change, under a new id.
poner_por_encima() {
  local anterior=$ventana
  menu_de_ventana >/dev/null
  xdotool key Down Return
  esperar no_mapeada "$anterior" || falla "the window was not made anew for \"Poner por encima\""
  ventana=$(buscar_ventana)
  [[ -n "$ventana" ]] || falla "the window did not come back after \"Poner por encima\""
  [[ $(esquina "$ventana") == "232,239" ]] || falla "moved to $(esquina "$ventana")"
}
poner_por_encima
esperar encima || falla "not on top after \"Poner por encima\""

# "Ocultar en B.T." (the second item): the window goes, one icon comes.
menu_de_ventana >/dev/null
xdotool key Down Down Return
esperar no_mapeada "$ventana" || falla "the window is still shown after \"Ocultar en B.T.\""
esperar un_icono || falla "expected one icon, found $(iconos)"

# A single left click and a middle click on the icon do nothing.
xdotool mousemove --window "$(icono)" 10 10 click 1 mousemove 500 500
sleep 1
xdotool mousemove --window "$(icono)" 10 10 click 2 mousemove 500 500
sleep 1
no_mapeada "$ventana" || falla "a single or middle click showed the window"
un_icono || falla "a single or middle click changed the icons: $(iconos)"
no_hay_menu || falla "a single or middle click opened a menu"

# A double-click shows the window, still on top, and takes the icon away.
xdotool mousemove --window "$(icono)" 10 10 click --repeat 2 --delay 60 1
esperar mapeada "$ventana" || falla "a double-click on the icon did not show the window"
esperar ningun_icono || falla "the icon stayed after the window came back: $(iconos)"
encima || falla "no longer on top after hiding and showing"

# Hidden again: still exactly one icon.
menu_de_ventana >/dev/null
xdotool key Down Down Return
esperar no_mapeada "$ventana" || falla "the window is still shown after the second hide"
esperar un_icono || falla "expected one icon after hide-show-hide, found $(iconos)"
sleep 0.5
un_icono || falla "expected one icon after hide-show-hide, found $(iconos)"

# A right click on the icon opens the menu at the cursor with one item, "Mostrar". With items
# of one height h and a frame p, the shown mode's menu is p + 2h high; this one must be p + h:
# one item less, and what is left beside that item, p, less than an item. Choosing its first
# item must then show the window.
xdotool mousemove --window "$(icono)" 10 10 click 3
esperar hay_menu || falla "no menu on a right click on the icon"
m=$(menu)
eval "$(xdotool getmouselocation --shell)"
[[ $(esquina "$m") == "$X,$Y" ]] || falla "menu at $(esquina "$m"), the cursor at $X,$Y"
alto1=$(alto "$m")
h=$(( alto2 - alto1 ))
(( h > 0 && alto1 - h >= 0 && alto1 - h < h )) \
  || falla "the icon's menu is $alto1 high, the window's $alto2 with two items: not one item"
xdotool key Down Return
esperar mapeada "$ventana" || falla "\"Mostrar\" from the icon's menu did not show the window"
esperar ningun_icono || falla "the icon stayed after \"Mostrar\": $(iconos)"

# "Poner por encima" again: a normal window.
poner_por_encima
esperar no_encima || falla "still on top after the second \"Poner por encima\""

cerrar
GUION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$carpeta/guion.sh" "$carpeta"
echo "tray test passed"
