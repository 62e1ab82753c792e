/*
 * Names the main window and sets its title and size.
 */
#include "UnidadMenuPrincipal.h"

TformMenuPrincipal::TformMenuPrincipal(QWidget* parent) : QWidget(parent) {
    setObjectName("formMenuPrincipal");
    setWindowTitle("Velora 1.0.2");
    resize(263, 68);
}
