#!/usr/bin/env bash
# Times velora against Timewarrior as whole processes, over the same 50,000 sessions: 100
# programs of 500 sessions each over two years, as velora.INI for velora (a portable copy of the
# program beside it) and as Timewarrior's monthly data files for timew, one tag per program.
#
#   velora sesiones --formato csv                   against  timew export        goal 2× faster
#   velora informe NOMBRE --desde D --hasta H       against  timew summary D - H+1 NOMBRE
#                                                                                goal 10× faster
#
# The two programs alternate run by run (the order swapped every other round), the first round of
# each is not counted, and the table gives the median wall time of each command. Both data sets
# are checked before any timing: the generated velora.INI against what `velora nuevo` and
# `velora anotar` write for the same sessions, byte for byte, and the timew data file against
# what `timew track` writes; then the row counts of both exports and the period's total of both
# reports. Installs Timewarrior from the system's packages when timew is missing.
#
# Usage: bench/bench_timew.sh [path to velora] [runs of each command, 11 by default]
# Exits 1 when a goal is not met. With BENCH_TIMEW_GUARDAR=1 the data sets stay in the folder
# that it names, to look into a figure (TZ=Europe/Madrid, TIMEWARRIORDB=<folder>/timew).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
velora="${1:-$raiz/build/velora}"
rondas="${2:-11}"
if [ ! -x "$velora" ]; then
    echo "bench_timew: no se encuentra el programa $velora (constrúyalo o dé su ruta)" >&2
    exit 2
fi
if ! command -v timew >/dev/null 2>&1; then
    apt-get install -y --no-install-recommends timewarrior >/dev/null 2>&1 ||
        { apt-get update -qq && apt-get install -y --no-install-recommends timewarrior >/dev/null; }
fi

tmp="$(mktemp -d)"
if [ -n "${BENCH_TIMEW_GUARDAR:-}" ]; then
    trap 'echo "datos en $tmp" >&2' EXIT
else
    trap 'rm -rf "$tmp"' EXIT
fi
# Sessions lie between 07:00 and 23:06 local time, away from the summer-time changes; both
# programs read and show them in this zone.
export TZ=Europe/Madrid

python3 - "$velora" "$tmp" "$rondas" <<'PYTHON'
import datetime as dt
import glob
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import time
from decimal import Decimal
from fractions import Fraction
from zoneinfo import ZoneInfo

velora_origen, tmp, rondas = sys.argv[1], sys.argv[2], int(sys.argv[3])
zona = ZoneInfo("Europe/Madrid")
UTC = dt.timezone.utc

PROGRAMAS, POR_PROGRAMA = 100, 500
TOTAL = PROGRAMAS * POR_PROGRAMA
PRIMER_DIA, DIAS = dt.date(2024, 11, 1), 730
HUECO = 14  # minutes between the starts of two sessions of a day; the first at 07:00
DESDE, HASTA = dt.date(2025, 1, 1), dt.date(2025, 12, 31)
NOMBRE = "Programa 7"


def falla(texto):
    print("bench_timew: " + texto, file=sys.stderr)
    sys.exit(1)


# --- The sessions: one timeline without overlaps (as Timewarrior keeps it), each slot given to a
# program at random, 500 to each; lengths of 5 to 13 minutes to the second.
azar = random.Random(27)
precios = {p: azar.choice([20, 25, 30, 35.5, 42, 47.25, 60]) for p in range(1, PROGRAMAS + 1)}
dueños = [p for p in range(1, PROGRAMAS + 1) for _ in range(POR_PROGRAMA)]
azar.shuffle(dueños)
sesiones = {p: [] for p in precios}  # program -> [(start, end)] as aware local datetimes
todas = []                           # (start, end, program) in time order
k = 0
for dia in range(DIAS):
    hasta_k = (dia + 1) * TOTAL // DIAS
    fecha = PRIMER_DIA + dt.timedelta(days=dia)
    for j in range(hasta_k - k):
        ingenuo = dt.datetime.combine(fecha, dt.time(7)) + dt.timedelta(minutes=j * HUECO)
        inicio = ingenuo.replace(tzinfo=zona)
        fin = (inicio.astimezone(UTC) + dt.timedelta(seconds=azar.randint(300, 780))).astimezone(zona)
        p = dueños[k + j]
        sesiones[p].append((inicio, fin))
        todas.append((inicio, fin, p))
    k = hasta_k
