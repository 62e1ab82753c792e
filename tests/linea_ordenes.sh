#!/usr/bin/env bash
# The command line through the real program, with no X server: each verb and option, its output,
# its messages and its exit status, one step after another on one settings file, and what the
# steps stored in it. Then the verbs under Spain's regional settings (decimal comma).
# A copy of the program in a temporary folder keeps its settings file there: an empty velora.INI
# beside it, as a portable copy has, since none is ever made beside the program.
# Usage: linea_ordenes.sh <path of the velora executable>
set -uo pipefail

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
cp "$1" "$carpeta/velora"
ini="$carpeta/velora.INI"
: > "$ini"
unset DISPLAY WAYLAND_DISPLAY
# The regional settings that velora runs under, given to each run alone (the shell itself
# would complain of a locale that the system has not installed).
regional=C.UTF-8

fallos=0
pasos=0
falla() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }

# paso STATUS STDOUT STDERR ARGUMENT...: runs velora with the arguments and compares its exit
# status, and its standard output (one final line feed aside) and error as whole texts. An expected text that begins with
# "~" is an extended regular expression for the whole text; any other is the exact text.
coincide() {
  if [[ "$2" == "~"* ]]; then [[ "$1" =~ ^${2:1}$ ]]; else [[ "$1" == "$2" ]]; fi
}
paso() {
  local estado_esperado="$1" salida_esperada="$2" errores_esperados="$3"
  shift 3
  pasos=$((pasos + 1))
  local salida errores estado
  salida=$(LC_ALL="$regional" "$carpeta/velora" "$@" 2>"$carpeta/errores"; echo "|$?")
  estado=${salida##*|}
  salida=${salida%|*}
  local que="velora $*"
  # What is written ends with a line feed (and no carriage return before it).
  [[ -z "$salida" || "$salida" == *[^$'\r']$'\n' ]] || falla "$que: stdout does not end with a plain line feed"
  salida=${salida%$'\n'}
  errores=$(cat "$carpeta/errores")
  [[ "$estado" == "$estado_esperado" ]] || falla "$que: status $estado, expected $estado_esperado"
  coincide "$salida" "$salida_esperada" || falla "$que: stdout [$salida], expected [$salida_esperada]"
  coincide "$errores" "$errores_esperados" || falla "$que: stderr [$errores], expected [$errores_esperados]"
}

# clave SECCION CLAVE VALOR: the value of the key in the first section of that name, exactly.
clave() {
  local valor
  valor=$(awk -v s="[$1]" -v k="$2" '
    $0 == s { dentro = !visto; visto = 1; next }
    /^\[/ { dentro = 0 }
    dentro && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$ini")
  [[ "$valor" == "$3" ]] || falla "[$1] $2=[$valor], expected [$3]"
}

uso='velora: Pruebe «velora --help» para ver las órdenes.'
hora='[0-9]{1,2}:[0-9]{2}:[0-9]{2}'
precio_malo() { echo "velora: «$1» no es un precio: escriba un número con, como mucho, un separador decimal, «.» o «,», y sin separador de millares (velora precio NOMBRE PRECIO, por ejemplo velora precio \"Web de Ana\" 35,5). No se ha hecho nada."; }
no_existe_anadir='velora: El programa no existe, añádalo primero.'
no_existe_eliminado='velora: El programa no existe o ya ha sido eliminado.'
no_existe_o_ha_sido='velora: El programa no existe o ha sido eliminado.'

# Options and usage errors; none of them touches the settings file.
#    status stdout      stderr                                                              arguments
paso 0      '1.0.2.12'  ''                                                                  --version
paso 0      '1.0.2.12'  ''                                                                  -v
paso 2      ''          "velora: opción desconocida: --nada"$'\n'"$uso"                      --nada
paso 2      ''          "velora: opción desconocida: -x"$'\n'"$uso"                          -x lista
paso 2      ''          "velora: falta la orden."$'\n'"$uso"                                 --
paso 2      ''          "velora: orden desconocida: borrar"$'\n'"$uso"                       borrar A
paso 2      ''          "velora: orden desconocida: parra. ¿Quería decir «parar»?"$'\n'"$uso"  parra A
paso 2      ''          "velora: orden desconocida: Informes. ¿Quería decir «informe»?"$'\n'"$uso"  help Informes
paso 2      ''          "velora: formato desconocido: «xml» (texto, tsv, csv o json)."$'\n'"velora: Pruebe «velora help lista» para ver cómo se usa."  lista --formato xml
paso 2      ''          "velora: la orden «nuevo» no admite --formato."$'\n'"velora: Pruebe «velora help nuevo» para ver cómo se usa."  nuevo A --formato json
paso 2      ''          "velora: falta el valor de --formato (texto, tsv, csv o json)."$'\n'"$uso"  lista --formato
for mal in "lista A" "nuevo" "nuevo A 1 2" "precio A" "precio A 1 2" "iniciar" "parar A B" "informe" "eliminar A B" \
           "anotar A 10:00" "anotar A 9:00 10:00 11:00" "quitar-sesion A"; do
  read -ra argumentos <<<"$mal"
  uno="${argumentos[0]}"
  case "$uno" in
    lista) forma="velora lista [--formato texto|tsv|csv|json]" ;;
    informe) forma="velora informe NOMBRE [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD] [--formato texto|tsv|csv|json]" ;;
    parar) forma="velora parar NOMBRE [--a-las HORA | --con-suspension]" ;;
    eliminar) forma="velora eliminar NOMBRE [--con-suspension]" ;;
    nuevo) forma="velora nuevo NOMBRE [PRECIO]" ;;
    precio) forma="velora precio NOMBRE PRECIO" ;;
    anotar) forma="velora anotar NOMBRE INICIO FIN [--precio PRECIO]" ;;
    quitar-sesion) forma="velora quitar-sesion NOMBRE INICIO" ;;
    *) forma="velora $uno NOMBRE" ;;
  esac
  paso 2 '' "velora: número de argumentos equivocado; uso: $forma"$'\n'"velora: Pruebe «velora help $uno» para ver cómo se usa." "${argumentos[@]}"
