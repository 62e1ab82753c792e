#!/usr/bin/env bash
# Starts the real velora on a virtual X server, adds a program through the keyboard as a user
# would (name, Alt+A, a price, Enter), closes it with Alt+S and checks the settings file.
# Usage: smoke_velora.sh <path of the velora executable>. Exit 77 (skipped) without xvfb-run.
set -euo pipefail

velora="$1"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed: smoke test skipped"
  exit 77
fi
for herramienta in xdotool xwininfo; do
  command -v "$herramienta" >/dev/null || { echo "$herramienta is not installed" >&2; exit 1; }
done

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
# A copy of the program keeps its settings file, velora.INI beside it, in the temporary folder.
cp "$velora" "$carpeta/velora"

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
"$carpeta/velora" & pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

buscar() {  # the id of the visible window titled exactly $1
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}
ventana=$(buscar 'Velora 1\.0\.2')
geometria=$(xwininfo -id "$ventana")
grep -q 'Absolute upper-left X: *232$' <<<"$geometria" || { echo "wrong left: $geometria" >&2; exit 1; }
grep -q 'Absolute upper-left Y: *239$' <<<"$geometria" || { echo "wrong top: $geometria" >&2; exit 1; }
grep -q 'Width: 263$' <<<"$geometria" && grep -q 'Height: 68$' <<<"$geometria" \
  || { echo "wrong size: $geometria" >&2; exit 1; }

# No window manager runs on the virtual server: give the keyboard focus by hand.
xdotool windowfocus --sync "$ventana"
sleep 0.3
xdotool type --delay 30 'Prueba humo'
xdotool key alt+a
caja=$(buscar 'Precio hora\.\.\.')
xdotool windowfocus --sync "$caja"
sleep 0.3
xdotool type --delay 30 '35'
xdotool key Return

for _ in $(seq 100); do
  grep -qx 'Precio Hora=35' "$carpeta/velora.INI" 2>/dev/null && break
  sleep 0.1
done
xdotool windowfocus --sync "$ventana"
sleep 0.3
xdotool key alt+s
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "velora did not close on Alt+S" >&2; exit 1; fi
wait "$pid" || { echo "velora exited with an error" >&2; exit 1; }
GUION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$carpeta/guion.sh" "$carpeta"

ini="$carpeta/velora.INI"
[[ -f "$ini" ]] || { echo "no settings file was written" >&2; exit 1; }
echo "--- velora.INI"; cat "$ini"
mapfile -t lineas < "$ini"
[[ ${#lineas[@]} -eq 4 ]] || { echo "expected 4 lines" >&2; exit 1; }
[[ "${lineas[0]}" == "[Prueba humo]" ]] || { echo "wrong header" >&2; exit 1; }
[[ "${lineas[1]}" == "Activo=N" ]] || { echo "wrong Activo" >&2; exit 1; }
[[ "${lineas[2]}" =~ ^Fecha\ inicio=.+ ]] || { echo "wrong Fecha inicio" >&2; exit 1; }
[[ "${lineas[3]}" == "Precio Hora=35" ]] || { echo "wrong Precio Hora" >&2; exit 1; }
echo "smoke test passed"