assert k == TOTAL


def nombre(p):
    return f"Programa {p}"


def numero(x):
    # The shortest text that reads back as the same double, without ".0" on whole numbers.
    x = float(x)
    return str(int(x)) if x.is_integer() else repr(x)


def iso(momento):
    d = momento.utcoffset()
    signo = "-" if d < dt.timedelta(0) else "+"
    segundos = abs(int(d.total_seconds()))
    return momento.strftime("%Y-%m-%dT%H:%M:%S") + f".000{signo}{segundos // 3600:02}:{segundos % 3600 // 60:02}"


def ms(momento):
    return int(momento.timestamp()) * 1000


def minutos(inicio, fin):
    return (fin - inicio).total_seconds() / 60


def redondeo_binario(x, bits):
    # x (a positive Fraction) rounded to `bits` significant bits, ties to even.
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    escala = Fraction(2) ** (bits - 1 - e)
    return Fraction(round(x * escala)) / escala


def texto_guardado(x):
    # A total as the file stores it: rounded to 18 significant digits, then cut to 15, rounding
    # up on a 16th digit of 5 or more; "." as the decimal mark (the C locale's).
    mantisa, exponente = format(x, ".17e").split("e")
    cifras = mantisa.replace(".", "")
    quince = int(cifras[:15]) + (cifras[15] >= "5")
    return format(Decimal(quince).scaleb(int(exponente) - 14).normalize(), "f")


def seccion(p, fecha_inicio, lista):
    # The section that `velora nuevo` and one `velora anotar` per session write, in that order:
    # each session adds its seconds / 60 to "Minutos" in long double, the total is stored with
    # 15 digits, and the session holds the difference that the stored total gained, to 15 digits.
    precio = numero(precios[p])
    total, texto_total = 0.0, "0"
    lineas = []
    for inicio, fin in lista:
        segundos = Fraction(int((fin - inicio).total_seconds()))
        largo = redondeo_binario(redondeo_binario(segundos / 60, 64) + Fraction(total), 64)
        texto_total = texto_guardado(float(largo))
        m = float(format(float(texto_total) - total, ".15g"))  # what the total gained, to 15 digits
        total = float(texto_total)
        lineas.append(f"Sesion {ms(inicio)}={iso(inicio)} {iso(fin)} {numero(m)} {precio}\n")
    cabecera = f"[{nombre(p)}]\nActivo=N\nFecha inicio={fecha_inicio}\nPrecio Hora={precio}\nMinutos={texto_total}\n"
    return cabecera + "".join(lineas)


