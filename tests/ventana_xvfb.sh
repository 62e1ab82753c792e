#!/usr/bin/env bash
# The real velora on a virtual X server with a window manager (openbox), a D-Bus session and the
# accessibility bus, as a screen-reader user's desktop has them, checked through what a screen
# reader reads (the AT-SPI tree) and through the keyboard:
#   - the names, descriptions and states that the AT-SPI tree gives (the clock's time, a running
#     program's entry, the report area's controls not showing, the link taking the focus);
#   - a program started by the command line shows as running in the list within two seconds;
#   - while another program holds the settings file's lock, a click waits and the window goes on:
#     the clock ticks and the waiting line shows; the click finishes when the lock goes;
#   - Enter and keypad Enter press the focused button;
#   - a 16 point desktop font (through qt6ct) gives a window at least 1.3 times as wide and high;
#   - beside a StatusNotifier host that draws only what items export over D-Bus
#     (anfitrion_sni.py), the window hidden into it offers "Mostrar", "Parar «<name>»" for each
#     running program and "Salir" in the exported menu, a program started by the command line
#     meanwhile comes into it (announced as a new layout) and its item stops it; "Mostrar"
#     brings the window back, as the host's activation does; the icon's tip is titled
#     "Velora (por Quirvant)" and its text names the running program.
# Usage: ventana_xvfb.sh <path of the velora executable>. Exit 77 (skipped) without xvfb-run.
set -euo pipefail

velora="$1"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed: window test skipped"
  exit 77
