/*
 * Registers the resources in a static local's initialiser, so later calls skip it.
 */
#include "Recursos.h"

#include <QtGlobal>

void cargarRecursos() {
    static const bool cargados = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)cargados;
}
