// The meter: "&Iniciar" stores the start in the program's record, "&Parar" adds the time since
// it to the total (programas/). Nothing is kept in memory between the two clicks.

#include "UnidadMenuPrincipal.h"

// After each, the drop-down list's icons and the notification-area tip follow the file, without
// filling the list again (which would empty the typed name).

void TformMenuPrincipal::BIniciarClick() {
    const Respuesta respuesta = iniciarPrograma(nombrePrograma());
    if (!respuesta.refrescarLista) TPistaTimer();
    mostrar(respuesta);
}

void TformMenuPrincipal::BPararClick() {
    const Respuesta respuesta = pararPrograma(nombrePrograma());
    if (!respuesta.refrescarLista) TPistaTimer();
    mostrar(respuesta);
}
