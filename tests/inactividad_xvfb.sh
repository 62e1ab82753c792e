#!/usr/bin/env bash
# The real velora on a virtual X server with a window manager: a program started by the command
# line, the desk left without input past the threshold (3 seconds, in the test's configuration
# file), then a key: the window asks "No ha habido actividad desde las <time> (<span>) con «Web»
# en marcha." and each answer, given with the keyboard, leaves the settings file that
# comprobar() rebuilds byte for byte from the instants it measured: the idle time begins at the
# test's last input, and "seguir" starts the meter again as the answer is given.
# Usage: inactividad_xvfb.sh <path of the velora executable>. Exit 77 (skipped) without xvfb-run.
set -euo pipefail

velora="$1"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed: idle test skipped"
  exit 77
fi
for herramienta in xdotool xwininfo xprop openbox python3; do
  command -v "$herramienta" >/dev/null || { echo "$herramienta is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
done

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
cp "$velora" "$carpeta/velora"
cp "$(dirname "$velora")/velora_ventana.so" "$carpeta/"
mkdir -p "$carpeta/config/velora"
printf '[Ventana]\nInactividad=3 s\n' > "$carpeta/config/velora/velora.conf"

# The settings file expected after an answer, from the file before the question, the instant
# at which the idle time began (between the two bounds of the test's last input) and, for
# "seguir", the instant of the answer (between its bounds); the instants the file holds are
# checked against those bounds, then the whole file is compared byte for byte.
cat > "$carpeta/comprobar.py" <<'PY'
import datetime, re, sys

antes, despues, respuesta, desde_min, desde_max, resp_min, resp_max = sys.argv[1:8]
antes = open(antes, encoding='utf-8').read()
despues = open(despues, encoding='utf-8').read()
desde_min, desde_max, resp_min, resp_max = map(int, (desde_min, desde_max, resp_min, resp_max))

def falla(texto):
    print('inactividad_xvfb: ' + texto + '\n--- antes\n' + antes + '--- despues\n' + despues, file=sys.stderr)
    sys.exit(1)

if respuesta == 'contarlo':
    if despues != antes:
        falla('"Contarlo" changed the file')
    sys.exit(0)

clave = dict(l.split('=', 1) for l in antes.splitlines()[1:])
arranque, ms_inicio, utc_inicio, _ = clave['Inicio sistema'].split()
ms_inicio, utc_inicio = int(ms_inicio), int(utc_inicio)
m = re.search(r'^Sesion %d=\S+ (\S+) ' % utc_inicio, despues, re.M)
if not m:
    falla('no session')
fin = datetime.datetime.fromisoformat(m.group(1))
fin_ms = round(fin.timestamp() * 1000)
if not desde_min - 100 <= fin_ms <= desde_max + 100:
    falla('the session ends at %d, not when the idle time began (%d..%d)' % (fin_ms, desde_min, desde_max))

def iso(ms):
    return datetime.datetime.fromtimestamp(ms / 1000, datetime.timezone.utc).isoformat(timespec='milliseconds')
def hora(ms):
    return datetime.datetime.fromtimestamp(ms / 1000).strftime('%H:%M:%S')
minutos = '%.15g' % ((fin_ms - utc_inicio) / 1000 / 60)
decimal = ',' if ',' in re.search(r'^Minutos=(.*)$', despues, re.M).group(1) else '.'
parada = ('Fin temporizador=%d\nHora fin=%s\nMinutos=%s\nSesion %d=%s %s %s 20\n'
          % (ms_inicio + fin_ms - utc_inicio, hora(fin_ms), minutos.replace('.', decimal), utc_inicio,
             iso(utc_inicio), iso(fin_ms), minutos))
esperado = antes.replace('Activo=S', 'Activo=N') + parada
if respuesta == 'seguir':
    nuevo = re.search(r'^Inicio sistema=(\S+) (\d+) (\d+) (\d+)$', despues, re.M)
    if not nuevo or nuevo.group(1) != arranque:
        falla('no new start')
    ms, utc, monotono = int(nuevo.group(2)), int(nuevo.group(3)), int(nuevo.group(4))
    if not resp_min <= utc <= resp_max:
        falla('the meter started again at %d, not at the answer (%d..%d)' % (utc, resp_min, resp_max))
    if abs((ms - ms_inicio) - (utc - utc_inicio)) > 1000:
        falla('the boot clock of the new start does not follow the clock')
    esperado = (antes.replace('Hora inicio=' + clave['Hora inicio'], 'Hora inicio=' + hora(utc))
                     .replace('Inicio temporizador=%d' % ms_inicio, 'Inicio temporizador=%d' % ms)
                     .replace(clave['Inicio sistema'], '%s %d %d %d' % (arranque, ms, utc, monotono))
               + parada)
if despues != esperado:
    falla('the file differs from\n' + esperado)
PY

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
cd "$carpeta"
export LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$carpeta/config"
unset DBUS_SESSION_BUS_ADDRESS  # the X server's idle time, not a desktop's
openbox >/dev/null 2>&1 & wm=$!
trap 'kill "$wm" "${pid:-}" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
ms() { date +%s%3N; }
pregunta() { xdotool search --onlyvisible --name '^Velora$' 2>/dev/null | head -n 1 || true; }

: > velora.INI
./velora nuevo Web 20
./velora &  pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Velora 1\.0\.2$' >/dev/null
# Each answer with the keys that give it in the question: the default, and the next buttons.
for respuesta in seguir parar contarlo; do
  ./velora iniciar Web
  cp velora.INI antes.INI
  sleep 0.3
  desde_min=$(ms); xdotool mousemove 300 300; desde_max=$(ms)
  sleep 4.5
  [[ -z "$(pregunta)" ]] || { echo "inactividad_xvfb: asked before any input" >&2; exit 1; }
  xdotool mousemove 310 310
  dialogo=""
  for _ in $(seq 100); do dialogo=$(pregunta); [[ -n "$dialogo" ]] && break; sleep 0.1; done
  [[ -n "$dialogo" ]] || { echo "inactividad_xvfb: no question after the idle time ($respuesta)" >&2; exit 1; }
  xdotool windowactivate --sync "$dialogo"
  case "$respuesta" in
    seguir) teclas=(Return) ;;
    parar) teclas=(Tab Return) ;;
    contarlo) teclas=(Tab Tab Return) ;;
  esac
  resp_min=$(ms); xdotool key "${teclas[@]}"
  for _ in $(seq 100); do [[ -z "$(pregunta)" ]] && break; sleep 0.1; done
  resp_max=$(ms)
  sleep 0.3
  python3 comprobar.py antes.INI velora.INI "$respuesta" "$desde_min" "$desde_max" "$resp_min" "$resp_max"
  [[ "$respuesta" == seguir ]] && ./velora parar Web 2>/dev/null
  [[ "$respuesta" == contarlo ]] && ./velora parar Web 2>/dev/null
  : > velora.INI
  ./velora nuevo Web 20
done
echo "inactividad_xvfb: every answer checked"
GUION

xvfb-run -a -s "-screen 0 1024x768x24" bash ${TRAZA:+-x} "$carpeta/guion.sh" "$carpeta"