done
# No arguments and no display: said so, rather than Qt's abort.
paso 1      ''          'velora: no hay pantalla gráfica; las órdenes funcionan sin ella (velora --help)'
# A display whose server is gone, or a Wayland display alone where Qt's Wayland plugin or the
# display's socket is missing: said so with the display's name, status 1, none of Qt's lines.
for pantalla in 'DISPLAY=:93' 'WAYLAND_DISPLAY=velora-prueba-0'; do
  errores=$(env "$pantalla" XDG_RUNTIME_DIR="$carpeta" LC_ALL="$regional" "$carpeta/velora" 2>&1 >/dev/null) && estado=0 || estado=$?
  nombre=${pantalla#*=}
  [[ $estado -eq 1 ]] || falla "$pantalla velora: status $estado, not 1: $errores"
  [[ "$errores" == "velora: no se puede abrir la pantalla «$nombre»: "*"; las órdenes funcionan sin ella (velora --help)" ]] ||
    falla "$pantalla velora said: $errores"
done
[[ -e "$ini" && ! -s "$ini" ]] || falla "an option or a usage error wrote the settings file"

# A verb loads no library of the window's: neither Qt Gui, Widgets nor D-Bus, nor fontconfig.
cargadas=$(LD_DEBUG=files LC_ALL="$regional" "$carpeta/velora" lista 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u)
grep -q 'libQt6Core' <<<"$cargadas" || falla "LD_DEBUG showed no library loaded: [$cargadas]"
ventana=$(grep -E 'libQt6(Gui|Widgets|DBus)|libfontconfig|libxcb' <<<"$cargadas")
[[ -z "$ventana" ]] || falla "velora lista loaded the window's libraries: $ventana"

# The help names every verb and option, and the settings file in use.
ayuda=$(LC_ALL="$regional" "$carpeta/velora" --help) || falla "--help: status $?"
for esperado in 'Uso: velora [ORDEN [ARGUMENTOS...]]' '  lista ' '  nuevo NOMBRE [PRECIO] ' '  precio NOMBRE PRECIO ' \
                '  iniciar NOMBRE ' '  parar NOMBRE ' '  informe NOMBRE ' '  eliminar NOMBRE ' '  sesiones [NOMBRE] ' \
                '  anotar NOMBRE INICIO FIN' '  quitar-sesion NOMBRE INICIO' '  --precio PRECIO ' '  -h, --help ' \
                '  -v, --version ' "Archivo de configuración: $ini" "Copia de seguridad: ${ini%.INI}*.INI"; do
  grep -qF -- "$esperado" <<<"$ayuda" || falla "--help lacks [$esperado]"
done
[[ "$(LC_ALL="$regional" "$carpeta/velora" -h)" == "$ayuda" ]] || falla "-h differs from --help"

# The verbs, one after another on one file.
#    status stdout                                          stderr                 arguments
paso 0      ''                                              ''                     lista
paso 0      ''                                              ''                     nuevo "Web de Ana" 35.5
paso 0      ''                                              ''                     nuevo Otro
paso 1      ''                                              'velora: El programa ya existe en la lista.'  nuevo "Web de Ana" 7
# A price that is not a number, or none, refuses the whole command: nothing is added.
paso 1      ''                                              "$(precio_malo abc)"   nuevo Malo abc
paso 1      ''                                              "$(precio_malo '')"    nuevo Vacio ""
paso 0      ''                                              ''                     nuevo -- -guion 3
paso 1      ''  'velora: «-5»: un precio por hora no puede ser negativo. No se ha hecho nada.'  nuevo -- Neg -5
paso 1      ''  'velora: «-2,5»: un precio por hora no puede ser negativo. No se ha hecho nada.'  precio -- -guion -2,5
paso 1      ''                                              'velora: El nombre del programa no puede contener saltos de línea.'  nuevo $'Dos\nlineas'
clave "Web de Ana" Activo N
clave "Web de Ana" "Precio Hora" 35.5
clave Otro "Precio Hora" 20
clave -guion "Precio Hora" 3
grep -q '^\[Dos\|^\[Malo\|^\[Vacio' "$ini" && falla "a refused add made a record"

paso 0      ''                                              ''                     precio Otro 12.25
paso 1      ''                                              "$(precio_malo doce)"  precio Otro doce
paso 1      ''                                              "$no_existe_eliminado" precio Nada 5
clave Otro "Precio Hora" 12.25

paso 0      ''                                              ''                     iniciar "Web de Ana"
clave "Web de Ana" Activo S
paso 1      ''                                              "~velora: El programa ya ha sido iniciado a las: $hora"  iniciar "Web de Ana"
paso 1      ''                                              "$no_existe_anadir"    iniciar Nada
paso 0      "~Web de Ana \(en marcha desde $hora, [0-9]+ s\)"$'\n'"Otro"$'\n'"-guion"  ''  lista
paso 0      ''                                              ''                     parar "Web de Ana"
clave "Web de Ana" Activo N
paso 1      ''                                              "~velora: El programa ya ha sido parado a las $hora"  parar "Web de Ana"
paso 1      ''                                              "$no_existe_o_ha_sido" parar Nada
grep -q '^\[Nada\]' "$ini" && falla "a stop or a price of an unknown name made a record"
# A stop never re-bills: not a deleted program, nor one never started.
paso 0      ''                                              ''                     nuevo Tienda
paso 1      ''                                              'velora: El programa no está en marcha.'  parar Tienda
paso 0      ''                                              ''                     eliminar Tienda
paso 1      ''                                              "$no_existe_o_ha_sido" parar Tienda
clave Tienda Activo ""
grep -q '^Minutos=' <(awk '/^\[Tienda\]/{d=1;next} /^\[/{d=0} d' "$ini") && falla "a stop of a deleted program billed it"
# Names: blanks alone are none; bytes that are not UTF-8 are refused before anything is read.
paso 1      ''                                              'velora: Debe introducir un nombre para el programa.'  nuevo "   "
paso 1      ''                                              'velora: el argumento 2 no es texto UTF-8 válido (¿un nombre escrito con otra codificación?); no se ha hecho nada.'  nuevo $'caf\xe9'
grep -q '^\[\]\|^\[caf' "$ini" && falla "a blank or non-UTF-8 name was stored"
# A start of another day is listed with its date.
printf '[Viejo]\nActivo=S\nFecha inicio=1/1/20\nHora inicio=5:00:00 pm\nInicio temporizador=1\n' >>"$ini"
paso 0      "~Web de Ana"$'\n'"Otro"$'\n'"-guion"$'\n'"Tienda \(eliminado\)"$'\n'"Viejo \(en marcha desde el 1/1/20 a las [^)]+\)"  ''  lista
paso 0      ''                                              '~velora: El inicio \(el 1/1/20 a las 5:00:00 pm\) no guarda en qué sesión del sistema se hizo, .* Se ha parado el contador de «Viejo» .*'  eliminar Viejo
# A stop of more than 12 hours across a restart says what it added once.
printf '[Reinicio]\nActivo=S\nInicio temporizador=5\nInicio sistema=otro-arranque 5 %s\n' "$(( $(date +%s%3N) - 13 * 3600000 ))" >>"$ini"
paso 0      ''                                              '~velora: El contador se inició en otra sesión del sistema \(antes de reiniciarlo, o en otro equipo\), el .+ a las [^.]+\. Se han sumado 13 h según el reloj\. Para parar a otra hora: velora parar NOMBRE --a-las HORA\.'  parar Reinicio
paso 0      ''                                              ''                     eliminar Reinicio

paso 0      $'Programa: Otro\nPrecio Hora: 12.25\nMinutos: 0\nImporte: 0'  ''      informe Otro
paso 0      $'~Programa: Web de Ana\nPrecio Hora: 35.5\nMinutos: [0-9.E-]+\nImporte: [0-9.E-]+'  ''  informe "Web de Ana"
paso 1      ''                                              "$no_existe_o_ha_sido" informe Nada
paso 0      ''                                              ''                     eliminar Otro
clave Otro Activo ""
clave Otro "Precio Hora" 12.25
paso 1      ''                                              "$no_existe_eliminado" eliminar Otro
paso 1      ''                                              "$no_existe_o_ha_sido" informe Otro
paso 0      $'Web de Ana\nOtro (eliminado)\n-guion\nTienda (eliminado)\nViejo (eliminado)\nReinicio (eliminado)'  ''  lista
LC_ALL="$regional" "$carpeta/velora" informe -- -guion | grep -q $'\r' && falla "the report holds a carriage return"

# The minutes that the stop stored are the report's.
minutos=$(awk -F= '$1 == "Minutos" { print $2; exit }' "$ini")
[[ "$minutos" =~ ^[0-9.E-]+$ ]] || falla "stored Minutos=[$minutos]"
LC_ALL="$regional" "$carpeta/velora" informe "Web de Ana" | grep -qxF "Minutos: $minutos" || falla "the report does not show Minutos=$minutos"

# Standard output that cannot be written: the verb fails, whatever it did.
LC_ALL="$regional" "$carpeta/velora" lista >/dev/full 2>"$carpeta/errores"
estado=$?
[[ $estado -eq 1 && "$(cat "$carpeta/errores")" == "velora: error de escritura: No queda espacio en el disco" ]] ||
  falla "lista > /dev/full: status $estado, stderr [$(cat "$carpeta/errores")]"

# An error that the window shows in its error box: the settings file cannot be written.
mv "$ini" "$ini.guardado"
mkdir "$ini"
paso 1      ''                                              "velora: Es un directorio: no se puede escribir el archivo «$ini». No se ha cambiado nada: el programa no se ha añadido."  nuevo Nuevo
rmdir "$ini"
: > "$ini"

# Spain's regional settings: the decimal comma in what is stored and shown. Qt carries its own
# locale data, so the system needs no Spanish locale installed.
regional=es_ES.UTF-8
paso 0      ''                                              ''                     nuevo X 12,5
paso 0      ''                                              ''                     nuevo Y 12.5
clave X "Precio Hora" 12,5
clave Y "Precio Hora" 12,5
paso 0      $'Programa: X\nPrecio Hora: 12,5\nMinutos: 0\nImporte: 0'  ''          informe X
paso 0      ''                                              ''                     precio X 0,75
paso 0      $'Programa: X\nPrecio Hora: 0,75\nMinutos: 0\nImporte: 0'  ''          informe X
paso 0      ''                                              ''                     iniciar X
paso 0      "~X \(en marcha desde $hora, [0-9]+ s\)"$'\n'"Y"        ''                     lista
# Deleting a running program stops it first, counts its time and says so (status 0).
paso 0      ''                                              '~velora: Se ha parado el contador de «X» y se han sumado [0-9]+ s antes de eliminarlo\.'  eliminar X
clave X Activo ""
grep -q '^Fin temporizador=' <(awk '/^\[X\]/{d=1;next} /^\[/{d=0} d' "$ini") || falla "the delete did not stop X"

# Each verb under each regional settings, its output in each form parsed back. The settings file
# holds a stopped program, a running one whose name needs quoting in every form, and a deleted
# one; the running one started at 2025-12-15 12:00:00 UTC, 13:00 in the time zone given (UTC+1).
raro=$'Ana, "la" del\tcafé'
fijo() {
  printf '[Web de Ana]\nActivo=N\nPrecio Hora=35.5\nMinutos=90\n'
  printf '[%s]\nActivo=S\nFecha inicio=12/15/25\nHora inicio=1:00:00 pm\nInicio temporizador=5000\n' "$raro"
  printf 'Inicio sistema=otro-arranque 5000 1765800000000\nPrecio Hora=2,5\nMinutos=6\n'
  printf '[Borrado]\nActivo=\nPrecio Hora=1\n'
}
lista_esperada=$(python3 -c 'import json, sys; print(json.dumps([
  {"nombre": "Web de Ana", "estado": "parado", "inicio": None},
  {"nombre": sys.argv[1], "estado": "en marcha", "inicio": "2025-12-15T13:00:00+01:00"},
  {"nombre": "Borrado", "estado": "eliminado", "inicio": None}]))' "$raro")
