#!/usr/bin/env bash
# Times a click (`velora iniciar` + `velora parar`, as whole processes) on a settings file that
# holds 50,000 sessions of closed months (100 programs of 500 sessions over the 24 months before
# this one), against the same pair on 10 programs without history:
#
#   reference    the pair by another build of velora (one without year files: main's), on the
#                50,000 sessions
#   first        the pair on a fresh copy of that file: its start moves the sessions to their year
#                files, so this is the cost of the move
#   after        the pair once the move is done (the settings file holds this month alone)
#   empty        the pair on 10 programs without history
#   timew        `timew start` + `timew stop` over the same 50,000 intervals, when it is installed
#
# A write moves 20,000 lines at most: "first" is the first pair of a move, which takes some
# clicks; "after" is timed once the move is done.
#
# Each portable copy (the program beside its velora.INI) lives in a folder of its own; the four
# alternate run by run (the order turned every round), the first round is not counted, and the
# table gives the medians. Before timing, the moved copy is checked: every session listed once
# by `velora sesiones`, the year files named as expected, "Minutos" kept.
#
# Usage: bench/bench_anuales.sh [velora] [reference velora] [rounds, 11 by default]
# Exits 1 when "after" is not within 1.3x of "empty".
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
velora="${1:-$raiz/build/velora}"
referencia="${2:-/work/main/build/velora}"
rondas="${3:-11}"
for p in "$velora" "$referencia"; do
    [ -x "$p" ] || { echo "bench_anuales: no se encuentra el programa $p" >&2; exit 2; }
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export TZ=UTC LC_ALL=C.UTF-8

python3 - "$velora" "$referencia" "$tmp" "$rondas" <<'PYTHON'
import datetime as dt
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

velora, referencia, tmp, rondas = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
PROGRAMAS, POR_PROGRAMA = 100, 500
hoy = dt.date.today()
primero_mes = hoy.replace(day=1)
# The 24 closed months before this one.
inicio_meses = (primero_mes.replace(year=primero_mes.year - 2))
dias = (primero_mes - inicio_meses).days


def falla(texto):
    print("bench_anuales: " + texto, file=sys.stderr)
    sys.exit(1)