fi
for herramienta in xdotool xwininfo xprop openbox dbus-run-session flock /usr/libexec/at-spi-bus-launcher; do
  command -v "$herramienta" >/dev/null || { echo "$herramienta is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
done
for paquete in qt6ct python3-pyatspi; do
  dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q 'install ok installed' \
    || { echo "$paquete is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
done

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
cp "$velora" "$carpeta/velora"
# The window's module, which the program loads from beside itself.
cp "$(dirname "$velora")/velora_ventana.so" "$carpeta/"
cp "$(dirname "$0")/anfitrion_sni.py" "$carpeta/"
"$(dirname "$0")/../scripts/escritorio_qt6ct.sh" "$carpeta/config" 7.5
"$(dirname "$0")/../scripts/escritorio_qt6ct.sh" "$carpeta/config16" 16

# The application's AT-SPI tree, one line per object: role|name|description|showing|focusable;
# with an argument N, N times, 1.2 seconds apart, each followed by a line "--".
cat > "$carpeta/arbol.py" <<'PY'
import sys
import time
import pyatspi

def volcar(objeto, nivel=0):
    estado = objeto.getState()
    print('  ' * nivel + '|'.join([objeto.getRoleName(), objeto.name or '', objeto.description or '',
                                   'visible' if estado.contains(pyatspi.STATE_SHOWING) else 'oculto',
                                   'enfocable' if estado.contains(pyatspi.STATE_FOCUSABLE) else '-']))
    for i in range(objeto.childCount):
        hijo = objeto.getChildAtIndex(i)
        if hijo is not None:
            volcar(hijo, nivel + 1)

veces = int(sys.argv[1]) if len(sys.argv) > 1 else 1
for aplicacion in pyatspi.Registry.getDesktop(0):
    if aplicacion is not None and (aplicacion.name or '').lower() == 'velora':
        for vez in range(veces):
            if vez:
                time.sleep(1.2)
            volcar(aplicacion)
            print('--', flush=True)
        sys.exit(0)
sys.exit(1)
PY

cat > "$carpeta/guion.sh" <<'GUION'
set -Eeuo pipefail
carpeta="$1"
ini="$carpeta/velora.INI"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORMTHEME=qt6ct
export XDG_CONFIG_HOME="$carpeta/config"
falla() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & bus=$!
trap 'kill "${wm:-}" "$bus" 2>/dev/null || true' EXIT
# A loaded machine may take a while to start the window manager; one that has not come up
# within ten seconds (seen once in a run of every test at once) is started again.
for intento in 1 2; do
  openbox >/dev/null 2>&1 & wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
    sleep 0.1
  done
  kill "$wm" 2>/dev/null || true
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || falla "openbox did not start"

esperar() {  # polls a condition for up to $1 tenths of a second
  local veces=$1; shift
  for _ in $(seq "$veces"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
arbol() { /usr/bin/python3 "$carpeta/arbol.py" "$@" 2>/dev/null; }
en_arbol() { local t; t=$(arbol); grep -qF -- "$1" <<<"$t"; }
activo() { sed -n "/^\[$1\]/,/^\[/s/^Activo=//p" "$ini"; }
activo_es() { [[ $(activo "$1") == "$2" ]]; }
arrancar() {
  "$carpeta/velora" & pid=$!
  trap 'kill "$pid" "$wm" "$bus" 2>/dev/null || true' EXIT
  ventana=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velora 1\.0\.2$' | head -n 1)
  xdotool windowactivate --sync "$ventana"
  sleep 0.3
}
cerrar() { kill "$pid"; wait "$pid" 2>/dev/null || true; }

printf '[Alfa]\nActivo=N\n[Beta]\nActivo=S\nHora inicio=9:05:00\n' > "$ini"
arrancar
esperar 50 en_arbol 'push button|Añadir|' || falla "no AT-SPI tree: $(arbol)"

# What a screen reader reads. The clock's name carries the time from its first tick, a second
# after the window is made: the tree is read once it does (the check below fails if it never
# does).
esperar 20 en_arbol 'label|Hora: ' || true
arbol > "$carpeta/arbol.txt"
for linea in 'combo box|Programa|' 'list item|Beta|en marcha desde las ' 'label|Hora: ' \
             'link|Página web de Norbatec|Abre https://www.norbatec.es en el navegador|visible|enfocable' \
             'push button|Guardar|Guarda el informe en un fichero|oculto|' \
             'push button|Ocultar informe|Oculta el informe|oculto|' 'text|Informe|Datos del programa: nombre, precio por hora, tiempo e importe|oculto|' \
             'push button|Salir|Cierra la ventana; los contadores siguen en marcha|visible|enfocable'; do
  grep -qF -- "$linea" "$carpeta/arbol.txt" || falla "not in the AT-SPI tree: $linea"$'\n'"$(cat "$carpeta/arbol.txt")"
done
grep -qF 'list item|Alfa||' "$carpeta/arbol.txt" || falla "Alfa is said to run"

# The command line starts Alfa: its entry says so within two seconds.
"$carpeta/velora" iniciar Alfa
esperar 20 en_arbol 'list item|Alfa|en marcha desde las' || falla "the command line's start did not show: $(arbol)"

# Another copy holds the writers' lock (on the lock file beside the settings file) for 4.8
# seconds (the window waits 5) while Alt+P stops Alfa: two looks at the tree 1.2 seconds apart
# find the waiting line and the clock's name changed, and the stop lands once the lock goes.
xdotool type --delay 30 'Alfa'
flock -x "$carpeta/.velora.INI.cerrojo" sleep 4.8 & cerrojo=$!
sleep 0.3
xdotool key alt+p
sleep 0.3
arbol 2 > "$carpeta/espera.txt"
kill -0 "$cerrojo" 2>/dev/null || falla "the looks took longer than the lock"
activo_es Alfa S || falla "the stop went through under the lock: $(cat "$ini")"
grep -qF 'label|Esperando al archivo de configuración…|Avisa de que la ventana espera al archivo de configuración|visible' "$carpeta/espera.txt" \
  || falla "no waiting line while the lock is held: $(cat "$carpeta/espera.txt")"
mapfile -t horas < <(sed -n 's/^ *label|\(Hora: [^|]*\)|.*/\1/p' "$carpeta/espera.txt")
[[ ${#horas[@]} -eq 2 && "${horas[0]}" != "${horas[1]}" ]] || falla "the clock stood still while waiting: ${horas[*]}"
wait "$cerrojo"
esperar 30 activo_es Alfa N || falla "the stop did not land after the lock went"
esperar 20 en_arbol 'label|Esperando al archivo de configuración…|Avisa de que la ventana espera al archivo de configuración|oculto' \
  || falla "the waiting line stayed"

# Enter on the focused "&Iniciar" (Tab twice from the name), keypad Enter on "&Parar" (three
# times), each time from the name's box, clicked.
pulsar_con() {  # $1: how many Tabs from the name; $2: the key
  xdotool mousemove --window "$ventana" 40 10 click 1
  sleep 0.2
  xdotool key ctrl+a
  xdotool type --delay 30 'Alfa'
  for _ in $(seq "$1"); do xdotool key Tab; done
  xdotool key "$2"
}
pulsar_con 2 Return
esperar 30 activo_es Alfa S || falla "Enter did not press the focused button"
pulsar_con 3 KP_Enter
esperar 30 activo_es Alfa N || falla "keypad Enter did not press the focused button"
cerrar

# A 16 point desktop font.
XDG_CONFIG_HOME="$carpeta/config16" arrancar
datos=$(xwininfo -id "$ventana")
ancho=$(sed -n 's/^ *Width: //p' <<<"$datos")
alto=$(sed -n 's/^ *Height: //p' <<<"$datos")
(( ancho * 10 >= 263 * 13 && alto * 10 >= 68 * 13 )) || falla "at 16 points the window is only ${ancho}x$alto"
cerrar

# A StatusNotifier host that draws only exported menus.
sni() { /usr/bin/python3 "$carpeta/anfitrion_sni.py" "$@"; }
sni vigilar "$carpeta/elementos" & anfitrion=$!
trap 'kill "$anfitrion" "$wm" "$bus" 2>/dev/null || true' EXIT
esperar 50 test -e "$carpeta/elementos.listo" || falla "the StatusNotifier watcher did not start"
arrancar
trap 'kill "$pid" "$anfitrion" "$wm" "$bus" 2>/dev/null || true' EXIT
sleep 0.3
xdotool mousemove --window "$ventana" 50 50 click 3
sleep 0.5
xdotool key Down Down Return
esperar 50 test -s "$carpeta/elementos" || falla "no item registered with the StatusNotifier watcher"
elemento=$(head -n 1 "$carpeta/elementos")
no_visible() { ! xdotool search --onlyvisible --name '^Velora 1\.0\.2$' >/dev/null 2>&1; }
esperar 50 no_visible || falla "the window did not go into the notification area"
menu_sni=$(sni menu "$elemento" | paste -sd '|')
[[ "$menu_sni" == "Mostrar|Parar «Beta»|Salir" ]] || falla "the exported menu shows: $menu_sni"
# Alfa started by the command line: the menu announces a new layout, which the host reads with
# Alfa in it; its click stops Alfa in the file.
menu_sni=$(sni cambio "$elemento" "$carpeta/velora" iniciar Alfa | paste -sd '|')
[[ "$menu_sni" == "Mostrar|Parar «Alfa»|Parar «Beta»|Salir" ]] || falla "after a start the exported menu shows: $menu_sni"
sni pulsar "$elemento" "Parar «Alfa»"
esperar 50 activo_es Alfa N || falla "\"Parar «Alfa»\" from the exported menu did not stop Alfa"
pista=$(sni pista "$elemento")
[[ $(head -n 1 <<<"$pista") == "Velora (por Quirvant)" ]] || falla "the tip's title: $pista"
[[ $(tail -n +2 <<<"$pista") == "Beta: desde "* ]] || falla "the tip's text does not name Beta: $pista"
sni pulsar "$elemento" Mostrar
visible() { ! no_visible; }
esperar 50 visible || falla "Mostrar from the exported menu did not bring the window back"
ventana=$(xdotool search --onlyvisible --name '^Velora 1\.0\.2$' | head -n 1)
xdotool mousemove --window "$ventana" 50 50 click 3
sleep 0.5
xdotool key Down Down Return
esperar 50 no_visible || falla "the window did not go into the notification area again"
sni activar "$elemento"
esperar 50 visible || falla "the host's activation did not bring the window back"
cerrar
echo "ventana_xvfb: all checks passed"
GUION

xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash "$carpeta/guion.sh" "$carpeta"
