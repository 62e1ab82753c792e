# fish completion for velora: verbs, options, formats and, where a verb takes a program, the
# names of the programs it can act on, from `velora lista --formato tsv` (fish quotes them as
# the shell needs where the cursor stands).

# The verb before the cursor and how many arguments follow it, options and their values left
# out, a line each; only the count before the verb. The status is 1 while an option's value
# is typed.
function __velora_orden
    set -l verbo
    set -l cuenta 0
    set -l fin 0
    set -l valor 0
    for t in (commandline -opc)[2..-1]
        if test $valor = 1
            set valor 0
            continue
        end
        if test $fin = 0
            if contains -- $t --formato --desde --hasta --a-las --precio
                set valor 1
                continue
            else if test "$t" = --
                set fin 1
                continue
            else if string match -qr -- '^-.' $t
                continue
            end
        end
        if test -z "$verbo"
            set verbo $t
        else
            set cuenta (math $cuenta + 1)
        end
    end
    printf '%s\n' $verbo $cuenta
    test $valor = 0
end

function __velora_sin_orden
    set -l o (__velora_orden)
    test (count $o) -eq 1
end

# Usage: __velora_orden_es VERB...: the line's verb is one of those given.
function __velora_orden_es
    set -l o (__velora_orden)
    test (count $o) -eq 2; and contains -- $o[1] $argv
end

# Usage: __velora_argumento N VERB...: the word at the cursor is argument N (from 0) of one of
# the verbs given.
function __velora_argumento
    set -l o (__velora_orden); or return 1
    test (count $o) -eq 2; and test $o[2] -eq $argv[1]; and contains -- $o[1] $argv[2..-1]
end

# The names whose state (the list's second column) is one of those given, with the state.
# Usage: __velora_programas ESTADO...
function __velora_programas
    # The program as typed, run without evaluating anything.
    set -l orden (commandline -opc)[1]
    command $orden lista --formato tsv 2>/dev/null | while read -l -d \t nombre estado resto
        contains -- $estado $argv; or continue
        # Each field's escapes (\\ \t \n \r \e \xHH \uHHHH) undone: the list doubles every
        # backslash of a name, so each backslash starts one of these.
        set nombre (printf '%b' $nombre)
        test (count $nombre) -eq 1; or continue
        # fish takes a reply's first tab for the start of its description: such a name would
        # arrive cut, so it is not offered.
        string match -q -- "*"\t"*" $nombre; and continue
        printf '%s\t%s\n' $nombre $estado
    end
end

set -l ordenes lista nuevo precio iniciar parar informe eliminar sesiones anotar quitar-sesion help
complete -c velora -f
complete -c velora -s h -l help -d 'muestra la ayuda'
complete -c velora -s v -l version -n __velora_sin_orden -d 'muestra la versión'
complete -c velora -n __velora_sin_orden -a lista -d 'los programas, con su estado'
complete -c velora -n __velora_sin_orden -a nuevo -d 'añade el programa'
complete -c velora -n __velora_sin_orden -a precio -d 'cambia el precio por hora'
complete -c velora -n __velora_sin_orden -a iniciar -d 'pone en marcha el contador'
complete -c velora -n __velora_sin_orden -a parar -d 'para el contador'
complete -c velora -n __velora_sin_orden -a informe -d 'el informe del programa'
complete -c velora -n __velora_sin_orden -a eliminar -d 'marca el programa como eliminado'
complete -c velora -n __velora_sin_orden -a sesiones -d 'las sesiones de los programas'
complete -c velora -n __velora_sin_orden -a anotar -d 'anota una sesión hecha sin el contador'
complete -c velora -n __velora_sin_orden -a quitar-sesion -d 'quita una sesión'
complete -c velora -n __velora_sin_orden -a help -d 'la ayuda, o la de una orden'
complete -c velora -n "__velora_argumento 0 help" -a "$ordenes"
complete -c velora -n "__velora_sin_orden; or __velora_orden_es lista informe sesiones" -l formato -x \
    -a 'texto tsv csv json' -d 'la forma de la salida'
complete -c velora -n '__velora_orden_es informe sesiones' -l desde -x -d 'el primer día (AAAA-MM-DD)'
complete -c velora -n '__velora_orden_es informe sesiones' -l hasta -x -d 'el último día (AAAA-MM-DD)'
complete -c velora -n '__velora_orden_es parar' -l a-las -x -d 'la hora de la parada'
complete -c velora -n '__velora_orden_es parar' -l con-suspension -d 'suma también el tiempo suspendido'
complete -c velora -n '__velora_orden_es eliminar' -l con-suspension -d 'suma también el tiempo suspendido'
complete -c velora -n '__velora_orden_es anotar' -l precio -x -d 'el precio por hora de la sesión'
# The programs a verb can act on: only stopped ones are started, only running ones stopped, a
# deleted one only brought back (nuevo); the rest take any that is not deleted.
complete -c velora -n '__velora_argumento 0 iniciar' -a '(__velora_programas parado)'
complete -c velora -n '__velora_argumento 0 parar' -a '(__velora_programas "en marcha")'
complete -c velora -n '__velora_argumento 0 nuevo' -a '(__velora_programas eliminado)'
complete -c velora -n '__velora_argumento 0 precio informe eliminar sesiones anotar quitar-sesion' \
    -a '(__velora_programas parado "en marcha")'