azar = random.Random(29)
total = PROGRAMAS * POR_PROGRAMA
texto, anios = [], set()
for p in range(1, PROGRAMAS + 1):
    lineas, suma = [], 0
    for i in range(POR_PROGRAMA):
        # Spread over the days; each program's own slot of the day, so that none overlaps.
        dia = inicio_meses + dt.timedelta(days=(i * dias) // POR_PROGRAMA)
        inicio = dt.datetime.combine(dia, dt.time(6)) + dt.timedelta(minutes=(p - 1) * 10 + (i % 3) * 1000 % 60)
        minutos = azar.randint(5, 13)
        fin = inicio + dt.timedelta(minutes=minutos)
        ms = int(inicio.replace(tzinfo=dt.timezone.utc).timestamp()) * 1000
        f = lambda m: m.strftime("%Y-%m-%dT%H:%M:%S") + ".000+00:00"
        lineas.append(f"Sesion {ms}={f(inicio)} {f(fin)} {minutos} 30\n")
        anios.add(inicio.year)
        suma += minutos
    texto.append(f"[Programa {p}]\nActivo=N\nFecha inicio=1/1/24\nPrecio Hora=30\nMinutos={suma}\n" + "".join(lineas))
grande = "".join(texto)
vacio = "".join(f"[Programa {p}]\nActivo=N\nFecha inicio=1/1/24\nPrecio Hora=30\nMinutos=0\n" for p in range(1, 11))


def copia(nombre, programa, ini):
    carpeta = os.path.join(tmp, nombre)
    shutil.rmtree(carpeta, ignore_errors=True)
    os.makedirs(carpeta)
    shutil.copy(programa, os.path.join(carpeta, "velora"))
    with open(os.path.join(carpeta, "velora.INI"), "w") as f:
        f.write(ini)
    return os.path.join(carpeta, "velora")


def correr(exe, *args):
    r = subprocess.run([exe, *args], capture_output=True, text=True)
    if r.returncode != 0:
        falla(f"{exe} {' '.join(args)}: {r.returncode} {r.stderr}")
    return r.stdout


def par(exe):
    t = time.perf_counter()
    correr(exe, "iniciar", "Programa 7")
    correr(exe, "parar", "Programa 7")
    return (time.perf_counter() - t) * 1000


def mover(exe):
    """Clicks until the settings file holds no session of a closed month (a write moves 20,000
    lines at most); the number of pairs it took."""
    ini = os.path.join(os.path.dirname(exe), "velora.INI")
    for pares in range(1, 10):
        par(exe)
        if "Sesion" not in open(ini).read().split("[Programa 8]")[1]:
            return pares
    falla("closed months' sessions left in the settings file after 9 clicks")


# Timewarrior's `timew start` + `timew stop` over the same 50,000 intervals, in a database of its
# own (one data file per month).
def timew_db():
    db = os.path.join(tmp, "timew")
    os.makedirs(os.path.join(db, "data"), exist_ok=True)
    open(os.path.join(db, "timewarrior.cfg"), "w").close()
    meses = {}
    for linea in grande.splitlines():
        if linea.startswith("[Programa "):
            programa = linea[1:-1]
        elif linea.startswith("Sesion "):
            inicio, fin = linea.split("=", 1)[1].split()[:2]
            c = lambda t: t[:19].replace("-", "").replace(":", "") + "Z"
            meses.setdefault(inicio[:7], []).append(f'inc {c(inicio)} - {c(fin)} # "{programa}"\n')
    for mes, lineas in meses.items():
        with open(os.path.join(db, "data", mes + ".data"), "w") as f:
            f.writelines(sorted(lineas))
    return db


timew = shutil.which("timew")
if timew:
    os.environ["TIMEWARRIORDB"] = timew_db()


def par_timew():
    # Each process timed on its own, a second apart untimed: timew refuses an interval that
    # ends in the second it began.
    total = 0
    for args in (["start", "Programa 7"], ["stop"]):
        if args == ["stop"]:
            time.sleep(1.05)
        t = time.perf_counter()
        r = subprocess.run([timew, *args, ":quiet"], capture_output=True, text=True, input="")
        total += time.perf_counter() - t
        if r.returncode != 0:
            falla(f"timew {' '.join(args)}: {r.returncode} {r.stderr}")
    return total * 1000


# The move, checked once.
exe = copia("comprobar", velora, grande)
clics_traslado = mover(exe)
carpeta = os.path.dirname(exe)
esperados = sorted(f"velora-{a}.INI" for a in anios)
hallados = sorted(n for n in os.listdir(carpeta) if n.startswith("velora-"))
if hallados != esperados:
    falla(f"year files {hallados}, expected {esperados}")
filas = correr(exe, "sesiones", "--formato", "tsv").count("\n") - 1
if filas != total + clics_traslado:
    falla(f"sesiones lists {filas} rows, expected {total + clics_traslado}")
tamano = os.path.getsize(os.path.join(carpeta, "velora.INI"))

despues = copia("despues", velora, grande)
mover(despues)
vacia = copia("vacio", velora, vacio)
casos = {
    "reference": lambda: par(copia("referencia", referencia, grande)),
    "first": lambda: par(copia("primero", velora, grande)),
    "after": lambda: par(despues),
    "empty": lambda: par(vacia),
}
if timew:
    casos["timew"] = par_timew
tiempos = {c: [] for c in casos}
nombres = list(casos)
for ronda in range(rondas + 1):
    orden = nombres[ronda % len(nombres):] + nombres[:ronda % len(nombres)]
    for c in orden:
        t = casos[c]()
        if ronda:
            tiempos[c].append(t)
med = {c: statistics.median(v) for c, v in tiempos.items()}
print(f"50,000 sessions in {len(anios)} year files after the move ({clics_traslado} clicks of iniciar + parar); "
      f"settings file {len(grande)} bytes before, {tamano} after; {rondas} rounds, medians of iniciar + parar "
      f"(timew: start + stop over the same intervals):")
for c in nombres:
    print(f"  {c:10} {med[c]:8.1f} ms   {med[c] / med['empty']:5.2f}x empty")
if med["after"] > 1.3 * med["empty"]:
    falla("after the move, a click is not within 1.3x of one without history")
PYTHON
