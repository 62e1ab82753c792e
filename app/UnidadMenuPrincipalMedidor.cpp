// The meter: "&Iniciar" stores the start in the program's record, "&Parar" adds the time since
// it to the total (programas/). Nothing is kept in memory between the two clicks.

#include "UnidadMenuPrincipal.h"

void TformMenuPrincipal::BIniciarClick() { mostrar(iniciarPrograma(nombrePrograma())); }

void TformMenuPrincipal::BPararClick() { mostrar(pararPrograma(nombrePrograma())); }
