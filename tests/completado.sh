#!/usr/bin/env bash
# The shells' completion of velora: bash's through the function that `complete -p velora` names,
# on a table of command lines against a settings file whose names need quoting; zsh's and fish's
# files parsed by their shells where those are installed.
# Usage: completado.sh <velora executable> <folder of the completion files>
set -uo pipefail

carpeta=$(mktemp -d)
trap 'rm -rf "$carpeta"' EXIT
cp "$1" "$carpeta/velora"
completado=$2
printf '[Web de Ana]\nActivo=N\n[Tab\tcon \\ barra]\nActivo=S\n[Borrado]\nActivo=\n[Webcam]\nActivo=N\n' >"$carpeta/velora.INI"
export PATH="$carpeta:$PATH"
unset DISPLAY WAYLAND_DISPLAY

fallos=0
falla() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }

# shellcheck source=/dev/null
source "$completado/velora.bash"
definicion=$(complete -p velora) || falla "no completion for velora"
[[ "$definicion" =~ -F\ ([^ ]+)\ velora$ ]] || falla "complete -p velora: [$definicion]"
funcion=${BASH_REMATCH[1]}

# completa EXPECTED WORD...: completes the last word; EXPECTED is the replies joined by "|".
completa() {
  local esperado=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$funcion" velora "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local obtenido
  obtenido=$(IFS='|'; echo "${COMPREPLY[*]}")
  [[ "$obtenido" == "$esperado" ]] || falla "velora ${*:2}: [$obtenido], expected [$esperado]"
}

#        expected                                                          words
completa 'lista|nuevo|precio|iniciar|parar|informe|eliminar|sesiones|anotar|quitar-sesion|help'  velora ''
completa 'precio|parar'                                                  velora p
completa 'iniciar|informe'                                               velora i
completa 'anotar'                                                        velora a
completa 'quitar-sesion'                                                 velora q
completa '--help|--version|--formato'                                    velora --
completa '--formato'                                                     velora lista --f
completa ''                                                              velora nuevo --f
completa '--formato'                                                     velora sesiones --f
completa '--desde'                                                       velora informe Web --d
completa '--a-las'                                                       velora parar Web --a
completa '--precio'                                                      velora anotar Web --p
completa ''                                                              velora anotar Web --a
completa ''                                                              velora informe Web --desde ''
completa 'Web\ de\ Ana|Webcam'                                           velora anotar Web
completa ''                                                              velora anotar 'Web\ de\ Ana' 10:00
completa 'Web\ de\ Ana|Webcam'                                           velora anotar --precio 3 Web
completa 'Webcam'                                                        velora quitar-sesion Webc
completa 'Web\ de\ Ana|Webcam'                                           velora sesiones --desde 2026-12-01 We
completa 'sesiones'                                                      velora help s
completa 'texto|tsv|csv|json'                                            velora informe --formato ''
completa 'csv'                                                           velora lista --formato c
completa 'informe'                                                       velora help inf
completa 'Web\ de\ Ana|Webcam'                                           velora informe Web
completa 'Web\ de\ Ana'                                                  velora parar 'Web\ d'
completa 'Web\ de\ Ana'                                                  velora parar '"Web d'
completa "\$'Tab\\tcon \\\\ barra'"                                    velora eliminar T
completa 'Web\ de\ Ana|Webcam'                                           velora --formato json informe We
completa ''                                                              velora informe 'Web de Ana' ''
completa ''                                                              velora nuevo W
# What a completed name reads as once the shell takes it: the program's own name.
eval "nombre=$(COMP_WORDS=(velora eliminar T); COMP_CWORD=2; "$funcion"; echo "${COMPREPLY[0]}")"
[[ "$nombre" == $'Tab\tcon \\ barra' ]] || falla "the quoted name reads back as [$nombre]"

for shell in zsh fish; do
  if command -v "$shell" >/dev/null; then
    archivo=$completado/$([[ $shell == zsh ]] && echo _velora || echo velora.fish)
    "$shell" -n "$archivo" || falla "$shell cannot parse $archivo"
  else
    echo "($shell not installed: its completion file not parsed)"
  fi
done

[[ $fallos -eq 0 ]] || exit 1
echo "completion test passed"