def ejecutar(orden, **kw):
    r = subprocess.run(orden, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        falla(f"{' '.join(orden)} salió con {r.returncode}: {r.stderr.strip()}")
    return r.stdout


def carpeta_velora(nombre_carpeta):
    carpeta = os.path.join(tmp, nombre_carpeta)
    os.mkdir(carpeta, 0o700)
    programa = os.path.join(carpeta, "velora")
    shutil.copy2(velora_origen, programa)
    open(os.path.join(carpeta, "velora.INI"), "w").close()
    ayuda = ejecutar([programa, "--help"])
    linea = next((l for l in ayuda.splitlines() if l.startswith("Archivo de configuración:")), "")
    if "(junto al programa)" not in linea:
        falla("velora no toma el velora.INI de su carpeta: " + linea)
    return programa, os.path.join(carpeta, "velora.INI")


# --- What velora writes for a few of these sessions, by its own commands: a whole-minute one, one
# with seconds, one in summer time and one in winter time.
muestra = sesiones[1]
elegidas = sorted({
    next(s for s in muestra if minutos(*s).is_integer()),
    next(s for s in muestra if not minutos(*s).is_integer()),
    next(s for s in muestra if s[0].utcoffset() == dt.timedelta(hours=2)),
    next(s for s in muestra if s[0].utcoffset() == dt.timedelta(hours=1)),
})
prueba, prueba_ini = carpeta_velora("prueba")
ejecutar([prueba, "nuevo", nombre(1), numero(precios[1])])
for inicio, fin in elegidas:
    ejecutar([prueba, "anotar", nombre(1), inicio.strftime("%Y-%m-%d %H:%M:%S"), fin.strftime("%Y-%m-%d %H:%M:%S")])
escrito = open(prueba_ini, encoding="utf-8", newline="").read()
fecha_inicio = next(l for l in escrito.splitlines() if l.startswith("Fecha inicio=")).split("=", 1)[1]
# Sessions of closed months go to the year files beside it: the lines of all of them, in the order
# that each file holds them, against the generated section's.
escrito_todo = escrito.splitlines()
for anual in sorted(glob.glob(os.path.join(os.path.dirname(prueba_ini), "velora-*.INI"))):
    escrito_todo += [l for l in open(anual, encoding="utf-8", newline="").read().splitlines() if l.startswith("Sesion ")]
if sorted(escrito_todo) != sorted(seccion(1, fecha_inicio, elegidas).splitlines()):
    falla("el velora.INI generado no es el que escribe velora anotar:\n" + "\n".join(escrito_todo) + "\n---\n"
          + seccion(1, fecha_inicio, elegidas))

# --- Velora's data: a portable copy with its velora.INI.
velora, ini = carpeta_velora("velora")
with open(ini, "w", encoding="utf-8", newline="") as f:
    for p in range(1, PROGRAMAS + 1):
        f.write(seccion(p, fecha_inicio, sesiones[p]))
# As velora keeps them: the closed months in year files, which writes make (20,000 lines each).
for k in range(1, 10):
    if not any(l.startswith("Sesion ") for l in open(ini, encoding="utf-8")):
        break
    ejecutar([velora, "nuevo", f"Relleno {k}", "0"])

# --- Timewarrior's data: one file per month of the start in UTC, as timew track writes them.
def linea_timew(inicio, fin, p):
    z = lambda m: m.astimezone(UTC).strftime("%Y%m%dT%H%M%SZ")
    return f'inc {z(inicio)} - {z(fin)} # "{nombre(p)}"\n'


def base_timew(nombre_carpeta):
    base = os.path.join(tmp, nombre_carpeta)
    os.makedirs(os.path.join(base, "data"))
    open(os.path.join(base, "timewarrior.cfg"), "w").close()
    return base


prueba_tw = base_timew("prueba-timew")
entorno_prueba = dict(os.environ, TIMEWARRIORDB=prueba_tw)
inicio, fin = muestra[0]
ejecutar(["timew", "track", inicio.strftime("%Y-%m-%dT%H:%M:%S"), "-", fin.strftime("%Y-%m-%dT%H:%M:%S"), nombre(1)],
         env=entorno_prueba)
mes = inicio.astimezone(UTC).strftime("%Y-%m")
escrito = open(os.path.join(prueba_tw, "data", mes + ".data"), encoding="utf-8").read()
if escrito != linea_timew(inicio, fin, 1):
    falla("la línea de timew generada no es la que escribe timew track:\n" + escrito + linea_timew(inicio, fin, 1))

base = base_timew("timew")
entorno_timew = dict(os.environ, TIMEWARRIORDB=base)
por_mes = {}
for inicio, fin, p in todas:
    por_mes.setdefault(inicio.astimezone(UTC).strftime("%Y-%m"), []).append(linea_timew(inicio, fin, p))
for mes, lineas in por_mes.items():
    with open(os.path.join(base, "data", mes + ".data"), "w", encoding="utf-8") as f:
        f.writelines(lineas)
with open(os.path.join(base, "data", "tags.data"), "w", encoding="utf-8") as f:
    f.write("{\n" + ",\n".join(f'  "{nombre(p)}":{{"count":{POR_PROGRAMA}}}'
                               for p in sorted(precios, key=nombre)) + "\n}")

# --- The same data on both sides.
filas = ejecutar([velora, "sesiones", "--formato", "csv"]).count("\n")
if filas != TOTAL + 1:
    falla(f"velora sesiones --formato csv da {filas} líneas, no {TOTAL + 1}")
intervalos = len(json.loads(ejecutar(["timew", "export"], env=entorno_timew)))
if intervalos != TOTAL:
    falla(f"timew export da {intervalos} intervalos, no {TOTAL}")

orden_informe = [velora, "informe", NOMBRE, "--desde", DESDE.isoformat(), "--hasta", HASTA.isoformat()]
rango = [DESDE.isoformat(), "-", (HASTA + dt.timedelta(days=1)).isoformat()]
orden_summary = ["timew", "summary", *rango, NOMBRE]
csv = ejecutar(orden_informe + ["--formato", "csv"]).splitlines()[1]
minutos_velora = float(csv.rsplit(",", 2)[1])
h, m, s = map(int, ejecutar(orden_summary, env=entorno_timew).split()[-1].split(":"))
minutos_timew = h * 60 + m + s / 60
esperados = sum(minutos(i, f) for i, f in sesiones[7] if DESDE <= i.date() <= HASTA)
if abs(minutos_velora - esperados) > 1e-6 or abs(minutos_timew - esperados) > 1e-6:
    falla(f"el periodo no suma lo mismo: velora {minutos_velora}, timew {minutos_timew}, datos {esperados}")
print(f"{TOTAL} sesiones en los dos; {NOMBRE} del {DESDE} al {HASTA}: {esperados:.2f} min en los dos")


# --- Timing.
def medir(orden, entorno):
    t = time.perf_counter()
    r = subprocess.run(orden, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=entorno)
    t = time.perf_counter() - t
    if r.returncode != 0:
        falla(f"{' '.join(orden)} salió con {r.returncode}")
    return t * 1000


def alternar(a, b):
    tiempos = ([], [])
    for ronda in range(rondas + 1):
        orden = (0, 1) if ronda % 2 == 0 else (1, 0)
        for i in orden:
            ms_ = medir(*(a, b)[i])
            if ronda:
                tiempos[i].append(ms_)
    return statistics.median(tiempos[0]), statistics.median(tiempos[1])


casos = [
    ("velora sesiones --formato csv", [velora, "sesiones", "--formato", "csv"],
     "timew export", ["timew", "export"], 2),
    (f"velora informe '{NOMBRE}' --desde {DESDE} --hasta {HASTA}", orden_informe,
     f"timew summary {' '.join(rango)} '{NOMBRE}'", orden_summary, 10),
]
entorno_velora = dict(os.environ)
filas_tabla = []
for nombre_v, orden_v, nombre_t, orden_t, meta in casos:
    mv, mt = alternar((orden_v, entorno_velora), (orden_t, entorno_timew))
    razon = mt / mv
    filas_tabla.append((nombre_v, mv, f"{razon:.1f}×", f"≥ {meta}×", "sí" if razon >= meta else "NO"))
    filas_tabla.append((nombre_t, mt, "", "", ""))
# The floor of a process of each: start-up and exit with nothing read.
suelo_v, suelo_t = alternar(([velora, "--version"], entorno_velora), (["timew", "--version"], entorno_timew))
filas_tabla.append(("velora --version (suelo)", suelo_v, "", "", ""))
filas_tabla.append(("timew --version (suelo)", suelo_t, "", "", ""))

ancho = max(len(f[0]) for f in filas_tabla)
print(f"\nmedianas de {rondas} ejecuciones de cada orden, alternadas\n")
print(f"{'orden':<{ancho}}  {'mediana ms':>10}  {'razón':>6}  {'meta':>6}  cumplida")
for orden, mediana, razon, meta, cumplida in filas_tabla:
    print(f"{orden:<{ancho}}  {mediana:>10.1f}  {razon:>6}  {meta:>6}  {cumplida}")
sys.exit(0 if all(f[4] != "NO" for f in filas_tabla) else 1)
PYTHON
