#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <iostream>

#include "LineaDeOrdenes.h"
#include "Recursos.h"
#include "Regional.h"
#include "RegionalSistema.h"
#include "UnidadMenuPrincipal.h"

namespace {

void nombrarAplicacion() {
    QCoreApplication::setApplicationName(QStringLiteral("Velora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELORA_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Norbatec"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("norbatec.es"));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Any argument makes it the command line (LineaDeOrdenes.h): no window and no X server.
    if (argc > 1) {
        if (argumentoNoUtf8(argc, argv, std::cerr)) return 1;
        QCoreApplication aplicacion(argc, argv);
        nombrarAplicacion();
        instalarConfiguracionRegional(configuracionDelSistema());
        return ejecutarLineaDeOrdenes(QCoreApplication::arguments(), std::cout, std::cerr);
    }

    // The fixed window position and stay-on-top need X11 (a Wayland compositor places windows
    // itself); where an X server is at hand it is preferred, unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    QApplication aplicacion(argc, argv);
    nombrarAplicacion();
    QGuiApplication::setDesktopFileName(QStringLiteral("velora"));
    cargarRecursos();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velora.xpm")));

    // Qt's own dialogs and standard buttons speak Spanish whatever the system's language.
    QTranslator traduccionQt;
    if (traduccionQt.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduccionQt);

    instalarConfiguracionRegional(configuracionDelSistema());

    TformMenuPrincipal formMenuPrincipal;
    formMenuPrincipal.show();
    return QApplication::exec();
}
