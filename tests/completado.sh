#!/usr/bin/env bash
# The completion of velora in one shell as a person meets it: the shell runs interactively in a
# tmux pane, with the completion files where a `~/.local` install puts them (zsh's folder added
# to fpath as the README says), and each line of the table is typed, completed with Tab and run.
# What the shell then hands the command, argument by argument, is compared with the table.
# The settings file's names need quoting (spaces, an apostrophe, "&", "$", a tab, a backslash),
# and the programs are stopped, running and deleted, so that each verb's choice of names shows.
# Usage: completado.sh bash|zsh|fish <velora executable> <folder of the completion files>
#        (skipped, status 77, when the shell or tmux is not installed)
set -uo pipefail

shell=$1
command -v "$shell" >/dev/null || { echo "$shell is not installed" >&2; exit 77; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 77; }

raiz=$(mktemp -d)
socket=velora-compl-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$raiz"' EXIT
mkdir -p "$raiz/bin" "$raiz/casa" "$raiz/args" \
  "$raiz/share/bash-completion/completions" "$raiz/share/zsh/vendor-completions" "$raiz/share/fish/vendor_completions.d"
cp "$2" "$raiz/bin/velora"
cp "$3/velora.bash" "$raiz/share/bash-completion/completions/velora"
cp "$3/_velora" "$raiz/share/zsh/vendor-completions/_velora"
cp "$3/velora.fish" "$raiz/share/fish/vendor_completions.d/velora.fish"
# The settings file beside the program: stopped, running (Activo=S) and deleted (Activo empty).
printf '%s\n' '[Web de Ana]' 'Activo=N' '[Webcam]' 'Activo=N' '[Webinar]' 'Activo=S' \
  "[L'Atelier]" 'Activo=N' "[D'Ors Uno]" 'Activo=N' "[D'Ors Dos]" 'Activo=N' '[I+D & Cía]' 'Activo=N' '[Cuenta $5]' 'Activo=N' \
  $'[Tab\tcon \\ barra]' 'Activo=S' '[Borrado]' 'Activo=' >"$raiz/bin/velora.INI"
# `muestra N ARGS...` keeps what the shell handed it (ARGS, each ended by NUL) in args/N.
cat >"$raiz/bin/muestra" <<'EOF'
#!/bin/bash
caso=$1
shift
printf '%s\0' "$@" >"${0%/bin/muestra}/args/$caso.tmp" && mv "${0%/bin/muestra}/args/$caso.tmp" "${0%/bin/muestra}/args/$caso"
EOF
chmod +x "$raiz/bin/muestra"

case $shell in
  bash)
    # Through bash-completion's loader, as an installed file is found, where it is installed.
    if [[ -r /usr/share/bash-completion/bash_completion ]]; then
      inicio='source /usr/share/bash-completion/bash_completion'
    else
      inicio='source "$XDG_DATA_HOME/bash-completion/completions/velora"'
    fi
    printf '%s\n' "$inicio" "PS1='listo\$ '" >"$raiz/casa/.bashrc"
    orden=(bash --noprofile --rcfile "$raiz/casa/.bashrc" -i)
    ;;
  zsh)
    printf '%s\n' 'fpath=(~/.local/share/zsh/vendor-completions $fpath)' 'autoload -Uz compinit' \
      'compinit -u -d "$HOME/.zcompdump"' "PS1='listo\$ '" >"$raiz/casa/.zshrc"
    ln -s .. "$raiz/casa/.local"  # ~/.local/share is $raiz/share
    orden=(zsh -i)
    ;;
  fish)
    mkdir -p "$raiz/casa/.config/fish"
    printf '%s\n' 'function fish_prompt; echo -n "listo\$ "; end' 'set -g fish_greeting' \
      'set -g fish_autosuggestion_enabled 0' >"$raiz/casa/.config/fish/config.fish"
    orden=(fish -i)
    ;;
  *) echo "unknown shell: $shell" >&2; exit 2 ;;
esac
[[ $shell == zsh ]] || ln -s .. "$raiz/casa/.local"

tmux -L "$socket" -f /dev/null new-session -d -x 220 -y 50 -c "$raiz/casa" -- env -i TERM=xterm LANG=C.UTF-8 \
  HOME="$raiz/casa" PATH="$raiz/bin:/usr/bin:/bin" XDG_DATA_HOME="$raiz/share" XDG_CONFIG_HOME="$raiz/casa/.config" \
  XDG_DATA_DIRS="$raiz/share:/usr/share" ZDOTDIR="$raiz/casa" "${orden[@]}"

