// The yardstick for velora's start-up: a bare Qt window with the same widgets, positions, texts
// and font, and nothing else (no translations, no regional settings, no settings file).

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

// The application object is built first because Qt widgets need one, and being declared first it
// is also destroyed last. Child widgets are allocated with new and owned by the window, which
// deletes them when main returns. No signal is connected, so the program only builds, shows and
// idles in the event loop until the window is closed.
int main(int argc, char* argv[]) {
    QApplication aplicacion(argc, argv);
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Ventana desnuda"));
    QFont fuente;
    // Families are tried in order; the style hint guides the fallback when none is installed.
    fuente.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("Arimo"),
                        QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans Condensed")});
    fuente.setStyleHint(QFont::SansSerif);
    // A size in pixels does not scale with the screen's DPI, so texts keep fitting the fixed
    // geometries below.
    fuente.setPixelSize(11);
    ventana.setFont(fuente);

    auto* combo = new QComboBox(&ventana);
    combo->setEditable(true);
    combo->setGeometry(0, 1, 136, 21);
    const struct {
        int x, y, ancho, alto;
        const char* texto;
    } botones[] = {{138, 1, 44, 23, "&Añadir"},   {181, 1, 40, 23, "&Iniciar"},  {181, 23, 40, 23, "&Parar"},
                   {220, 1, 42, 23, "I&nforme"},  {138, 23, 44, 23, "&Eliminar"}, {220, 23, 42, 23, "&Salir"},
                   {95, 23, 44, 23, "P&recio"},   {178, 150, 84, 23, "&Ocultar informe"},
                   {0, 150, 84, 23, "&Guardar"}};
    for (const auto& b : botones) {
        auto* boton = new QPushButton(QString::fromUtf8(b.texto), &ventana);
        boton->setGeometry(b.x, b.y, b.ancho, b.alto);
        boton->setToolTip(QString::fromUtf8(b.texto));
    }
    auto* memo = new QPlainTextEdit(&ventana);
    memo->setGeometry(0, 72, 262, 76);
    auto* hora = new QLabel(&ventana);
    hora->setGeometry(1, 27, 3, 13);
    (new QLabel(QStringLiteral("Por Norbatec"), &ventana))->setGeometry(0, 52, 65, 13);
    (new QLabel(QStringLiteral("https://www.norbatec.es"), &ventana))->setGeometry(140, 51, 118, 13);
    // Never popped up: showing the parent does not show a menu.
    auto* menu = new QMenu(&ventana);
    menu->addAction(QStringLiteral("Poner por encima"));
    menu->addAction(QStringLiteral("Ocultar en B.T."));
    menu->addAction(QStringLiteral("Mostrar"));
    QTimer reloj;
    // With no slot connected, each tick only wakes the event loop.
    reloj.start(1000);

    ventana.move(232, 239);
    // Height 68 leaves out the memo at y 72 and the two buttons at y 150, which are still created.
    ventana.setFixedSize(263, 68);
    ventana.show();
    return QApplication::exec();
}
