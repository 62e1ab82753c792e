#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "Regional.h"
#include "RegionalSistema.h"
#include "UnidadMenuPrincipal.h"

int main(int argc, char* argv[]) {
    // The fixed window position and stay-on-top need X11 (a Wayland compositor places windows
    // itself); where an X server is at hand it is preferred, unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velora"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.2.12"));
    QApplication::setOrganizationName(QStringLiteral("Norbatec"));
    QApplication::setOrganizationDomain(QStringLiteral("norbatec.es"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velora"));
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
