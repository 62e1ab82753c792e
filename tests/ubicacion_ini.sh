#!/usr/bin/env bash
# Where the real program keeps its settings file when an unprivileged user runs it from a prefix
# owned by root: beside it when the file is there (read, but not written, where the folder
# refuses the user's writes: the file is only ever replaced whole) or when the folder takes the
# user's writes; in the user's own data folder otherwise ($XDG_DATA_HOME, or ~/.local/share),
# made mode 0700 at the first write. `velora --help` names the file in use.
# Usage: ubicacion_ini.sh <velora>   (skipped, status 77, when not run as root)
set -euo pipefail
velora="$1"
[[ $(id -u) -eq 0 ]] || { echo "runs the program as the user nobody, which needs root" >&2; exit 77; }

raiz=$(mktemp -d)
trap 'rm -rf "$raiz"' EXIT
chmod 755 "$raiz"
falla() { echo "FAIL: $*" >&2; exit 1; }

# As the user nobody, with a home of its own and a clean environment; XDG_DATA_HOME when given.
como_usuario() {
  local xdg="$1"; shift
  local entorno=(HOME="$raiz/casa" PATH=/usr/bin:/bin LC_ALL=C.UTF-8)
  [[ -n "$xdg" ]] && entorno+=(XDG_DATA_HOME="$xdg")
  env -i "${entorno[@]}" setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
}

casos=0
for caso in junto escribible ninguno; do
  for xdg in "" "$raiz/casa/datos"; do
    rm -rf "$raiz/prefijo" "$raiz/casa"
    mkdir -p "$raiz/prefijo/bin" "$raiz/casa"
    chown nobody:nogroup "$raiz/casa"
    cp "$velora" "$raiz/prefijo/bin/velora"
    chmod 755 "$raiz/prefijo" "$raiz/prefijo/bin"
    programa="$raiz/prefijo/bin/velora"
    junto="$raiz/prefijo/bin/velora.INI"
    case "$caso" in
      junto) printf '[Web]\nActivo=N\nPrecio Hora=30\n' > "$junto"; esperado="$junto" ;;
      escribible) chmod 777 "$raiz/prefijo/bin"; esperado="$junto" ;;
      ninguno) esperado="${xdg:-$raiz/casa/.local/share}/velora/velora.INI" ;;
    esac
    que="$caso, XDG_DATA_HOME ${xdg:-unset}"

    ayuda=$(como_usuario "$xdg" "$programa" --help) || falla "$que: --help failed"
    grep -qxF "Archivo de configuración: $esperado" <<<"$ayuda" || falla "$que: --help names another file: $(tail -1 <<<"$ayuda")"
    if [[ "$caso" == junto ]]; then
      salida=$(como_usuario "$xdg" "$programa" nuevo Otro 30 2>&1) && falla "$que: a write went through"
      [[ "$salida" == "velora: Unable to write to $junto." ]] || falla "$que: the write failed otherwise: $salida"
      [[ ! -e "$raiz/casa/.local" && ! -e "$raiz/casa/datos" ]] || falla "$que: a per-user file was made"
    else
      como_usuario "$xdg" "$programa" nuevo Web 30 || falla "$que: nuevo failed"
    fi
    [[ -f "$esperado" ]] || falla "$que: no settings file at $esperado"
    grep -qx "Precio Hora=30" "$esperado" || falla "$que: the record is not in $esperado"
    informe=$(como_usuario "$xdg" "$programa" informe Web) || falla "$que: informe failed"
    [[ "$informe" == *"Precio Hora: 30"* ]] || falla "$que: informe reads otherwise: $informe"
    if [[ "$caso" == ninguno ]]; then
      [[ ! -e "$junto" ]] || falla "$que: a file was made beside the program"
      [[ $(stat -c %a "$(dirname "$esperado")") == 700 ]] || falla "$que: the folder is not mode 0700"
      [[ $(stat -c %U "$esperado") == nobody ]] || falla "$que: the file is not the user's"
    fi
    casos=$((casos + 1))
  done
done
echo "settings file in the right place in $casos cases"
