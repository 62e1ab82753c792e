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

uso='Pruebe «velora --help» para ver las órdenes.'
hora='[0-9]{1,2}:[0-9]{2}:[0-9]{2}'
precio_malo='El precio introducido no es un número correcto. Pulse "Precio" para volver a intentarlo.'
no_existe_anadir='El programa no existe, añádalo primero.'
no_existe_eliminado='El programa no existe o ya ha sido eliminado.'

# Options and usage errors; none of them touches the settings file.
#    status stdout      stderr                                                              arguments
paso 0      '1.0.2.12'  ''                                                                  --version
paso 0      '1.0.2.12'  ''                                                                  -v
paso 2      ''          "velora: opción desconocida: --nada"$'\n'"$uso"                      --nada
paso 2      ''          "velora: opción desconocida: -x"$'\n'"$uso"                          -x lista
paso 2      ''          "velora: falta la orden."$'\n'"$uso"                                 --
paso 2      ''          "velora: orden desconocida: borrar"$'\n'"$uso"                       borrar A
for mal in "lista A" "nuevo" "nuevo A 1 2" "precio A" "precio A 1 2" "iniciar" "parar A B" "informe" "eliminar A B"; do
  read -ra argumentos <<<"$mal"
  uno="${argumentos[0]}"
  case "$uno" in
    lista) forma="velora lista" ;;
    nuevo) forma="velora nuevo NOMBRE [PRECIO]" ;;
    precio) forma="velora precio NOMBRE PRECIO" ;;
    *) forma="velora $uno NOMBRE" ;;
  esac
  paso 2 '' "velora: número de argumentos equivocado; uso: $forma"$'\n'"$uso" "${argumentos[@]}"
done
[[ -e "$ini" && ! -s "$ini" ]] || falla "an option or a usage error wrote the settings file"

# The help names every verb and option, and the settings file in use.
ayuda=$(LC_ALL="$regional" "$carpeta/velora" --help) || falla "--help: status $?"
for esperado in 'Uso: velora [ORDEN [ARGUMENTOS...]]' '  lista ' '  nuevo NOMBRE [PRECIO] ' '  precio NOMBRE PRECIO ' \
                '  iniciar NOMBRE ' '  parar NOMBRE ' '  informe NOMBRE ' '  eliminar NOMBRE ' '  -h, --help ' \
                '  -v, --version ' "Archivo de configuración: $ini (junto al programa)"; do
  grep -qF -- "$esperado" <<<"$ayuda" || falla "--help lacks [$esperado]"
done
[[ "$(LC_ALL="$regional" "$carpeta/velora" -h)" == "$ayuda" ]] || falla "-h differs from --help"

# The verbs, one after another on one file.
#    status stdout                                          stderr                 arguments
paso 0      ''                                              ''                     lista
paso 0      ''                                              ''                     nuevo "Web de Ana" 35.5
paso 0      ''                                              ''                     nuevo Otro
paso 1      ''                                              'El programa ya existe en la lista.'  nuevo "Web de Ana" 7
paso 1      ''                                              "$precio_malo"         nuevo Malo abc
paso 0      ''                                              ''                     nuevo Vacio ""
paso 0      ''                                              ''                     nuevo -- -guion 3
paso 1      ''                                              'El nombre del programa no puede contener saltos de línea.'  nuevo $'Dos\nlineas'
clave "Web de Ana" Activo N
clave "Web de Ana" "Precio Hora" 35.5
clave Otro "Precio Hora" 20
clave Malo Activo N
clave Malo "Precio Hora" 0
clave Vacio "Precio Hora" 0
clave -guion "Precio Hora" 3
grep -q '^\[Dos' "$ini" && falla "a name with a line break was stored"

paso 0      ''                                              ''                     precio Otro 12.25
paso 1      ''                                              "$precio_malo"         precio Otro doce
paso 1      ''                                              "$no_existe_eliminado" precio Nada 5
clave Otro "Precio Hora" 12.25

paso 0      ''                                              ''                     iniciar "Web de Ana"
clave "Web de Ana" Activo S
paso 1      ''                                              "~El programa ya ha sido iniciado a las: $hora"  iniciar "Web de Ana"
paso 1      ''                                              "$no_existe_anadir"    iniciar Nada
paso 0      "~Web de Ana \(en marcha desde $hora\)"$'\n'"Otro"$'\n'"Malo"$'\n'"Vacio"$'\n'"-guion"  ''  lista
paso 0      ''                                              ''                     parar "Web de Ana"
clave "Web de Ana" Activo N
paso 1      ''                                              "~El programa ya ha sido parado a las $hora"  parar "Web de Ana"
paso 1      ''                                              "$no_existe_anadir"    parar Nada
grep -q '^\[Nada\]' "$ini" && falla "a stop or a price of an unknown name made a record"

paso 0      $'Programa: Otro\nPrecio Hora: 12.25\nMinutos: 0\nImporte: 0'  ''      informe Otro
paso 0      $'~Programa: Web de Ana\nPrecio Hora: 35.5\nMinutos: [0-9.E-]+\nImporte: [0-9.E-]+'  ''  informe "Web de Ana"
paso 1      ''                                              'El programa no existe o ha sido eliminado.'  informe Nada
paso 0      ''                                              ''                     eliminar Otro
clave Otro Activo ""
clave Otro "Precio Hora" 12.25
paso 1      ''                                              "$no_existe_eliminado" eliminar Otro
paso 1      ''                                              'El programa no existe o ha sido eliminado.'  informe Otro
paso 0      $'Web de Ana\nOtro\nMalo\nVacio\n-guion'       ''                     lista
LC_ALL="$regional" "$carpeta/velora" informe Malo | grep -q $'\r' && falla "the report holds a carriage return"

# The minutes that the stop stored are the report's.
minutos=$(awk -F= '$1 == "Minutos" { print $2; exit }' "$ini")
[[ "$minutos" =~ ^[0-9.E-]+$ ]] || falla "stored Minutos=[$minutos]"
LC_ALL="$regional" "$carpeta/velora" informe "Web de Ana" | grep -qxF "Minutos: $minutos" || falla "the report does not show Minutos=$minutos"

# An error that the window shows in its error box: the settings file cannot be written.
mv "$ini" "$ini.guardado"
mkdir "$ini"
paso 1      ''                                              "Unable to write to $ini."  nuevo Nuevo
rmdir "$ini"
: > "$ini"

# Spain's regional settings: the decimal comma in what is typed, stored and shown. Qt carries
# its own locale data, so the system needs no Spanish locale installed.
regional=es_ES.UTF-8
paso 0      ''                                              ''                     nuevo X 12,5
paso 1      ''                                              "$precio_malo"         nuevo Y 12.5
clave X "Precio Hora" 12,5
paso 0      $'Programa: X\nPrecio Hora: 12,5\nMinutos: 0\nImporte: 0'  ''          informe X
paso 0      ''                                              ''                     precio X 0,75
paso 0      $'Programa: X\nPrecio Hora: 0,75\nMinutos: 0\nImporte: 0'  ''          informe X
paso 0      ''                                              ''                     iniciar X
paso 0      "~X \(en marcha desde $hora\)"$'\n'"Y"        ''                     lista

echo "$pasos steps; $fallos failed"
[[ $fallos -eq 0 ]] || exit 1
echo "command-line test passed"
