#!/usr/bin/env bash
# The window modes of the real velora on a virtual X server with a window manager that draws
# frames (openbox), driven with the mouse and keyboard as a user would: first with no
# notification area ("Ocultar en B.T." minimises the window), then beside the trayer panel's
# notification area: what the window manager is told (caption, taskbar name, no resize, no
# maximise, full screen refused), stay on top switched many times in place, hide into the panel,
# single, middle and double clicks on the icon, the focus back in the program's box after each
# way back, hide-show-hide, and the icon's right-click menu: "Mostrar", "Parar «Beta»" while
# Beta runs, and "Salir", which ends velora with the meter left running.
# Usage: bandeja_xvfb.sh <path of the velora executable>. Exit 77 (skipped) without xvfb-run.
set -euo pipefail

velora="$1"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed: tray test skipped"
  exit 77
fi
for herramienta in xdotool xwininfo xprop trayer openbox; do
  command -v "$herramienta" >/dev/null || { echo "$herramienta is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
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
# The window's module, which the program loads from beside itself.
cp "$(dirname "$velora")/velora_ventana.so" "$carpeta/"
# The window manager's own keys for full screen and maximise, which a user may press on any
# window; openbox's defaults bind neither.
cat > "$carpeta/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="W-F11"><action name="ToggleFullscreen"/></keybind>
    <keybind key="W-Up"><action name="ToggleMaximize"/></keybind>
  </keyboard>
</openbox_config>
XML

# A desktop font a little under the 8 points that the layout is drawn for, so that the window
# keeps the layout's own sizes (at 8 points or more it grows with the font).
"$(dirname "$0")/../scripts/escritorio_qt6ct.sh" "$carpeta/config" 7.5

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
export XDG_CONFIG_HOME="$carpeta/config" QT_QPA_PLATFORMTHEME=qt6ct
ini="$carpeta/velora.INI"
# Qt offers its icon to a D-Bus notification host when the session has one; here it must use
# the X11 notification area of the panel below.
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb

falla() { echo "FAIL: $*" >&2; exit 1; }

openbox --config-file "$carpeta/openbox.xml" >/dev/null 2>&1 & wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

buscar_ventana() { timeout 20 xdotool search --sync --onlyvisible --name '^Velora 1\.0\.2$' | head -n 1; }

# Polls a condition for up to ten seconds, room for a machine loaded by a build beside the
# tests.
esperar() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
mapeada() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
no_mapeada() { ! mapeada "$1"; }
# The shown window: Qt may give it a new id when it comes back from the notification area.
mostrada() {
  local id
  id=$(xdotool search --onlyvisible --name '^Velora 1\.0\.2$' 2>/dev/null | head -n 1)
  [[ -n "$id" ]] && ventana=$id
}
minimizada() { xprop -id "$ventana" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
activa() { [[ $(xdotool getactivewindow 2>/dev/null) == "$ventana" ]]; }
# The windows that velora has docked in the panel, that is its icons there.
iconos() { xwininfo -id "$panel" -tree | grep -c '("velora" ' || true; }
un_icono() { [[ $(iconos) -eq 1 ]]; }
ningun_icono() { [[ $(iconos) -eq 0 ]]; }
estado() { xprop -id "$ventana" _NET_WM_STATE 2>/dev/null; }
encima() { estado | grep -q '_NET_WM_STATE_ABOVE'; }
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
# The frame's outer corner and the client's size: what the window manager places.
marco() {
  local x y ancho alto izquierda arriba
  eval "$(xwininfo -id "$ventana" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p;
    s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p; s/^ *Width: \([0-9]*\)/ancho=\1/p; s/^ *Height: \([0-9]*\)/alto=\1/p')"
  read -r izquierda _ arriba _ < <(xprop -id "$ventana" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - izquierda)),$((y - arriba)) ${ancho}x$alto"
}
icono() { xwininfo -id "$panel" -tree | sed -n 's/^ *\(0x[0-9a-f]*\) .*("velora" .*/\1/p' | head -n 1; }
menu_de_ventana() {  # right click on the window; prints the menu's id
  # Qt lets go of the pointer a moment after a menu closes; a click before that is lost.
  sleep 0.3
  xdotool mousemove --window "$ventana" 50 50 click 3
  esperar hay_menu || falla "no menu on a right click on the window"
  menu
}
# The settings file's "Activo" of the one program it holds.
activo() { sed -n 's/^Activo=//p' "$ini"; }
activo_es() { [[ $(activo) == "$1" ]]; }
# The window is back and active, with the keyboard in the program's box: a letter goes into the
# name (where a focused push button would take it for its access letter: "e" would delete the
# program), Backspace takes it away, and Alt+I or Alt+P starts or stops the program so named.
foco_en_la_caja() {  # $1: how the window came back; $2: the key; $3: "Activo" after it
  esperar activa || falla "the window is not active after $1"
  local antes
  antes=$(activo)
  sleep 0.3
  xdotool key e
  sleep 0.5
  [[ $(activo) == "$antes" ]] || falla "a letter typed after $1 pressed a button: Activo=$(activo)"
  xdotool key BackSpace "$2"
  esperar activo_es "$3" || falla "the name's box did not have the keyboard after $1"
}

cerrar() {  # Alt+S, and velora must end without an error
  xdotool windowactivate --sync "$ventana"
  sleep 0.3
  xdotool key alt+s
  for _ in $(seq 100); do
    kill -0 "$velora_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$velora_pid" 2>/dev/null; then falla "velora did not close on Alt+S"; fi
  wait "$velora_pid" || falla "velora exited with an error"
}

# Without a notification area "Ocultar en B.T." minimises the window, which the window
# manager can bring back; the menu keeps its items.
"$carpeta/velora" & velora_pid=$!
trap 'kill "$velora_pid" "$wm_pid" 2>/dev/null || true' EXIT
ventana=$(buscar_ventana)
# The shown mode's menu: "Poner por encima", "Ocultar en B.T.", a separator, "Parar a las…",
# "Historial…" and "Preguntar tras inactividad".
m=$(menu_de_ventana)
alto2=$(alto "$m")
xdotool key Escape
esperar no_hay_menu || falla "the menu did not close"
menu_de_ventana >/dev/null
xdotool key Down Down Return
esperar no_hay_menu || falla "the menu did not close"
esperar minimizada || falla "the window was not minimised with no notification area to hide into"
xdotool windowactivate --sync "$ventana"
esperar mapeada "$ventana" || falla "the minimised window did not come back"
m=$(menu_de_ventana)
[[ $(alto "$m") == "$alto2" ]] || falla "the menu changed with no notification area"
xdotool key Escape
esperar no_hay_menu || falla "the menu did not close"
cerrar

# The panel at the top left, so that a menu opened at the cursor has room below and to the right.
trayer --edge top --align left --widthtype pixel --width 200 --heighttype pixel --height 24 \
  >/dev/null 2>&1 & panel_pid=$!
printf '[Beta]\nActivo=N\n' > "$ini"
"$carpeta/velora" & velora_pid=$!
trap 'kill "$velora_pid" "$panel_pid" "$wm_pid" 2>/dev/null || true' EXIT

panel=$(timeout 20 xdotool search --sync --classname '^panel$' | head -n 1)
ventana=$(buscar_ventana)
esperar activa || falla "the new window is not active"

# What the window manager reads: the caption with the version, the taskbar's name without it,
# one size (minimum and maximum alike), and in the Motif hints neither the resize function (2)
# nor maximise (16) nor "all functions" (1), and no resize handles (decoration 4).
datos=$(xprop -id "$ventana")
grep -qx '_NET_WM_NAME(UTF8_STRING) = "Velora 1.0.2"' <<<"$datos" || falla "caption: $(grep _NET_WM_NAME <<<"$datos")"
grep -qx '_NET_WM_ICON_NAME(UTF8_STRING) = "Velora"' <<<"$datos" || falla "taskbar name: $(grep _NET_WM_ICON_NAME <<<"$datos")"
grep -qx 'WM_ICON_NAME(STRING) = "Velora"' <<<"$datos" || falla "taskbar name: $(grep WM_ICON_NAME <<<"$datos")"
grep -q 'program specified minimum size: 263 by 68' <<<"$datos" \
  && grep -q 'program specified maximum size: 263 by 68' <<<"$datos" || falla "size hints: $datos"
read -r _ funciones decoraciones _ < <(sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = //p' <<<"$datos" | tr -d ',')
[[ -n "$funciones" ]] || falla "no Motif hints"
(( (funciones & (1 | 2 | 16)) == 0 && (funciones & 4) != 0 && (decoraciones & (1 | 4 | 64)) == 0 )) \
  || falla "Motif functions $funciones, decorations $decoraciones"
# The window manager offers no resize or maximise for it.
acciones=$(xprop -id "$ventana" _NET_WM_ALLOWED_ACTIONS)
grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE)' <<<"$acciones" && falla "the window manager allows $acciones"

# Full screen and maximise through the window manager's own keys: the window stays as it was.
lugar=$(marco)
for tecla in super+F11 super+Up; do
  xdotool key "$tecla"
  sleep 1
  estado | grep -qE 'FULLSCREEN|MAXIMIZED' && falla "$tecla left the window in $(estado)"
  [[ $(marco) == "$lugar" ]] || falla "$tecla moved or resized the window from $lugar to $(marco)"
done

# The program's name typed into the box, where the keyboard is when the window opens.
xdotool type --delay 30 'Beta'

# "Poner por encima" (the first item), four times: on top and back, on the same native window
# and in the same place each time.
poner_por_encima() {  # $1: whether it must end on top
  local antes=$ventana
  menu_de_ventana >/dev/null
  xdotool key Down Return
  if [[ "$1" == si ]]; then esperar encima || falla "not on top after \"Poner por encima\""
  else esperar no_encima || falla "still on top after \"Poner por encima\""; fi
  sleep 0.3
  mostrada || falla "the window went away after \"Poner por encima\""
  [[ "$ventana" == "$antes" ]] || falla "\"Poner por encima\" made the window anew"
  [[ $(marco) == "$lugar" ]] || falla "\"Poner por encima\" moved the window from $lugar to $(marco)"
}
for encima_al_final in si no si no si; do poner_por_encima "$encima_al_final"; done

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

# A double-click shows the window, in its place, still on top, and takes the icon away; the
# keyboard is back in the name's box.
xdotool mousemove --window "$(icono)" 10 10 click --repeat 2 --delay 60 1
esperar mostrada || falla "a double-click on the icon did not show the window"
esperar ningun_icono || falla "the icon stayed after the window came back: $(iconos)"
encima || falla "no longer on top after hiding and showing"
[[ $(marco) == "$lugar" ]] || falla "hiding and showing moved the window from $lugar to $(marco)"
grep -qx 'WM_ICON_NAME(STRING) = "Velora"' < <(xprop -id "$ventana" WM_ICON_NAME) \
  || falla "the taskbar name was lost when the window came back"
foco_en_la_caja "a double-click on the icon" alt+i S

# Hidden again: still exactly one icon.
menu_de_ventana >/dev/null
xdotool key Down Down Return
esperar no_mapeada "$ventana" || falla "the window is still shown after the second hide"
esperar un_icono || falla "expected one icon after hide-show-hide, found $(iconos)"
sleep 0.5
un_icono || falla "expected one icon after hide-show-hide, found $(iconos)"

# A right click on the icon opens the menu at the cursor: "Mostrar", then "Parar «Beta»" for the
# running program, then "Salir". Choosing "Parar «Beta»" stops Beta in the file and leaves the
# window in the notification area; the menu opened again lacks that item (and its separator), so
# it is lower; its first item, "Mostrar", then shows the window.
xdotool mousemove --window "$(icono)" 10 10 click 3
esperar hay_menu || falla "no menu on a right click on the icon"
m=$(menu)
eval "$(xdotool getmouselocation --shell)"
[[ $(esquina "$m") == "$X,$Y" ]] || falla "menu at $(esquina "$m"), the cursor at $X,$Y"
alto_con_parar=$(alto "$m")
(( alto_con_parar > 0 && alto_con_parar < alto2 )) \
  || falla "the icon's menu (three items) is $alto_con_parar high, the window's (four) $alto2"
xdotool key Down Down Return
esperar no_hay_menu || falla "the icon's menu did not close"
esperar activo_es N || falla "\"Parar «Beta»\" from the icon's menu did not stop Beta: Activo=$(activo)"
sleep 0.5
no_mapeada "$ventana" || falla "\"Parar «Beta»\" showed the window"
un_icono || falla "\"Parar «Beta»\" changed the icons: $(iconos)"
sleep 0.3
xdotool mousemove --window "$(icono)" 10 10 click 3
esperar hay_menu || falla "no menu on a second right click on the icon"
alto_sin_parar=$(alto "$(menu)")
(( alto_sin_parar < alto_con_parar )) \
  || falla "with Beta stopped the icon's menu is $alto_sin_parar high, with it running $alto_con_parar"
xdotool key Down Return
esperar mostrada || falla "\"Mostrar\" from the icon's menu did not show the window"
esperar ningun_icono || falla "the icon stayed after \"Mostrar\": $(iconos)"
foco_en_la_caja "\"Mostrar\"" alt+i S

# "Poner por encima" again: a normal window, still in its place.
poner_por_encima no

# "Salir", the icon's menu's last item, ends velora without an error and leaves Beta running:
# its meter needs no process.
menu_de_ventana >/dev/null
xdotool key Down Down Return
esperar no_mapeada "$ventana" || falla "the window is still shown after the last hide"
esperar un_icono || falla "expected one icon after the last hide, found $(iconos)"
sleep 0.3
xdotool mousemove --window "$(icono)" 10 10 click 3
esperar hay_menu || falla "no menu on a right click on the icon before \"Salir\""
xdotool key Up Return
for _ in $(seq 100); do
  kill -0 "$velora_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$velora_pid" 2>/dev/null; then falla "velora did not end on \"Salir\" from the icon's menu"; fi
wait "$velora_pid" || falla "velora exited with an error after \"Salir\""
activo_es S || falla "\"Salir\" stopped Beta: Activo=$(activo)"
GUION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$carpeta/guion.sh" "$carpeta"
echo "tray test passed"
