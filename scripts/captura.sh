#!/usr/bin/env bash
# Takes the README's picture of Velora, docs/velora.png: the real program on a virtual X server,
# with a settings file of two programs beside a copy of it and the report of one of them shown.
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
INI

cat > "$carpeta/guion.sh" <<'GUION'
set -euo pipefail
carpeta="$1"
destino="$2"
"$carpeta/velora" & pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

ventana=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velora 1\.0\.2$' | head -n 1)
# No window manager runs on the virtual server: give the keyboard focus by hand.
xdotool windowfocus --sync "$ventana"
sleep 0.3
xdotool type --delay 30 'Diseño web'
xdotool key alt+n
# The report shows once the window has grown to the report area's height.
for _ in $(seq 50); do
  xwininfo -id "$ventana" | grep -q 'Height: 176$' && break
  sleep 0.1
done
xwininfo -id "$ventana" | grep -q 'Height: 176$' || { echo "captura.sh: the report did not open" >&2; exit 1; }
# Moves the pointer away, so that no tooltip shows, and waits for a tick of the clock.
xdotool mousemove 600 400
sleep 1.2
import -window "$ventana" "$destino"
GUION

mkdir -p docs
xvfb-run -a -s "-screen 0 640x480x24" bash "$carpeta/guion.sh" "$carpeta" "$PWD/docs/velora.png"
echo "captura.sh: wrote docs/velora.png"
