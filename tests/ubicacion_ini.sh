#!/usr/bin/env bash
# The settings file among several users of one machine, through the real program copied into a
# prefix owned by root and run as root and as the users ana, beto and carla (uids 60001 to 60003,
# no accounts needed; ana and carla share the group 60010):
#   1. where the file lies: beside the program only when a velora.INI is there and the user can
#      replace it, else the user's own $XDG_DATA_HOME/velora/velora.INI; `--help` says which;
#   2. other users' files: links planted by another user, a per-user folder or file that is not
#      the user's own;
#   3. a group's shared file keeps its group and mode whoever of the group writes it;
#   4. no other user can get in the way of the user's writes or records: run with another
#      user's home, nothing is made or used there; a stray copy, a reader's lock or another
#      member's file in a shared folder with the sticky bit does not block a write (or the
#      refusal says why and what to do); a file planted in a folder that others may write is
#      never used.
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

# Runs the program as `quien`, in a clean environment with its own home (or that of $CASA).
como() {
  local quien=$1; shift
  local entorno=(HOME="$raiz/casa/${CASA:-$quien}" PATH=/usr/bin:/bin LC_ALL=C.UTF-8)
  if [[ $quien == root ]]; then env -i "${entorno[@]}" "$bin/velora" "$@"; return; fi
  local grupos=${uid[$quien]}
  [[ $quien == ana || $quien == carla ]] && grupos+=",$equipo"
  env -i "${entorno[@]}" setpriv --reuid="${uid[$quien]}" --regid="${uid[$quien]}" --groups="$grupos" \
    "$bin/velora" "$@"
}

