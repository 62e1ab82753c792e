#!/usr/bin/env bash
# The settings file among several users of one machine, through the real program copied into a
# prefix owned by root and run as root and as the users ana, beto and carla (uids 60001 to 60003,
# no accounts needed; ana and carla share the group 60010):
#   1. where the file lies: beside the program only when a velora.INI is there and the user can
#      replace it, else the user's own $XDG_DATA_HOME/velora/velora.INI; `--help` says which;
#   2. other users' files: links planted by another user, a per-user folder or file that is not
#      the user's own;
#   3. a group's shared file keeps its group and mode whoever of the group writes it.
# Usage: ubicacion_ini.sh <velora>   (skipped, status 77, when not run as root)
set -euo pipefail
velora="$1"
[[ $(id -u) -eq 0 ]] || { echo "runs the program as other users, which needs root" >&2; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv (util-linux) is missing" >&2; exit 77; }

raiz=$(mktemp -d)
trap 'rm -rf "$raiz"' EXIT
chmod 755 "$raiz"
falla() { echo "FAIL: $*" >&2; exit 1; }
declare -A uid=([root]=0 [ana]=60001 [beto]=60002 [carla]=60003)
equipo=60010
bin="$raiz/prefijo/bin"
junto="$bin/velora.INI"
por_usuario() { echo "$raiz/casa/$1/.local/share/velora/velora.INI"; }

# A fresh prefix owned by root holding the program, and a home for each user.
preparar() {
  rm -rf "$raiz/prefijo" "$raiz/casa" "$raiz/compartido"
  mkdir -p "$bin"
  cp "$velora" "$bin/velora"
  chmod 755 "$raiz/prefijo" "$bin"
  local usuario
  for usuario in "${!uid[@]}"; do
    mkdir -p "$raiz/casa/$usuario"
    chown "${uid[$usuario]}:${uid[$usuario]}" "$raiz/casa/$usuario"
  done
}

# Runs the program as `quien`, in a clean environment with its own home.
como() {
  local quien=$1; shift
  local entorno=(HOME="$raiz/casa/$quien" PATH=/usr/bin:/bin LC_ALL=C.UTF-8)
  if [[ $quien == root ]]; then env -i "${entorno[@]}" "$bin/velora" "$@"; return; fi
  local grupos=${uid[$quien]}
  [[ $quien == ana || $quien == carla ]] && grupos+=",$equipo"
  env -i "${entorno[@]}" setpriv --reuid="${uid[$quien]}" --regid="${uid[$quien]}" --groups="$grupos" \
    "$bin/velora" "$@"
}

# The file beside the program that each case starts from.
anterior() {
  case "$1" in
    ninguno) ;;
    # An earlier version's file, made by root's first write.
    de_root) printf '[Raiz]\nActivo=N\n' > "$junto"; chmod 644 "$junto" ;;
    # A folder that a group shares on purpose (without the set-group-id bit, which would give
    # every new file the group whoever wrote it).
    de_grupo)
      printf '[Raiz]\nActivo=N\n' > "$junto"
      chown "0:$equipo" "$bin" "$junto"; chmod 775 "$bin"; chmod 664 "$junto" ;;
    # Marked read-only: root may write anything, but not behind that mark.
    solo_lectura) printf '[Raiz]\nActivo=N\n' > "$junto"; chmod 444 "$junto" ;;
  esac
}

# 1. Where the file lies: case, user, "junto" or "usuario".
casos=0
while read -r caso quien donde; do
  preparar
  anterior "$caso"
  antes=$(cat "$junto" 2>/dev/null || echo "(none)")
  que="$caso, $quien"
  if [[ $donde == junto ]]; then esperado=$junto motivo="junto al programa"
  else esperado=$(por_usuario "$quien") motivo="archivo del usuario"; fi

  ayuda=$(como "$quien" --help) || falla "$que: --help failed"
  [[ $(tail -1 <<<"$ayuda") == "Archivo de configuración: $esperado ($motivo)" ]] ||
    falla "$que: --help says: $(tail -1 <<<"$ayuda")"
  como "$quien" nuevo Web 30 || falla "$que: nuevo failed"
  grep -qx "Precio Hora=30" "$esperado" || falla "$que: the record is not in $esperado"
  [[ $(como "$quien" lista) == *Web* ]] || falla "$que: lista does not show the record"
  if [[ $donde == usuario ]]; then
    [[ $(cat "$junto" 2>/dev/null || echo "(none)") == "$antes" ]] || falla "$que: the file beside the program changed"
    [[ $(stat -c '%u %a' "$(dirname "$esperado")") == "${uid[$quien]} 700" ]] || falla "$que: the folder is not the user's, 0700"
    [[ $(stat -c '%u %a' "$esperado") == "${uid[$quien]} 600" ]] || falla "$que: the file is not the user's, 0600"
  fi
  casos=$((casos + 1))
done <<'TABLA'
ninguno ana usuario
ninguno beto usuario
ninguno root usuario
de_root ana usuario
de_root root junto
de_grupo ana junto
de_grupo beto usuario
de_grupo root junto
solo_lectura root usuario
TABLA

# Users take turns on one prefix: each keeps its own records, and nothing appears beside it.
preparar
for quien in root ana beto; do como "$quien" nuevo "De $quien" || falla "turns: nuevo as $quien failed"; done
for quien in root ana beto; do
  [[ $(como "$quien" lista) == "De $quien" ]] || falla "turns: $quien lists $(como "$quien" lista | tr '\n' ' ')"
done
[[ ! -e "$junto" ]] || falla "turns: a file was made beside the program"
casos=$((casos + 1))

