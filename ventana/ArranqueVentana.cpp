#include "ArranqueVentana.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QImageReader>
#include <QPixmap>
#include <QTranslator>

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

extern "C" __attribute__((visibility("default"))) int velora_abrir_ventana(int* argc, char** argv) {
    // The fixed window position and stay-on-top need X11 (a Wayland compositor places windows
    // itself); where an X server is at hand it is preferred, unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    QApplication aplicacion(*argc, argv);
    nombrarAplicacion();
    QGuiApplication::setDesktopFileName(QStringLiteral("velora"));
    cargarRecursos();
    // Read as the XPM that it is: left to recognise it, Qt asks every image plugin (SVG, JPEG,
    // GIF, ICO) first, and loads them all with their libraries.
    QImageReader icono(QStringLiteral(":/velora.xpm"), "XPM");
    icono.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icono.read())));

    // Qt's own dialogs and standard buttons speak Spanish whatever the system's language.
    QTranslator traduccionQt;
    if (traduccionQt.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduccionQt);

    instalarConfiguracionRegional(configuracionDelSistema());

    TformMenuPrincipal formMenuPrincipal;
    formMenuPrincipal.show();
    return QApplication::exec();
}