# Runs a command as the user `quien` (not root), with the groups that `como` gives.
como_usuario() {
  local quien=$1; shift
  local grupos=${uid[$quien]}
  [[ $quien == ana || $quien == carla ]] && grupos+=",$equipo"
  setpriv --reuid="${uid[$quien]}" --regid="${uid[$quien]}" --groups="$grupos" "$@"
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
  [[ $(tail -2 <<<"$ayuda" | head -1) == "Archivo de configuración: $esperado ($motivo)" ]] ||
    falla "$que: --help says: $(tail -2 <<<"$ayuda" | head -1)"
  [[ $(tail -1 <<<"$ayuda") == "Copia de seguridad: ${esperado%.INI}*.INI "* ]] ||
    falla "$que: --help ends: $(tail -1 <<<"$ayuda")"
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
# 4. Nothing of another user's gets in the way: case, user, the status of its `velora nuevo Web 30`,
# and the start of its message ("-": none). Each case runs as root and as two other users.
otro_de() { [[ $1 == beto ]] && echo ana || echo beto; }
while read -r caso quien estado mensaje; do
  preparar
  casa_ana="$raiz/casa/ana"
  otro=$(otro_de "$quien")
  propio=$(por_usuario "$quien")
  unset CASA
  case "$caso" in
    # Run with ana's home (`su` without "-", `sudo` keeping HOME): nothing made, nothing used
    # there, ana's records untouched; ana herself is the control.
    casa_ajena) export CASA=ana ;;
    casa_ajena_con_datos)
      export CASA=ana
      mkdir -p "$casa_ana/.local/share/velora"; printf '[Ana]\nActivo=N\n' > "$casa_ana/.local/share/velora/velora.INI"
      chown -R "${uid[ana]}:${uid[ana]}" "$casa_ana/.local"; chmod 700 "$casa_ana/.local/share/velora"
      chmod 600 "$casa_ana/.local/share/velora/velora.INI" ;;
    # What root's earlier versions left: folders of root's in the user's home, which the user
    # is told how to take back.
    casa_danada) mkdir -m 700 -p "$raiz/casa/$quien/.local/share/velora" ;;
    # The user's own portable copy in a folder that everyone may write, with the sticky bit:
    # another user's file of the fixed name of earlier versions' copies, and the user's own
    # copies left over by killed writes.
    copia_ajena | copias_propias)
      chmod 1777 "$bin"; printf '[Raiz]\n' > "$junto"; chown "${uid[$quien]}:${uid[$quien]}" "$junto"; chmod 600 "$junto"
      if [[ $caso == copia_ajena ]]; then como_usuario "$otro" sh -c "echo x > '$bin/.velora.INI.nuevo'"
      else
        printf 'x\n' > "$bin/.velora.INI.nuevo"; printf 'x\n' > "$bin/.velora.INI.Ab12Cd"
        chown "${uid[$quien]}:${uid[$quien]}" "$bin/.velora.INI.nuevo" "$bin/.velora.INI.Ab12Cd"
      fi ;;
    # Another user makes the lock file first, in a folder where anyone may: the lock cannot
    # have a name that no one can foresee, since every writer must find it; the write is
    # refused with the reason instead (root, who may, takes the file over).
    cerrojo_ajeno)
      chmod 1777 "$bin"; printf '[Raiz]\n' > "$junto"; chown "${uid[$quien]}:${uid[$quien]}" "$junto"; chmod 600 "$junto"
      como_usuario "$otro" sh -c "umask 022; : > '$bin/.velora.INI.cerrojo'" ;;
    # Another user who may read the user's file takes its lock and keeps it.
    lector)
      chown "${uid[$quien]}:${uid[$quien]}" "$bin"; printf '[Raiz]\n' > "$junto"
      chown "${uid[$quien]}:${uid[$quien]}" "$junto"; chmod 644 "$junto"
      como "$quien" nuevo Primero >/dev/null 2>&1 || falla "$caso, $quien: the first write failed"
      # In a session of its own, so that the holder and its sleep end together by its id.
      setsid setpriv --reuid="${uid[$otro]}" --regid="${uid[$otro]}" --clear-groups flock -o -x "$junto" sleep 60 & lector=$!
      for _ in $(seq 100); do flock -n "$junto" true || break; sleep 0.05; done
      ! flock -n "$junto" true || falla "$caso, $quien: the reader did not take its lock"
      ! como_usuario "$otro" flock -n "$bin/.velora.INI.cerrojo" true 2>/dev/null ||
        falla "$caso, $quien: a reader could take the writers' lock" ;;
    # A group's shared folder with the sticky bit: the file that ana's click made.
    pegajosa_de_grupo)
      printf '[Raiz]\n' > "$junto"; chown "${uid[ana]}:$equipo" "$junto"; chmod 664 "$junto"
      chown "0:$equipo" "$bin"; chmod 3770 "$bin" ;;
    # Another user's file of mode 0666 in a folder that everyone may write (sticky bit or not),
    # or that a group may write whose members the file does not share itself with.
    plantado_0777 | plantado_1777 | plantado_de_otro_grupo)
      printf '[Plantado]\n' > "$junto"; chmod 666 "$junto"
      case "$caso" in
        plantado_0777) chmod 777 "$bin"; chown "${uid[$otro]}:${uid[$otro]}" "$junto" ;;
        plantado_1777) chmod 1777 "$bin"; chown "${uid[$otro]}:${uid[$otro]}" "$junto" ;;
        *) chown "0:$equipo" "$bin"; chmod 775 "$bin"; chown "${uid[carla]}:${uid[carla]}" "$junto" ;;
      esac ;;
    propio_0777) chmod 777 "$bin"; printf '[Raiz]\n' > "$junto"; chown "${uid[$quien]}:${uid[$quien]}" "$junto" ;;
  esac
  antes_junto=$(cat "$junto" 2>/dev/null || echo "(none)")
  antes_ana=$(cd "$casa_ana" && find . -printf '%p %u %m\n' | sort; cat "$(por_usuario ana)" 2>/dev/null || true)
  que="$caso, $quien"
  set +e; salida=$(como "$quien" nuevo Web 30 2>&1); obtenido=$?; set -e
  [[ $caso == lector ]] && { kill -- -"$lector"; wait "$lector" 2>/dev/null || true; }
  [[ $obtenido == "$estado" ]] || falla "$que: status $obtenido, not $estado: $salida"
  if [[ $mensaje == - ]]; then [[ -z $salida ]] || falla "$que: a message: $salida"
  else [[ $salida == "velora: ${mensaje//_/ }"* ]] || falla "$que: the message is: $salida"; fi
  [[ $salida != *"chown -R root:"* ]] || falla "$que: root is told to take another user's folder: $salida"
  case "$caso" in
    casa_ajena | casa_ajena_con_datos)
      if [[ $quien != ana ]]; then
        [[ $(cd "$casa_ana" && find . -printf '%p %u %m\n' | sort; cat "$(por_usuario ana)" 2>/dev/null || true) == "$antes_ana" ]] ||
          falla "$que: something changed in ana's home"
        [[ $(como "$quien" lista 2>&1) == "velora: ${mensaje//_/ }"* ]] || falla "$que: lista is not refused"
        como "$quien" --help | grep -qF "${mensaje//_/ }" || falla "$que: --help does not give the reason"
      else
        [[ $(stat -c '%u %a' "$casa_ana/.local" "$casa_ana/.local/share/velora") == "${uid[ana]} 700"$'\n'"${uid[ana]} 700" ]] ||
          falla "$que: ana's folders are not hers"
      fi ;;
    casa_danada)
      if [[ $quien == root ]]; then grep -qx "Precio Hora=30" "$propio" || falla "$que: the record is not in root's file"
      else [[ ! -e "$propio" ]] || falla "$que: the file was made in root's folder"; fi ;;
    copia_ajena | copias_propias)
      grep -qx "Precio Hora=30" "$junto" || falla "$que: the record is not in the file beside the program"
      if [[ $caso == copia_ajena ]]; then [[ -e "$bin/.velora.INI.nuevo" ]] || falla "$que: the other user's file went"
      else [[ -z $(find "$bin" -name '.velora.INI.?*' ! -name '.velora.INI.cerrojo') ]] || falla "$que: copies left: $(ls -A "$bin")"; fi ;;
    lector) grep -qx "Precio Hora=30" "$junto" || falla "$que: the record is not in the file" ;;
    cerrojo_ajeno)
      if [[ $quien == root ]]; then grep -qx "Precio Hora=30" "$junto" || falla "$que: the record is not in the file"
      else [[ $(cat "$junto") == "$antes_junto" ]] || falla "$que: the file changed"; fi ;;
    pegajosa_de_grupo)
      if [[ $estado == 1 ]]; then
        [[ $(cat "$junto") == "$antes_junto" ]] || falla "$que: the file changed"
        chmod -t "$bin"  # what the message says to do
        como "$quien" nuevo Web 30 || falla "$que: the write failed once the sticky bit was gone"
      fi
      grep -qx "Precio Hora=30" "$junto" || falla "$que: the record is not in the shared file"
      [[ $(stat -c '%g %a' "$junto") == "$equipo 664" ]] || falla "$que: the file is $(stat -c '%U:%g %a' "$junto")" ;;
    plantado_*)
      [[ $(cat "$junto") == "$antes_junto" ]] || falla "$que: the planted file was written"
      grep -qx "Precio Hora=30" "$propio" || falla "$que: the record is not in the user's own file"
      [[ $(como "$quien" --help | tail -2 | head -1) == *"$propio (archivo del usuario)" ]] || falla "$que: --help does not name the user's file" ;;
    propio_0777) grep -qx "Precio Hora=30" "$junto" || falla "$que: the record is not in the user's own file beside the program" ;;
  esac
  casos=$((casos + 1))