fallos=0
falla() { echo "FAIL ($shell): $*" >&2; fallos=$((fallos + 1)); }
pantalla() { tmux -L "$socket" capture-pane -p -J; }
# Waits, with a generous deadline for a loaded machine, until the command given succeeds.
espera() {
  local hasta=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < hasta)) || return 1
    sleep 0.1
  done
}
# The prompt alone on the last line: the shell is back at its line editor, so that nothing typed
# reaches the terminal while a command still owns it.
preparado() { [[ $(pantalla | grep -v '^ *$' | tail -n 1) =~ ^listo\$\ *$ ]]; }
espera preparado || { falla "no prompt; the pane reads:"$'\n'"$(pantalla)"; exit 1; }

numero=0
# completa LINE EXPECTED...: types LINE, Tab, then runs the line (through `muestra`) and
# compares the arguments that velora would get with EXPECTED.
completa() {
  local linea=$1
  shift
  numero=$((numero + 1))
  espera preparado || falla "no prompt before: $linea"
  tmux -L "$socket" send-keys -l -- "$linea"
  tmux -L "$socket" send-keys Tab
  tmux -L "$socket" send-keys C-a
  tmux -L "$socket" send-keys -l -- "muestra $numero "
  tmux -L "$socket" send-keys Enter
  if ! espera test -e "$raiz/args/$numero"; then
    falla "$linea: the completed line never ran; the pane ends:"$'\n'"$(pantalla | grep -v '^$' | tail -n 3)"
    tmux -L "$socket" send-keys C-c
    return
  fi
  local -a obtenido=()
  mapfile -d '' -t obtenido <"$raiz/args/$numero"
  local esperado
  esperado=$(printf '[%s]' velora "$@")
  local leido
  leido=$(printf '[%s]' "${obtenido[@]}")
  [[ "$leido" == "$esperado" ]] || falla "$linea<Tab> ran as $leido, expected $esperado"
}

tab=$'\t'
#        typed                              what velora gets
# A name completed inside the quote it was begun in, bare, or after a backslash.
completa "velora iniciar 'Web d"            iniciar 'Web de Ana'
completa 'velora iniciar "Web d'            iniciar 'Web de Ana'
completa 'velora iniciar Web\ d'            iniciar 'Web de Ana'
completa 'velora informe L'                 informe "L'Atelier"
completa "velora informe 'L"                informe "L'Atelier"
completa 'velora informe "L'                informe "L'Atelier"
completa 'velora precio Cu'                 precio 'Cuenta $5'
completa 'velora precio "Cu'                precio 'Cuenta $5'
completa "velora precio 'Cu"                precio 'Cuenta $5'
# Two Tabs: the part common to two names, then the rest of one (from inside the quote the
# first Tab left open).
completa "velora informe 'D${tab}U"         informe "D'Ors Uno"
completa "velora informe D${tab}D"          informe "D'Ors Dos"
completa "velora informe \"D${tab}U"         informe "D'Ors Uno"
completa 'velora eliminar I'                eliminar 'I+D & Cía'
completa "velora eliminar 'I+D &"           eliminar 'I+D & Cía'
if [[ $shell == fish ]]; then
  # fish reads a reply's first tab as the start of its description: such a name is left out.
  completa 'velora sesiones Tab'            sesiones Tab
else
  completa 'velora sesiones Tab'            sesiones "Tab${tab}con \\ barra"
fi
# Each verb's programs: iniciar the stopped ones, parar the running ones, nuevo the deleted
# ones (it brings them back), the others any that is not deleted.
completa 'velora parar We'                  parar Webinar
completa 'velora iniciar Webi'              iniciar Webi
completa 'velora iniciar Bo'                iniciar Bo
completa 'velora informe Bo'                informe Bo
completa 'velora nuevo Bo'                  nuevo Borrado
completa 'velora anotar Webc'               anotar Webcam
completa 'velora quitar-sesion Webc'        quitar-sesion Webcam
completa 'velora sesiones --desde 2026-12-01 Webc'  sesiones --desde 2026-12-01 Webcam
# Only the first argument is a program; after sesiones no verb comes again.
completa 'velora anotar Webcam Webc'        anotar Webcam Webc
completa 'velora sesiones lis'              sesiones lis
completa 'velora informe --formato js'      informe --formato json
completa 'velora --formato c'               --formato csv
completa 'velora lista --formato=c'         lista --formato=csv
# Verbs and options.
completa 'velora sesi'                      sesiones
completa 'velora quit'                      quitar-sesion
completa 'velora help ses'                  help sesiones
completa 'velora --formato json inf'        --formato json informe
completa 'velora sesiones --d'              sesiones --desde
completa 'velora informe Webcam --has'      informe Webcam --hasta
completa 'velora parar --a'                 parar --a-las
completa 'velora parar --c'                 parar --con-suspension
completa 'velora eliminar --c'              eliminar --con-suspension
completa 'velora anotar --p'                anotar --precio
completa 'velora nuevo --f'                 nuevo --f

[[ $fallos -eq 0 ]] || exit 1
echo "$shell: $numero lines completed as typed"
