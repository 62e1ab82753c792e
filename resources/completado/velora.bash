# bash completion for velora: verbs, options, formats and, where a verb takes a program, the
# names of the programs it can act on, from `velora lista --formato tsv`, each quoted as the
# shell needs where the cursor stands (after an opening ' or ", or bare).

# The names whose state (the list's second column) is one of those given, each ended by NUL.
# Usage: _velora_programas VELORA ESTADO...
_velora_programas() {
    local orden=$1 nombre estado e
    shift
    # Each field's escapes undone (\\ \t \n \r \e \xHH \uHHHH): the list doubles every backslash
    # of a name, so each backslash starts one of these and printf %b reads them exactly.
    while IFS=$'\t' read -r nombre estado _; do
        for e; do
            if [[ $estado == "$e" ]]; then
                printf -v nombre '%b' "$nombre"
                printf '%s\0' "$nombre"
                break
            fi
        done
    done < <("$orden" lista --formato tsv 2>/dev/null | tail -n +2)
}

# The text up to the cursor taken apart as the shell will: the words before the last, unquoted,
# in _velora_palabras; the last one, unquoted, in _velora_actual; the quote left open at its end
# (', ", $' or none) in _velora_comilla. Nothing is expanded.
_velora_partir() {
    local linea=$1 c i n=${#1} abierta=0
    _velora_palabras=() _velora_actual="" _velora_comilla=""
    for ((i = 0; i < n; i++)); do
        c=${linea:i:1}
        case $_velora_comilla in
            "'")
                if [[ $c == "'" ]]; then _velora_comilla=""; else _velora_actual+=$c; fi
                ;;
            '"')
                if [[ $c == '"' ]]; then
                    _velora_comilla=""
                elif [[ $c == '\' && ${linea:i+1:1} == [\$\`\"\\] ]]; then
                    _velora_actual+=${linea:i+1:1}
                    ((i++))
                else
                    _velora_actual+=$c
                fi
                ;;
            "\$'")
                if [[ $c == "'" ]]; then
                    _velora_comilla=""
                elif [[ $c == '\' ]] && ((i + 1 < n)); then
                    ((i++))
                    case ${linea:i:1} in
                        t) _velora_actual+=$'\t' ;;
                        n) _velora_actual+=$'\n' ;;
                        r) _velora_actual+=$'\r' ;;
                        *) _velora_actual+=${linea:i:1} ;;
                    esac
                else
                    _velora_actual+=$c
                fi
                ;;
            *)
                case $c in
                    ' ' | $'\t')
                        if ((abierta)); then
                            _velora_palabras+=("$_velora_actual")
                            _velora_actual="" abierta=0
                        fi
                        ;;
                    '\')
                        abierta=1
                        ((i++))
                        _velora_actual+=${linea:i:1}
                        ;;
                    "'" | '"')
                        abierta=1 _velora_comilla=$c
                        ;;
                    '$')
                        abierta=1
                        if [[ ${linea:i+1:1} == "'" ]]; then
                            _velora_comilla="\$'"
                            ((i++))
                        else
                            _velora_actual+=$c
                        fi
                        ;;
                    *)
                        abierta=1 _velora_actual+=$c
                        ;;
                esac
                ;;
        esac
    done
}

# The text that, typed inside the quote given (or none), stands for the text given, in
# _velora_cita.
_velora_citar() {
    local texto=$2 comilla=$1
    case $comilla in
        "'") texto=${texto//\'/\'\\\'\'} ;;
        '"')
            texto=${texto//\\/\\\\}
            texto=${texto//\$/\\\$}
            texto=${texto//\`/\\\`}
            texto=${texto//\"/\\\"}
            # Inside double quotes a backslash does not stop history expansion: "!" leaves them.
            texto=${texto//!/\"\'!\'\"}
            ;;
        "\$'")
            texto=${texto//\\/\\\\}
            texto=${texto//\'/\\\'}
            texto=${texto//$'\t'/\\t}
            ;;
        *) printf -v texto '%q' "$texto" ;;
    esac
    _velora_cita=$texto
}

_velora() {
    local ordenes="lista nuevo precio iniciar parar informe eliminar sesiones anotar quitar-sesion help"
    local cur=$2 antes=${COMP_LINE:0:COMP_POINT}
    COMPREPLY=()
    # What readline replaces is its own word ($2), which an opening quote or a character of
    # COMP_WORDBREAKS (":", "=", "&"...) may start inside the shell's word: the part before it,
    # unquoted, is already typed, and the quote open there is the one each reply goes into.
    _velora_partir "${antes:0:${#antes}-${#cur}}"
    local hecho=$_velora_actual comilla=$_velora_comilla
    _velora_partir "$antes"
    local -a palabras=("${_velora_palabras[@]}")
    local escrito=$_velora_actual
    local programa=${palabras[0]}
    [[ $programa == '~/'* ]] && programa=$HOME/${programa:2}

    # The verb, the position after it (options and their values left out) and the option whose
    # value is being typed.
    local verbo="" posicion=0 valorDe="" fin=0 p i
    for ((i = 1; i < ${#palabras[@]}; i++)); do
        p=${palabras[i]}
        if ((!fin)); then
            case $p in
                --formato | --desde | --hasta | --a-las | --precio)
                    if ((i + 1 < ${#palabras[@]})); then ((i++)); else valorDe=$p; fi
                    continue
                    ;;
                --) fin=1; continue ;;
                -?*) continue ;;
            esac
        fi
        if [[ -z $verbo ]]; then verbo=$p; else ((posicion++)); fi
    done

    local -a respuestas=()
    if [[ -n $valorDe ]]; then
        # A date, a time or a price: nothing to offer.
        [[ $valorDe == --formato ]] && respuestas=(texto tsv csv json)
    elif [[ $escrito == --formato=* ]] && ((!fin)); then
        respuestas=(--formato=texto --formato=tsv --formato=csv --formato=json)
    elif [[ $escrito == -* ]] && ((!fin)); then
        respuestas=(--help --version)
        case $verbo in
            "") respuestas+=(--formato) ;;
            lista) respuestas+=(--formato) ;;
            informe | sesiones) respuestas+=(--formato --desde --hasta) ;;
            parar) respuestas+=(--a-las --con-suspension) ;;
            eliminar) respuestas+=(--con-suspension) ;;
            anotar) respuestas+=(--precio) ;;
        esac
    elif [[ -z $verbo ]] || [[ $verbo == help && $posicion == 0 ]]; then
        read -ra respuestas <<<"$ordenes"
    elif ((posicion == 0)); then
        # The programs a verb can act on: only stopped ones are started, only running ones
        # stopped, a deleted one only brought back (nuevo); the rest take any that is not deleted.
        local -a estados=()
        case $verbo in
            iniciar) estados=(parado) ;;
            parar) estados=("en marcha") ;;
            nuevo) estados=(eliminado) ;;
            precio | informe | eliminar | sesiones | anotar | quitar-sesion) estados=(parado "en marcha") ;;
        esac
        if ((${#estados[@]})); then
            local nombre
            while IFS= read -r -d '' nombre; do respuestas+=("$nombre"); done \
                < <(_velora_programas "$programa" "${estados[@]}")
        fi
    fi

    local r
    for r in "${respuestas[@]}"; do
        # Each reply is what follows the part already typed, quoted for where it goes.
        [[ $r == "$escrito"* && $r == "$hecho"* ]] || continue
        _velora_citar "$comilla" "${r:${#hecho}}"
        COMPREPLY+=("$_velora_cita")
    done
}

complete -F _velora velora
