// The meter: "&Iniciar" stores the start in the program's record, "&Parar" adds the time since
// it to the total (programas/). Nothing is kept in memory between the two clicks.

#include <QSystemTrayIcon>

#include "ModeloProgramas.h"
#include "UnidadMenuPrincipal.h"

// After each, the drop-down list's icon of that program and the notification-area tip follow
// what the click did, without filling the list again (which would empty the typed name) and
// without reading the file again.

void TformMenuPrincipal::BIniciarClick() {
    const std::string nombre = nombrePrograma();
    const Respuesta respuesta = sinBloquear([&] { return iniciarPrograma(nombre); });
    if (respuesta.iniciado) {
        listaProgramas_->marcarUno(*respuesta.iniciado, true);
        bandeja_->setToolTip(textoPista(listaProgramas_->enMarcha()));
    }
    mostrar(respuesta);
}

void TformMenuPrincipal::BPararClick() {
    const std::string nombre = nombrePrograma();
    const Respuesta respuesta = sinBloquear([&] { return pararPrograma(nombre); });
    if (respuesta.minutosSumados) {
        listaProgramas_->marcarUno({nombre, {}}, false);
        bandeja_->setToolTip(textoPista(listaProgramas_->enMarcha()));
    }
    mostrar(respuesta);
}