done <<TABLA
casa_ajena root 1 La_carpeta_personal_${raiz}/casa/ana_no_es_de_root:_use_«sudo_-H»_o_«su_-».
casa_ajena beto 1 La_carpeta_personal_${raiz}/casa/ana_no_es_de_60002:_use_«sudo_-H»_o_«su_-».
casa_ajena ana 0 -
casa_ajena_con_datos root 1 La_carpeta_personal_${raiz}/casa/ana_no_es_de_root:_use_«sudo_-H»_o_«su_-».
casa_ajena_con_datos beto 1 La_carpeta_personal_${raiz}/casa/ana_no_es_de_60002:_use_«sudo_-H»_o_«su_-».
casa_danada ana 1 La_carpeta_«${raiz}/casa/ana/.local»_es_de_otro_usuario_(uid_0);_no_se_usa._Se_arregla_con:_sudo_chown_-R_60001:_'${raiz}/casa/ana/.local'
casa_danada beto 1 La_carpeta_«${raiz}/casa/beto/.local»_es_de_otro_usuario_(uid_0);_no_se_usa._Se_arregla_con:_sudo_chown_-R_60002:_'${raiz}/casa/beto/.local'
casa_danada root 0 -
copia_ajena root 0 -
copia_ajena ana 0 -
copia_ajena beto 0 -
copias_propias root 0 -
copias_propias ana 0 -
copias_propias beto 0 -
cerrojo_ajeno root 0 -
cerrojo_ajeno ana 1 El_archivo_de_bloqueo_«${bin}/.velora.INI.cerrojo»_es_de_otro_usuario_(uid_60002);_no_se_usa_y_no_se_ha_cambiado_nada.
cerrojo_ajeno beto 1 El_archivo_de_bloqueo_«${bin}/.velora.INI.cerrojo»_es_de_otro_usuario_(uid_60001);_no_se_usa_y_no_se_ha_cambiado_nada.
lector root 0 -
lector ana 0 -
lector beto 0 -
pegajosa_de_grupo ana 0 -
pegajosa_de_grupo carla 1 La_carpeta_«${bin}»_tiene_el_bit_«sticky»
pegajosa_de_grupo root 0 -
plantado_0777 root 0 -
plantado_0777 ana 0 -
plantado_0777 beto 0 -
plantado_1777 root 0 -
plantado_1777 ana 0 -
plantado_1777 beto 0 -
plantado_de_otro_grupo root 0 -
plantado_de_otro_grupo ana 0 -
propio_0777 ana 0 -
propio_0777 beto 0 -
TABLA
unset CASA

echo "settings file among users: $casos cases right"