# 2. Other users' files: case, the status of ana's `velora nuevo Web`, the start of its message.
notas="$raiz/casa/ana/notas.txt"
while read -r caso estado mensaje; do
  preparar
  printf 'mis notas\n' > "$notas"; chown "${uid[ana]}:${uid[ana]}" "$notas"
  carpeta=$(dirname "$(por_usuario ana)")
  case "$caso" in
    # beto's link in a folder that everyone may write, like /tmp, to ana's own notes.
    enlace_pegajoso) chmod 1777 "$bin"; setpriv --reuid="${uid[beto]}" --regid="${uid[beto]}" --clear-groups ln -s "$notas" "$junto" ;;
    # carla's link in the group's folder: refused, not silently replaced by another file.
    enlace_ajeno)
      chown "0:$equipo" "$bin"; chmod 775 "$bin"
      setpriv --reuid="${uid[carla]}" --regid="${uid[carla]}" --groups="$equipo" ln -s "$notas" "$junto" ;;
    # root's link to a file that the group shares: followed.
    enlace_de_root)
      mkdir -p "$raiz/compartido"; chown "0:$equipo" "$raiz/compartido"; chmod 775 "$raiz/compartido"
      printf '[Raiz]\n' > "$raiz/compartido/velora.INI"; chown "0:$equipo" "$raiz/compartido/velora.INI"
      chmod 664 "$raiz/compartido/velora.INI"; ln -s "$raiz/compartido/velora.INI" "$junto" ;;
    # ana's data folder made by beto for everyone, or by ana herself open to everyone.
    carpeta_ajena) mkdir -p "$carpeta"; chown -R "${uid[beto]}:${uid[beto]}" "$raiz/casa/ana/.local"; chmod 777 "$carpeta" ;;
    carpeta_abierta) mkdir -p "$carpeta"; chown -R "${uid[ana]}:${uid[ana]}" "$raiz/casa/ana/.local"; chmod 777 "$carpeta" ;;
    # A file in ana's own folder that beto can write.
    archivo_abierto)
      mkdir -p "$carpeta"; printf '[Web]\n' > "$carpeta/velora.INI"
      chown -R "${uid[ana]}:${uid[ana]}" "$raiz/casa/ana/.local"; chmod 700 "$carpeta"; chmod 666 "$carpeta/velora.INI" ;;
  esac
  que=$caso
  set +e; salida=$(como ana nuevo Web 30 2>&1); obtenido=$?; set -e
  [[ $obtenido == "$estado" ]] || falla "$que: status $obtenido, not $estado: $salida"
  if [[ $mensaje == - ]]; then [[ -z $salida ]] || falla "$que: a message: $salida"
  else [[ $salida == "velora: ${mensaje//_/ }"* ]] || falla "$que: the message is: $salida"; fi
  [[ $(cat "$notas") == "mis notas" ]] || falla "$que: ana's notes were written"
  case "$caso" in
    enlace_pegajoso) grep -qx "Precio Hora=30" "$(por_usuario ana)" || falla "$que: the record is not in ana's file" ;;
    enlace_de_root)
      [[ -L "$junto" ]] || falla "$que: the link was replaced"
      grep -qx "Precio Hora=30" "$raiz/compartido/velora.INI" || falla "$que: the record is not in the shared file" ;;
    carpeta_ajena | carpeta_abierta)
      [[ -z $(ls -A "$carpeta") ]] || falla "$que: something was written in the folder"
      # The reason, without what the refused verb left as it was, which the help has no use for.
      razon=${salida#velora: }
      como ana --help | grep -qF "${razon% No se ha cambiado nada:*}" || falla "$que: --help does not give the reason" ;;
    archivo_abierto) [[ $(cat "$carpeta/velora.INI") == "[Web]" ]] || falla "$que: the file was written" ;;
  esac
  casos=$((casos + 1))
done <<TABLA
enlace_pegajoso 0 -
enlace_ajeno 1 El_enlace_simbólico_«$junto»_es_de_otro_usuario_(uid_60003);_no_se_sigue.
enlace_de_root 0 -
carpeta_ajena 1 La_carpeta_«$raiz/casa/ana/.local»_es_de_otro_usuario_(uid_60002);_no_se_usa._Se_arregla_con:_sudo_chown_-R_60001:_'$raiz/casa/ana/.local'
carpeta_abierta 1 La_carpeta_del_archivo_de_configuración_«$raiz/casa/ana/.local/share/velora»_admite_escrituras_de_otros_usuarios;_no_se_usa._Se_arregla_con:_chmod_700
archivo_abierto 1 El_archivo_de_configuración_«$raiz/casa/ana/.local/share/velora/velora.INI»_admite_escrituras_de_otros_usuarios;_no_se_usa._Se_arregla_con:_chmod_600
TABLA

# 3. A group's shared file: each member's write keeps the group and the mode, so that the other
# members can go on stopping their meters.
preparar
anterior de_grupo
for paso in "ana nuevo Ana" "carla nuevo Carla" "ana iniciar Ana" "carla iniciar Carla" "ana parar Ana" \
            "carla parar Carla" "ana eliminar Carla"; do
  read -r quien orden nombre <<<"$paso"
  como "$quien" "$orden" "$nombre" || falla "group: $paso failed"
  [[ $(stat -c '%g %a' "$junto") == "$equipo 664" ]] || falla "group: after $paso the file is $(stat -c '%U:%g %a' "$junto")"
done
grep -qx "Activo=" "$junto" && [[ $(grep -c "^Minutos=" "$junto") == 2 ]] || falla "group: the records are not all there"
casos=$((casos + 1))
echo "settings file among users: $casos cases right"
