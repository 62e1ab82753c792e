# bash completion for velora: verbs, options, formats and, where a verb takes a program, the
# names that `velora lista --formato tsv` gives, each quoted as the shell needs.

_velora_programas() {
    local linea nombre c
    # The first field of each row after the header, its escapes (\t \n \r \\) undone.
    while IFS= read -r linea; do
        linea=${linea%%$'\t'*}
        nombre=""
        while [[ -n $linea ]]; do
            c=${linea:0:1}
            linea=${linea:1}
            if [[ $c == '\' && -n $linea ]]; then
                case ${linea:0:1} in
                    t) c=$'\t' ;;
                    n) c=$'\n' ;;
                    r) c=$'\r' ;;
                    *) c=${linea:0:1} ;;
                esac
                linea=${linea:1}
            fi
            nombre+=$c
        done
        printf '%s\0' "$nombre"
    done < <("$1" lista --formato tsv 2>/dev/null | tail -n +2)
}

_velora() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local ordenes="lista nuevo precio iniciar parar informe eliminar sesiones anotar quitar-sesion help"
    local verbo="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --formato | --desde | --hasta | --a-las | --precio) ((i++)) ;;
            -*) ;;
            *) verbo=${COMP_WORDS[i]}; break ;;
        esac
    done
    COMPREPLY=()
    if [[ $prev == --formato ]]; then
        mapfile -t COMPREPLY < <(compgen -W "texto tsv csv json" -- "$cur")
        return
    fi
    # A date, a time or a price: nothing to offer.
    case $prev in --desde | --hasta | --a-las | --precio) return ;; esac
    if [[ $cur == -* ]]; then
        local opciones="--help --version"
        case $verbo in
            "") opciones+=" --formato" ;;
            lista) opciones+=" --formato" ;;
            informe | sesiones) opciones+=" --formato --desde --hasta" ;;
            parar) opciones+=" --a-las" ;;
            anotar) opciones+=" --precio" ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$opciones" -- "$cur")
        return
    fi
    if [[ -z $verbo ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$ordenes" -- "$cur")
        return
    fi
    # The argument's position after the verb, options and their values left out.
    local posicion=0
    for ((i = i + 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --formato | --desde | --hasta | --a-las | --precio) ((i++)) ;;
            -*) ;;
            *) ((posicion++)) ;;
        esac
    done
    case $verbo in
        help) ((posicion == 0)) && mapfile -t COMPREPLY < <(compgen -W "$ordenes" -- "$cur") ;;
        precio | iniciar | parar | informe | eliminar | sesiones | anotar | quitar-sesion)
            ((posicion == 0)) || return
            # What is typed so far, without its quoting, against each name; each match quoted.
            local escrito nombre
            # Never evaluated: an opening quote dropped, a backslash's character kept.
            escrito=$cur
            [[ $escrito == [\"\']* ]] && escrito=${escrito:1}
            escrito=$(sed 's/\\\(.\)/\1/g' <<<"$escrito")
            while IFS= read -r -d '' nombre; do
                [[ $nombre == "$escrito"* ]] && COMPREPLY+=("$(printf '%q' "$nombre")")
            done < <(_velora_programas "${COMP_WORDS[0]}")
            ;;
    esac
}

complete -F _velora velora