comprobar="$(dirname "$0")/comprobar_salida.py"
for regional in C.UTF-8 es_ES.UTF-8 de_DE.UTF-8; do
  case $regional in C.*) d=. ;; *) d=, ;; esac
  for forma in texto tsv csv json; do
    fijo >"$ini"
    declare -A esperado=(
      [lista]="$lista_esperada"
      [informe]='[{"programa": "Web de Ana", "precio_hora": 35.5, "minutos": 90, "importe": 53.25}]'
    )
    if [[ $forma == texto ]]; then
      # The text for people shows the tab escaped, as every control character.
      esperado[lista]=$(python3 -c 'import json, re, sys; print(json.dumps(["Web de Ana",
        re.escape(sys.argv[1].replace("\t", "\\t")) + r" \(en marcha desde el [^)]+\)", r"Borrado \(eliminado\)"]))' "$raro")
      esperado[informe]="[\"Programa: Web de Ana\", \"Precio Hora: 35\\\\${d}5\", \"Horas: 1\\\\${d}5\", \"Importe: 53\\\\${d}25\"]"
    fi
    for orden in lista informe; do
      argumentos=("$orden")
      [[ $orden == informe ]] && argumentos+=("Web de Ana")
      pasos=$((pasos + 1))
      salida=$(TZ=CET-1 LC_ALL=$regional "$carpeta/velora" "${argumentos[@]}" --formato "$forma" 2>"$carpeta/errores"; echo "|$?")
      [[ "${salida##*|}" == 0 && ! -s "$carpeta/errores" ]] || falla "$regional $orden $forma: status ${salida##*|}, stderr $(cat "$carpeta/errores")"
      python3 "$comprobar" "$forma" "${esperado[$orden]}" <<<"${salida%|*}" || falla "$regional $orden --formato $forma"
    done
  done
  # The price typed reads the same under every regional settings; a price that is not one
  # refuses the verb and leaves the record as it was.
  for precio in 7.25 7,25 +7.25; do
    fijo >"$ini"
    pasos=$((pasos + 1))
    LC_ALL=$regional "$carpeta/velora" nuevo Nuevo "$precio" && LC_ALL=$regional "$carpeta/velora" precio "Web de Ana" "$precio" ||
      falla "$regional: price $precio refused"
    for nombre in Nuevo "Web de Ana"; do
      python3 "$comprobar" json "[{\"programa\": \"$nombre\", \"precio_hora\": 7.25}]" \
        <<<"$(LC_ALL=$regional "$carpeta/velora" informe "$nombre" --formato json)" || falla "$regional: $nombre at $precio"
    done
  done
  for precio in "" abc 1.000,5 1,000.5 7,2,5 "7 25" 7.25e1 0x10 . - 1e999; do
    fijo >"$ini"
    cp "$ini" "$carpeta/antes"
    pasos=$((pasos + 1))
    LC_ALL=$regional "$carpeta/velora" nuevo Nuevo "$precio" 2>/dev/null; e1=$?
    LC_ALL=$regional "$carpeta/velora" precio "Web de Ana" "$precio" 2>/dev/null; e2=$?
    [[ $e1 == 1 && $e2 == 1 ]] || falla "$regional: price [$precio] gave status $e1 and $e2, expected 1"
    cmp -s "$ini" "$carpeta/antes" || falla "$regional: price [$precio] changed the settings file"
  done
  # A start, a stop and a delete under these settings, seen in the list for scripts.
  fijo >"$ini"
  pasos=$((pasos + 1))
  LC_ALL=$regional "$carpeta/velora" iniciar "Web de Ana" && LC_ALL=$regional "$carpeta/velora" parar "$raro" 2>/dev/null &&
    LC_ALL=$regional "$carpeta/velora" eliminar "Web de Ana" 2>/dev/null || falla "$regional: start, stop or delete failed"
  python3 "$comprobar" json "[{\"nombre\": \"Web de Ana\", \"estado\": \"eliminado\"}, {\"estado\": \"parado\", \"inicio\": null},
    {\"nombre\": \"Borrado\", \"estado\": \"eliminado\"}]" <<<"$(LC_ALL=$regional "$carpeta/velora" lista --formato json)" ||
    falla "$regional: the list after a start, a stop and a delete"
done

# The history: a stop at a given time records its session; the sessions of a period in each
# form, parsed back; the report of a period. UTC, so that the instants are fixed.
export TZ=UTC0
regional=C.UTF-8
# Started on 14 December 2026 at 08:00 UTC, with 100 minutes from before the history; no year
# files of the steps before (the sessions of closed months that their writes moved).
rm -f "$carpeta"/velora-*.INI
cat > "$ini" <<'INI'
[Web]
Activo=S
Minutos=100
Precio Hora=20
Inicio temporizador=1
Inicio sistema=otro-arranque 1 1797235200000
Sesion 1796716800000=2026-12-08T09:00:00.000+00:00 2026-12-08T10:30:00.000+00:00 90 40
[Otra, "con comas"]
Activo=N
Minutos=15
Sesion 1794906000000=2026-11-17T09:40:00.000+00:00 2026-11-17T09:55:00.000+00:00 15 30
INI
paso 2      ''                                              "~velora: --a-las espera .*"  parar Web --a-las 25:00
paso 1      ''                                              "~velora: La hora de parada .* es anterior al inicio del contador .*"  parar Web --a-las "2026-12-14 07:59"
paso 0      ''                                              ''                     parar Web --a-las "2026-12-14 09:30"
clave Web Minutos 190
clave Web Activo N
paso 0      $'Programa: Web\nPrecio Hora: varios\nHoras: 3\nImporte: 90'  ''  informe Web --desde 2026-12-01
paso 0      $'Programa: Web\nPrecio Hora: 20\nHoras: 1.5\nImporte: 30'  ''  informe Web --desde 2026-12-14 --hasta 2026-12-14
paso 2      ''                                              "~velora: la orden «lista» no admite --desde ni --hasta\..*"  lista --desde 2026-12-01
# A period whose first day comes after its last, and an option given twice, are usage errors:
# once they answered "Minutos: 0", or the last one won.
uso_informe='velora: Pruebe «velora help informe» para ver cómo se usa.'
paso 2      ''                                              "velora: --desde 2026-12-15 es posterior a --hasta 2026-12-14: el periodo no tiene ningún día"$'\n'"$uso_informe"  informe Web --desde 2026-12-15 --hasta 2026-12-14
paso 2      ''                                              "~velora: --desde 2026-12-15 es posterior a --hasta 2026-12-14: .*"  sesiones --hasta 2026-12-14 --desde=2026-12-15 --formato csv
paso 0      $'Programa: Web\nPrecio Hora: 20\nHoras: 1.5\nImporte: 30'  ''  informe Web --desde 2026-12-14 --hasta 2026-12-14
for dos in "--desde 2026-12-01 --desde 2026-11-01" "--hasta 2026-12-01 --hasta=2026-12-31" "--formato csv --formato json"; do
  read -ra opciones <<<"$dos"
  paso 2    ''                                              "velora: la opción ${opciones[0]%%=*} se ha dado dos veces."$'\n'"$uso"  informe Web "${opciones[@]}"
done
paso 2      ''                                              "velora: la opción --a-las se ha dado dos veces."$'\n'"$uso"  parar Web --a-las 10:00 --a-las 11:00
LC_ALL=C.UTF-8 "$carpeta/velora" sesiones --formato csv > "$carpeta/s.csv" || falla "sesiones --formato csv failed"
LC_ALL=C.UTF-8 "$carpeta/velora" sesiones --desde 2026-12-01 --formato json > "$carpeta/s.json" || falla "sesiones --formato json failed"
python3 - "$carpeta/s.csv" "$carpeta/s.json" <<'PY' || falla "the sessions read back wrong"
import csv, json, sys
filas = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
assert open(sys.argv[1], 'rb').read().count(b'\r\n') == 4, 'CSV lines end in CRLF'
assert filas == [
    ['programa', 'inicio', 'fin', 'minutos', 'precio_hora', 'importe'],
    ['Web', '2026-12-08T09:00:00+00:00', '2026-12-08T10:30:00+00:00', '90', '40', '60.00'],
    ['Web', '2026-12-14T08:00:00+00:00', '2026-12-14T09:30:00+00:00', '90', '20', '30.00'],
    ['Otra, "con comas"', '2026-11-17T09:40:00+00:00', '2026-11-17T09:55:00+00:00', '15', '30', '7.50'],
], filas
datos = json.load(open(sys.argv[2], encoding='utf-8'))
assert [d['programa'] for d in datos] == ['Web', 'Web'], datos
assert datos[1] == {'programa': 'Web', 'inicio': '2026-12-14T08:00:00+00:00', 'fin': '2026-12-14T09:30:00+00:00',
                    'minutos': 90, 'precio_hora': 20, 'importe': 30.0}, datos[1]
PY
LC_ALL=C.UTF-8 "$carpeta/velora" sesiones --formato tsv | python3 -c '
import sys
filas = [l.rstrip("\n").split("\t") for l in sys.stdin]
assert filas[0] == ["programa", "inicio", "fin", "minutos", "precio_hora", "importe"], filas
assert filas[2] == ["Web", "2026-12-14T08:00:00+00:00", "2026-12-14T09:30:00+00:00", "90", "20", "30.00"], filas
' || falla "sesiones --formato tsv reads back wrong"

# Sessions by hand: each added or removed with "Minutos" in the same replace; a refusal writes
# nothing and exits 1, a command line that cannot be read exits 2.
paso 0      ''                                              ''                     anotar Web "2026-12-10 09:00" "2026-12-10 10:00" --precio 30,5
clave Web Minutos 250
clave Web "Sesion 1796893200000" '2026-12-10T09:00:00.000+00:00 2026-12-10T10:00:00.000+00:00 60 30.5'
cp "$ini" "$carpeta/antes"
paso 1      ''                                              'velora: Se solapa con la sesión del 8 dic 2026 de 09:00:00 a 10:30:00. No se ha cambiado nada.'  anotar Web "2026-12-08 10:00" "2026-12-08 11:00"
paso 1      ''                                              'velora: El fin de la sesión debe ser posterior a su inicio. No se ha cambiado nada.'  anotar Web "2026-12-11 10:00" "2026-12-11 10:00"
paso 1      ''                                              'velora: El fin de la sesión (el 1 ene 2099 a las 10:00:00) todavía no ha llegado. No se ha cambiado nada.'  anotar Web 10:00 "2099-01-01 10:00"
paso 1      ''                                              "~velora: «-3e0» no es un precio: .*"  anotar Web "2026-12-11 10:00" "2026-12-11 11:00" --precio=-3e0
paso 1      ''                                              'velora: El precio por hora de la sesión (-3) no es válido: debe ser un número de 0 en adelante. No se ha cambiado nada.'  anotar Web "2026-12-11 10:00" "2026-12-11 11:00" --precio -3
paso 1      ''                                              "$no_existe_o_ha_sido" anotar Nada "2026-12-11 10:00" "2026-12-11 11:00"
paso 1      ''                                              'velora: «Web» no tiene ninguna sesión que empiece el 10 dic 2026 a las 09:00:01. No se ha cambiado nada.'  quitar-sesion Web "2026-12-10 09:00:01"
paso 2      ''                                              "~velora: FIN espera HH:MM\[:SS\] .*"  anotar Web 10:00 "2026-12-32 10:00"
paso 2      ''                                              "~velora: la orden «parar» no admite --precio\..*"  parar Web --precio 3
cmp -s "$ini" "$carpeta/antes" || falla "a refused anotar or quitar-sesion changed the settings file"
# Another program may bill the same time; the start as the listing for scripts writes it.
paso 0      ''                                              ''                     anotar 'Otra, "con comas"' "2026-12-08 10:00" "2026-12-08 10:30"
clave 'Otra, "con comas"' Minutos 45
inicio=$(LC_ALL=C.UTF-8 "$carpeta/velora" sesiones Web --desde 2026-12-10 --hasta 2026-12-10 --formato csv | tail -n 1 | cut -d, -f2)
[[ "$inicio" == 2026-12-10T09:00:00+00:00 ]] || falla "the listing's start: [$inicio]"
paso 0      ''                                              ''                     quitar-sesion Web "$inicio"
clave Web Minutos 190
clave Web "Sesion 1796893200000" ''
# A time of day alone is today's: a long session is added and said. Two sessions that start in
# the same second are not told apart by a start: neither is removed.
paso 0      ''                                              'velora: Se ha anotado en «Web» una sesión de 13 h.'  anotar Web "2026-12-01 08:00" "2026-12-01 21:00"
clave Web Minutos 970
printf '[Dos]\nActivo=N\nMinutos=0.01166\nSesion 1796716800000=2026-12-08T09:00:00.000+00:00 2026-12-08T09:00:00.300+00:00 0.005 20\nSesion 1796716800500=2026-12-08T09:00:00.500+00:00 2026-12-08T09:00:00.900+00:00 0.00666 20\n' >>"$ini"
cp "$ini" "$carpeta/antes"
paso 1      ''                                              'velora: «Dos» tiene 2 sesiones que empiezan el 8 dic 2026 a las 09:00:00, en el mismo segundo: quítela desde el historial de la ventana. No se ha cambiado nada.'  quitar-sesion Dos 2026-12-08T09:00:00+00:00
cmp -s "$ini" "$carpeta/antes" || falla "quitar-sesion of an ambiguous start changed the settings file"
# A stop at a given time whose span would cover a session of the program, or end at its start.
printf '[Corre]\nActivo=S\nMinutos=60\nInicio temporizador=1\nInicio sistema=otro-arranque 1 1796112000000\nSesion 1796115600000=2026-12-01T09:00:00.000+00:00 2026-12-01T10:00:00.000+00:00 60 20\n' >>"$ini"
cp "$ini" "$carpeta/antes"
paso 1      ''                                              'velora: Se solapa con la sesión del 1 dic 2026 de 09:00:00 a 10:00:00. No se ha cambiado nada.'  parar Corre --a-las "2026-12-01 09:30"
paso 1      ''                                              'velora: La hora de parada (el 1 dic 2026 a las 08:00:00) es la del inicio del contador: no habría tiempo que sumar. No se ha cambiado nada.'  parar Corre --a-las "2026-12-01 08:00"
cmp -s "$ini" "$carpeta/antes" || falla "a refused stop at a given time changed the settings file"
paso 0      ''                                              ''                     parar Corre --a-las "2026-12-01 08:45+00:00"
clave Corre Minutos 105
# A name with spaces at its ends is the name without them, and said so.
paso 0      ''  'velora: El nombre «  Blancos » se toma sin los espacios de sus extremos: «Blancos».'  nuevo '  Blancos ' 3
paso 1      ''  $'velora: El nombre «Blancos » se toma sin los espacios de sus extremos: «Blancos».\nvelora: El programa ya existe en la lista.'  nuevo 'Blancos ' 3
clave Blancos "Precio Hora" 3

echo "$pasos steps; $fallos failed"
[[ $fallos -eq 0 ]] || exit 1
echo "command-line test passed"
