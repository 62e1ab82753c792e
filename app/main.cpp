#include <QApplication>

#include "UnidadMenuPrincipal.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TformMenuPrincipal formMenuPrincipal;
    formMenuPrincipal.show();
    return app.exec();
}
