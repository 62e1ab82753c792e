# fish completion for velora: verbs, options, formats and, where a verb takes a program, the
# names that `velora lista --formato tsv` gives (fish quotes them as the shell needs).

function __velora_programas
    # The first field of each row after the header, its escapes (\t \n \r \\) undone.
    command velora lista --formato tsv 2>/dev/null | tail -n +2 | while read -l linea
        printf '%b\n' (string split -f1 \t -- $linea)
    end
end

set -l ordenes lista nuevo precio iniciar parar informe eliminar sesiones anotar quitar-sesion help
complete -c velora -f
complete -c velora -s h -l help -d 'muestra la ayuda'
complete -c velora -s v -l version -d 'muestra la versión'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a lista -d 'los programas, con su estado'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a nuevo -d 'añade el programa'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a precio -d 'cambia el precio por hora'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a iniciar -d 'pone en marcha el contador'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a parar -d 'para el contador'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a informe -d 'el informe del programa'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a eliminar -d 'marca el programa como eliminado'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a sesiones -d 'las sesiones de los programas'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a anotar -d 'anota una sesión hecha sin el contador'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a quitar-sesion -d 'quita una sesión'
complete -c velora -n "not __fish_seen_subcommand_from $ordenes" -a help -d 'la ayuda, o la de una orden'
complete -c velora -n '__fish_seen_subcommand_from help' -a "$ordenes"
complete -c velora -n '__fish_seen_subcommand_from lista informe sesiones' -l formato -x -a 'texto tsv csv json' -d 'la forma de la salida'
complete -c velora -n '__fish_seen_subcommand_from informe sesiones' -l desde -x -d 'el primer día (AAAA-MM-DD)'
complete -c velora -n '__fish_seen_subcommand_from informe sesiones' -l hasta -x -d 'el último día (AAAA-MM-DD)'
complete -c velora -n '__fish_seen_subcommand_from parar' -l a-las -x -d 'la hora de la parada'
complete -c velora -n '__fish_seen_subcommand_from anotar' -l precio -x -d 'el precio por hora de la sesión'
complete -c velora -n '__fish_seen_subcommand_from precio iniciar parar informe eliminar sesiones anotar quitar-sesion' -a '(__velora_programas)'
