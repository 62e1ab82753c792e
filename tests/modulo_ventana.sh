#!/usr/bin/env bash
# Where the program loads the window's module from, among the users of one machine. The real
# program is copied into a prefix owned by root and run as ana (uid 60001, no account needed),
# and as root where a case says so; beto (uid 60002) is the other user. The module is a stand-in
# whose constructor leaves a mark the moment it is loaded and whose entry returns 42:
#   1. a table of the module's places (beside the program, the install's module folder) by its
#      owner (the user, root, another user) by the mode of the folder that holds it (0755, 0777,
#      1777): loaded (status 42, the mark) only when no other user can have put it there or can
#      replace it, otherwise never loaded (no mark), status 1 and a message naming the module;
#   2. a folder further up open to everyone, and a portable copy in a folder of its own inside a
#      shared one such as /tmp, with a module folder that another user made beside it.
# Usage: modulo_ventana.sh <velora> <stand-in module> <module folder under the prefix>
#   (skipped, status 77, when not run as root)
set -euo pipefail
velora="$1"
plantado="$2"
bajo_prefijo="$3"
[[ $(id -u) -eq 0 ]] || { echo "runs the program as other users, which needs root" >&2; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv (util-linux) is missing" >&2; exit 77; }

raiz=$(mktemp -d)
trap 'rm -rf "$raiz"' EXIT
chmod 755 "$raiz"
falla() { echo "FAIL: $*" >&2; exit 1; }
declare -A uid=([root]=0 [ana]=60001 [beto]=60002)
marca="$raiz/marcas/cargado"
prefijo="$raiz/prefijo"
bin="$prefijo/bin"
declare -A carpeta=([junto]="$bin" [lib]="$prefijo/$bajo_prefijo")

# A fresh prefix owned by root holding the program, with every folder 0755.
preparar() {
  rm -rf "$prefijo" "$raiz/marcas" "$raiz/compartida"
  mkdir -p "$bin" "$raiz/marcas"
  chmod 1777 "$raiz/marcas"
  cp "$velora" "$bin/velora"
  chmod 755 "$prefijo" "$bin"
}

# Puts the stand-in module at `ruta`, as `dueno` would: the file is that user's, mode 0644.
poner() {
  local ruta=$1 dueno=$2
  cp "$plantado" "$ruta"
  chown "${uid[$dueno]}:${uid[$dueno]}" "$ruta"
  chmod 644 "$ruta"
}

# Runs the program `programa` as `quien` with no arguments, so that it opens the window, in a
# clean environment on the offscreen platform (the stand-in needs no display).
como() {
  local quien=$1 programa=$2
  local entorno=(HOME="$raiz" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen VELORA_MARCA="$marca")
  if [[ $quien == root ]]; then env -i "${entorno[@]}" "$programa"; return; fi
  env -i "${entorno[@]}" setpriv --reuid="${uid[$quien]}" --regid="${uid[$quien]}" --clear-groups "$programa"
}

# Runs `programa` as `quien` and checks the outcome against `motivo`: "-" for a module loaded
# and run, else the start of the refusal's reason, underscores for spaces.
comprobar() {
  local que=$1 quien=$2 programa=$3 modulo=$4 motivo=$5 salida estado
  set +e; salida=$(como "$quien" "$programa" 2>&1); estado=$?; set -e
  if [[ $motivo == - ]]; then
    [[ $estado == 42 ]] || falla "$que: status $estado, not 42 of the module's entry: $salida"
    [[ $(cat "$marca" 2>/dev/null) == cargado ]] || falla "$que: the module was not loaded once"
    [[ -z $salida ]] || falla "$que: a message: $salida"
  else
    [[ ! -e $marca ]] || falla "$que: the refused module was loaded, and its constructor ran"
    [[ $estado == 1 ]] || falla "$que: status $estado, not 1: $salida"
    [[ $salida == "velora: No se carga el módulo de la ventana $modulo: $motivo."* ]] ||
      falla "$que: the message is: $salida"
    [[ $(wc -l <<<"$salida") == 1 ]] || falla "$que: more than one line: $salida"
  fi
}

# 1. Place, the module's owner, its folder's mode (the folder is root's), who runs the program,
# and the outcome.
casos=0
while read -r donde dueno modo quien motivo; do
  preparar
  mkdir -p "${carpeta[$donde]}"
  chmod "$modo" "${carpeta[$donde]}"
  modulo="${carpeta[$donde]}/velora_ventana.so"
  poner "$modulo" "$dueno"
  comprobar "$donde, $dueno's module, folder $modo, run as $quien" "$quien" "$bin/velora" "$modulo" "$motivo"
  casos=$((casos + 1))
done <<TABLA
junto ana  0755 ana -
junto ana  0777 ana la carpeta ${carpeta[junto]} admite escrituras de otros usuarios
junto ana  1777 ana -
junto root 0755 ana -
junto root 0777 ana la carpeta ${carpeta[junto]} admite escrituras de otros usuarios
junto root 1777 ana -
junto beto 0755 ana el archivo es de otro usuario (uid 60002)
junto beto 0777 ana el archivo es de otro usuario (uid 60002)
junto beto 1777 ana la carpeta ${carpeta[junto]} admite archivos de cualquier usuario y el archivo es de otro (uid 60002)
lib   ana  0755 ana -
lib   ana  0777 ana la carpeta ${carpeta[lib]} admite escrituras de otros usuarios
lib   ana  1777 ana -
lib   root 0755 ana -
lib   root 0777 ana la carpeta ${carpeta[lib]} admite escrituras de otros usuarios
lib   root 1777 ana -
lib   beto 0755 ana el archivo es de otro usuario (uid 60002)
lib   beto 0777 ana el archivo es de otro usuario (uid 60002)
lib   beto 1777 ana la carpeta ${carpeta[lib]} admite archivos de cualquier usuario y el archivo es de otro (uid 60002)
junto root 0755 root -
junto ana  0755 root el archivo es de otro usuario (uid 60001)
lib   ana  1777 root la carpeta ${carpeta[lib]} admite archivos de cualquier usuario y el archivo es de otro (uid 60001)
TABLA

# 2a. A folder further up that everyone may write, without the sticky bit: anyone could have
# put the whole prefix in place.
preparar
poner "$bin/velora_ventana.so" ana
chmod 777 "$prefijo"
comprobar "the prefix open to everyone" ana "$bin/velora" "$bin/velora_ventana.so" \
  "la carpeta $prefijo admite escrituras de otros usuarios"
casos=$((casos + 1))

# 2b. ana's portable copy in a folder of her own, p, inside a shared folder like /tmp, with no
# module beside it: the module folder that the program also looks in, lib/... beside p, is
# beto's, and so is the module in it.
preparar
compartida="$raiz/compartida"
mkdir -p "$compartida/p"
chmod 1777 "$compartida"
chown "${uid[ana]}:${uid[ana]}" "$compartida/p"
cp "$velora" "$compartida/p/velora"
chown "${uid[ana]}:${uid[ana]}" "$compartida/p/velora"
plantada="$compartida/$bajo_prefijo"
setpriv --reuid="${uid[beto]}" --regid="${uid[beto]}" --clear-groups mkdir -p "$plantada"
setpriv --reuid="${uid[beto]}" --regid="${uid[beto]}" --clear-groups cp "$plantado" "$plantada/velora_ventana.so"
comprobar "ana's copy in a shared folder, beto's module folder beside it" ana "$compartida/p/velora" \
  "$plantada/velora_ventana.so" "el archivo es de otro usuario (uid 60002)"
# The same with the module ana's own, in beto's folder: beto may replace it.
poner "$plantada/velora_ventana.so" ana
comprobar "ana's module in beto's folder" ana "$compartida/p/velora" "$plantada/velora_ventana.so" \
  "la carpeta $plantada es de otro usuario (uid 60002)"
casos=$((casos + 2))
echo "window's module among users: $casos cases right"
