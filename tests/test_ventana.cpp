// The main window driven on the offscreen platform: its layout, fonts, colours and accessible
// names, the program list with its icons, and the add, price and delete handlers checked on the
// dialogs they show and on the settings file's text.

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractItemView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <QUrl>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QSystemTrayIcon>
#include <cmath>
#include <utility>
#include <optional>
#include <vector>

#include "Colores.h"
#include <QCollator>

#include "DialogoGuardar.h"
#include "FormatoFechaHora.h"
#include "FuenteVentana.h"
#include "IniTexto.h"
#include "ModeloProgramas.h"
#include "NombresLista.h"
#include "ViasRapidas.h"
#include "test_ventana_apoyo.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

const char* const kSinFichero = "<sin fichero>";

// The dialogs shown, one line each: "mensaje: <text>", "error: <text>" or
// "entrada: <caption>|<prompt>|<preset>".
std::vector<std::string> mostrados(const Dialogos& dialogos) {
    std::vector<std::string> lineas;
    for (const Dialogos::Mostrado& m : dialogos.mostrados()) {
        switch (m.clase) {
        case Dialogos::Clase::Mensaje: lineas.push_back("mensaje: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Error: lineas.push_back("error: " + m.texto.toStdString()); break;
        case Dialogos::Clase::FechaHora: lineas.push_back("fecha y hora: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Pregunta:
            lineas.push_back("pregunta: " + m.texto.toStdString() + " [" + m.predeterminado.toStdString() + "]");
            break;
        case Dialogos::Clase::Entrada:
            lineas.push_back("entrada: " + m.titulo.toStdString() + "|" + m.texto.toStdString() + "|"
                             + m.predeterminado.toStdString());
            break;
        case Dialogos::Clase::Guardar: lineas.push_back("guardar: " + m.titulo.toStdString()); break;
        case Dialogos::Clase::Formulario: lineas.push_back("formulario: " + m.titulo.toStdString()); break;
        }
    }
    return lineas;
}

QStringList entradas(const QComboBox* combo) {
    QStringList lista;
    for (int i = 0; i < combo->count(); ++i) lista << combo->itemText(i);
    return lista;
}

// Receives what the web link hands to the desktop.
class Navegador : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> abiertas;
public slots:
    void abrir(const QUrl& direccion) { abiertas.push_back(direccion); }
};

const std::string kMensajeNoExiste = "mensaje: El programa no existe o ya ha sido eliminado.";
const std::string kMensajeSeleccionar = "mensaje: Debe seleccionar un programa.";
const std::string kMensajePrecio =
    "mensaje: El precio introducido no es un número correcto. Pulse \"Precio\" para volver a intentarlo.";
const std::string kEntradaNuevo = "entrada: Precio hora...|Introduce el precio hora para el nuevo programa:|20";

std::string entradaPrecio(const std::string& predeterminado) {
    return "entrada: Precio hora...|Introduce el precio hora para el programa:|" + predeterminado;
}

// One click of a handler: the settings file before it, the name in the combo box, the answers
// given to the input box (std::nullopt: "Cancelar"), and what must follow.
struct Caso {
    const char* que;
    std::string ini;
    const char* nombre;
    std::vector<std::optional<QString>> respuestas;
    std::string iniEsperado;
    std::vector<std::string> mostradosEsperados;
};

class Manejadores : public VentanaTest {
protected:
    // Runs each case in a fresh folder and window, clicking the button named `nombreBoton` with
    // the focus on `BInforme`.
    void probar(const std::vector<Caso>& casos, const char* nombreBoton,
                const std::function<void(const Caso&, TformMenuPrincipal&)>& ademas = {}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.que);
            QFile::remove(rutaIni());
            if (caso.ini != kSinFichero) escribirIni(caso.ini);
            TformMenuPrincipal& v = crearVentana();
            txtProgramas(v)->setEditText(QString::fromUtf8(caso.nombre));
            boton(v, "BInforme")->setFocus();
            for (const auto& r : caso.respuestas) {
                if (r) v.dialogos().encolarRespuesta(*r);
                else v.dialogos().encolarCancelar();
            }
            boton(v, nombreBoton)->click();
            EXPECT_EQ(leerIni(), caso.iniEsperado);
            EXPECT_EQ(mostrados(v.dialogos()), caso.mostradosEsperados);
            if (ademas) ademas(caso, v);
        }
    }
};

}  // namespace

TEST_F(VentanaTest, VentanaYComponentesComoEstanDispuestos) {
    TformMenuPrincipal& v = crearVentana();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Velora 1.0.2"));
    EXPECT_EQ(v.pos(), QPoint(232, 239));
    EXPECT_EQ(v.size(), QSize(263, 68));
    EXPECT_EQ(v.minimumSize(), v.maximumSize()) << "the user cannot resize the window";
    EXPECT_FALSE(v.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(v.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(v.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(v.windowIconText(), QStringLiteral("Velora")) << "the taskbar's name for the window";
    EXPECT_EQ(v.focusWidget(), txtProgramas(v));
    EXPECT_TRUE(v.toolTip().isEmpty());

    struct FilaBoton {
        const char* nombre;
        QRect geometria;
        const char* texto;
        const char* pista;
    };
    const FilaBoton botones[] = {
        {"BPrecio", {95, 23, 44, 23}, "P&recio", "Modifica/Añade el precio del programa actual"},
        {"BNuevo", {138, 1, 44, 23}, "&Añadir", "Añade el programa a la lista"},
        {"BIniciar", {181, 1, 40, 23}, "&Iniciar", "Inicia el contador de tiempo"},
        {"BInforme", {220, 1, 42, 23}, "I&nforme", "Muestra los datos del programa seleccionado"},
        {"BEliminar", {138, 23, 44, 23}, "&Eliminar", "Elimina el programa actual"},
        {"BParar", {181, 23, 40, 23}, "&Parar", "Para el contador del programa seleccionado"},
        {"BCerrar", {220, 23, 42, 23}, "&Salir", "Cierra la ventana; los contadores siguen en marcha"},
        {"BOcultar", {178, 150, 84, 23}, "&Ocultar informe", "Oculta el informe"},
        {"BGuardar", {0, 150, 84, 23}, "&Guardar", "Guarda el informe en un fichero"},
    };
    QSet<QWidget*> conPista;
    for (const FilaBoton& f : botones) {
        SCOPED_TRACE(f.nombre);
        auto* b = v.findChild<QPushButton*>(QString::fromLatin1(f.nombre));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->geometry(), f.geometria);
        EXPECT_EQ(b->text(), QString::fromUtf8(f.texto));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(f.pista));
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
        conPista.insert(b);
    }
    for (QWidget* w : v.findChildren<QWidget*>()) {
        if (!conPista.contains(w)) {
            EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
        }
    }

    auto* combo = v.findChild<QComboBox*>(QStringLiteral("txtProgramas"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->geometry(), QRect(0, 1, 136, 21));
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    EXPECT_TRUE(combo->currentText().isEmpty());

    auto* memo = v.findChild<QPlainTextEdit*>(QStringLiteral("txtInforme"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->geometry(), QRect(0, 72, 262, 76));
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(memo->toPlainText().isEmpty());

    auto* hora = v.findChild<QLabel*>(QStringLiteral("LHora"));
    ASSERT_NE(hora, nullptr);
    EXPECT_EQ(hora->pos(), QPoint(1, 27));
    EXPECT_EQ(hora->height(), 13);
    EXPECT_TRUE(hora->text().isEmpty()) << "no tick at creation";
    EXPECT_EQ(hora->font().pixelSize(), 9) << "whatever size the captions' font took to fit";
    EXPECT_EQ(hora->font().family(), v.font().family());
    EXPECT_EQ(hora->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));

    auto* por = v.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(por, nullptr);
    EXPECT_EQ(por->pos(), QPoint(0, 52));
    EXPECT_EQ(por->text(), QStringLiteral("Por Norbatec"));
    EXPECT_GE(por->width(), por->fontMetrics().horizontalAdvance(por->text()));
    EXPECT_LE(por->geometry().right(), 139) << "clear of the web link";

    auto* web = v.findChild<QLabel*>(QStringLiteral("LWEB"));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->text(), QStringLiteral("https://www.norbatec.es"));
    EXPECT_EQ(web->geometry().right(), 257) << "ends at 140 + 118";
    EXPECT_EQ(web->y(), 51);
    EXPECT_GE(web->width(), std::max(118, web->fontMetrics().horizontalAdvance(web->text())));
    EXPECT_TRUE(web->alignment() & Qt::AlignRight);
    EXPECT_EQ(web->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
    EXPECT_FALSE(web->font().underline());

    auto* reloj = v.findChild<QTimer*>(QStringLiteral("THora"));
    ASSERT_NE(reloj, nullptr);
    EXPECT_EQ(reloj->interval(), 1000);
    EXPECT_TRUE(reloj->isActive());

    auto* menu = v.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // The notification-area icon's own items ("Parar «<name>»" between the two separators while
    // programs run) wait hidden for the window to hide.
    const struct {
        const char* nombre;
        const char* texto;
        bool visible;
    } filasMenu[] = {{"mnuPonerEncima", "Poner por encima", true},
                     {"mnuOcultar", "Ocultar en B.T.", true},
                     {"mnuMostrar", "Mostrar", false},
                     {"", "", false},
                     {"mnuMasEnMarcha", "Y 0 programas más en marcha (Mostrar)", false},
                     {"", "", false},
                     {"mnuSalir", "Salir", false},
                     {"", "", true},
                     {"mnuPararA", "Parar a las…", true},
                     {"mnuHistorial", "Historial…", true},
                     {"", "Preguntar tras inactividad", true}};  // the threshold's submenu
    ASSERT_EQ(items.size(), std::size(filasMenu));
    for (size_t i = 0; i < std::size(filasMenu); ++i) {
        SCOPED_TRACE(filasMenu[i].nombre);
        EXPECT_EQ(items[i]->objectName(), QString::fromLatin1(filasMenu[i].nombre));
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(filasMenu[i].texto));
        EXPECT_EQ(items[i]->isVisible(), filasMenu[i].visible);
        EXPECT_FALSE(items[i]->isChecked());
    }
    EXPECT_TRUE(accion(v, "mnuPonerEncima")->isCheckable());
    EXPECT_EQ(accion(v, "mnuHistorial")->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));

    auto* guardar = v.findChild<DialogoGuardar*>(QStringLiteral("dlgGuardar"));
    ASSERT_NE(guardar, nullptr);
    EXPECT_EQ(guardar->titulo, QStringLiteral("Guardar informe..."));
    EXPECT_EQ(guardar->nombreArchivo, QStringLiteral("informe"));
    EXPECT_EQ(guardar->extensionPorDefecto, QStringLiteral("txt"));
    EXPECT_EQ(guardar->filtrosQt(),
              QStringList({QStringLiteral("Ficheros de texto (*.txt)"), QStringLiteral("Todos los ficheros (*)")}));
    EXPECT_EQ(guardar->indiceFiltro, 1);
    EXPECT_TRUE(guardar->preguntarSiExiste);
}

namespace {

// Where the button's style lays out its caption in the button's font, and the content area
// it is centred in (inside the frame).
struct Disposicion {
    QRect area;
    QRect rotulo;
};
Disposicion disposicionDe(const QPushButton* b, const QFont& fuente) {
    QStyleOptionButton opcion;
    opcion.initFrom(b);
    opcion.text = b->text();
    const QRect area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opcion, b);
    const QSize tamano = QFontMetrics(fuente).size(Qt::TextShowMnemonic, b->text());
    return {area, QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, tamano, area)};
}

bool cabeConDosPixeles(const Disposicion& d) { return d.area.adjusted(2, 2, -2, -2).contains(d.rotulo); }

// Also run with a fontconfig file that offers DejaVu Sans alone (FONTCONFIG_FILE, see
// tests/CMakeLists.txt), a font too wide for the buttons at the window's 11 pixels; the whole
// window runs again under each font that the package accepts alone.
class Rotulos : public VentanaTest {};

// The family that the fontconfig file of this run offers alone, or an empty text when the
// machine's own fonts are in use.
QString familiaDeLaPasada() {
    const QString archivo = qEnvironmentVariable("FONTCONFIG_FILE");
    const struct {
        const char* archivo;
        const char* familia;
    } pasadas[] = {{"/solo_dejavu.conf", "DejaVu Sans"},
                   {"/solo_liberation.conf", "Liberation Sans"},
                   {"/solo_urw.conf", "Nimbus Sans"}};
    for (const auto& p : pasadas)
        if (archivo.endsWith(QLatin1String(p.archivo))) return QString::fromLatin1(p.familia);
    return {};
}

}  // namespace

TEST_F(Rotulos, CadaRotuloCabeEnSuBotonConDosPixelesLibres) {
    const QString soloUna = familiaDeLaPasada();
    const bool soloDejaVu = soloUna == QStringLiteral("DejaVu Sans");
    if (!soloUna.isEmpty()) {
        SCOPED_TRACE(soloUna.toStdString());
        ASSERT_TRUE(QFontDatabase::hasFamily(soloUna)) << "its package is not installed: this run tests nothing";
    }
    if (soloDejaVu) {
        // No family of the window's own choice is there: it falls back to the desktop's.
        for (const QString& familia : familiasCandidatas()) EXPECT_FALSE(QFontDatabase::hasFamily(familia));
        ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
    }
    TformMenuPrincipal& v = crearVentana();
    v.show();
    const QFont fuente = v.font();
    if (!soloUna.isEmpty()) {
        EXPECT_EQ(QFontInfo(fuente).family(), soloUna);
    }
    if (soloDejaVu) {
        QFont once = fuente;
        once.setPixelSize(11);
        EXPECT_FALSE(cabeConDosPixeles(disposicionDe(boton(v, "BEliminar"), once)))
            << "DejaVu Sans at 11 pixels fits, so this run tests nothing";
    }
    // The text is never smaller than the desktop's (7.5 points, 10 pixels). Where no family fits
    // there (DejaVu Sans), the window grows instead.
    EXPECT_GE(fuente.pixelSize(), QFontInfo(QApplication::font()).pixelSize());
    EXPECT_LE(fuente.pixelSize(), 11);
    if (soloDejaVu) {
        EXPECT_GT(v.escala(), 1.0);
        EXPECT_GT(v.width(), TformMenuPrincipal::kAncho);
    }

    const QList<QPushButton*> botones = v.findChildren<QPushButton*>();
    ASSERT_EQ(botones.size(), 9);
    for (const QPushButton* b : botones) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->font(), fuente);
        const Disposicion d = disposicionDe(b, b->font());
        EXPECT_GE(d.area.left(), 1) << "the content area lies inside the frame";
        EXPECT_TRUE(cabeConDosPixeles(d)) << "caption " << d.rotulo.x() << "+" << d.rotulo.width() << " in area "
                                          << d.area.x() << "+" << d.area.width();
    }
}

TEST_F(VentanaTest, LaDisposicionEnteraCreceConLaFuenteDelEscritorio) {
    const struct {
        double puntos;
        double escala;  // at least; more only where the captions need it
    } casos[] = {{6, 1.0}, {kPuntosDeLasPruebas, 1.0}, {8, 1.0}, {10, 1.25}, {14, 1.75}, {16, 2.0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.puntos);
        FuenteDelEscritorio escritorio(c.puntos);
        TformMenuPrincipal& v = crearVentana();
        v.show();
        const double s = v.escala();
        EXPECT_GE(s, c.escala);
        const auto medida = [s](int m) { return static_cast<int>(std::lround(m * s)); };
        const auto rect = [&](int x, int y, int ancho, int alto) {
            return QRect(QPoint(medida(x), medida(y)), QPoint(medida(x + ancho) - 1, medida(y + alto) - 1));
        };
        EXPECT_EQ(v.size(), QSize(medida(263), medida(68)));
        EXPECT_EQ(v.pos(), QPoint(232, 239)) << "the place on the screen stays";
        EXPECT_EQ(boton(v, "BNuevo")->geometry(), rect(138, 1, 44, 23));
        EXPECT_EQ(boton(v, "BCerrar")->geometry(), rect(220, 23, 42, 23));
        EXPECT_EQ(boton(v, "BGuardar")->geometry(), rect(0, 150, 84, 23));
        EXPECT_EQ(txtProgramas(v)->geometry(), rect(0, 1, 136, 21));
        EXPECT_EQ(txtInforme(v)->geometry(), rect(0, 72, 262, 76));
        EXPECT_EQ(etiqueta(v, "LHora")->pos(), rect(1, 27, 3, 13).topLeft());
        EXPECT_EQ(etiqueta(v, "LWEB")->geometry().right(), medida(258) - 1);
        // The text is the desktop's size at least, the captions fit their grown buttons.
        EXPECT_GE(v.font().pixelSize(), QFontInfo(QApplication::font()).pixelSize());
        EXPECT_LE(v.font().pixelSize(), std::lround(11 * s));
        for (const QPushButton* b : v.findChildren<QPushButton*>()) {
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_TRUE(cabeConDosPixeles(disposicionDe(b, b->font())));
        }
        v.fijarAlturaCliente(TformMenuPrincipal::kAlturaInforme);
        EXPECT_EQ(v.height(), medida(176));
        EXPECT_LE(boton(v, "BGuardar")->geometry().bottom(), v.height() - 1);
        if (c.puntos >= 16) {
            EXPECT_GE(v.width(), 1.3 * 263);
            EXPECT_GE(v.height(), 1.3 * 176);
        }
    }
}

namespace {

// The contrast of a label's text as drawn: that of its strongest pixel against the window's
// colour. Thin strokes at 9 pixels are blended into the background at their edges, and a stem
// that falls between two pixel columns may never reach the text's own colour.
double contrasteDibujado(QLabel* etiqueta) {
    const QImage imagen = etiqueta->grab().toImage();
    const QColor fondo = etiqueta->palette().color(QPalette::Window);
    double mayor = 1.0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) mayor = std::max(mayor, contraste(imagen.pixelColor(x, y), fondo));
    return mayor;
}

}  // namespace

TEST_F(VentanaTest, ElRelojYElEnlaceSeLeenSobreUnaPaletaOscura) {
    const QPalette inicial = QApplication::palette();
    // Each colour set, so that a widget given the palette takes all of it.
    QPalette clara = inicial;
    for (const auto rol : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                           QPalette::ButtonText})
        clara.setColor(rol, inicial.color(rol));
    QPalette oscura = clara;
    oscura.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
    oscura.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    oscura.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    oscura.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    oscura.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    oscura.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    struct Restaurar {
        QPalette paleta;
        ~Restaurar() { QApplication::setPalette(paleta); }
    } restaurar{inicial};

    const struct {
        const char* etiqueta;
        QColor clara;
    } etiquetas[] = {{"LHora", QColor(0x80, 0, 0)}, {"LWEB", QColor(0, 0, 0xFF)}};
    const auto comprobarOscura = [&](TformMenuPrincipal& v) {
        for (const auto& e : etiquetas) {
            SCOPED_TRACE(e.etiqueta);
            const QPalette p = etiqueta(v, e.etiqueta)->palette();
            const QColor color = p.color(QPalette::WindowText);
            EXPECT_EQ(p.color(QPalette::Window), QColor(0x2D, 0x2D, 0x2D));
            EXPECT_GE(contraste(color, p.color(QPalette::Window)), 4.5) << color.name().toStdString();
            EXPECT_LT(contraste(e.clara, p.color(QPalette::Window)), 4.5) << "the light palette's colour already fits";
            EXPECT_EQ(color.hslHue(), e.clara.hslHue()) << color.name().toStdString();
            EXPECT_GT(color.lightness(), e.clara.lightness());
            EXPECT_GE(contrasteDibujado(etiqueta(v, e.etiqueta)), 4.5) << "as drawn";
        }
    };

    // A window made under the dark palette, then its palette turning light and dark again, as
    // the application's does when the desktop's theme changes while it runs (the application's
    // palette reaches its windows only inside its event loop, which tests do not run).
    QApplication::setPalette(oscura);
    TformMenuPrincipal& v = crearVentana();
    v.guarded(&TformMenuPrincipal::THoraTimer);
    comprobarOscura(v);
    v.setPalette(clara);
    for (const auto& e : etiquetas) {
        SCOPED_TRACE(e.etiqueta);
        EXPECT_EQ(etiqueta(v, e.etiqueta)->palette().color(QPalette::WindowText), e.clara);
    }
    v.setPalette(oscura);
    comprobarOscura(v);
}

// Adwaita's boxes need more room than Fusion's: the window grows rather than the text shrinks,
// and the name's box keeps its frame and its arrow. On Adwaita-Dark the clock and the link are
// drawn at 4.5:1 or more.
TEST_F(VentanaTest, ConAdwaitaElTextoNoEncogeYLaCajaConservaMarcoYFlecha) {
    const QString inicial = QApplication::style()->name();
    struct Restaurar {
        QString estilo;
        ~Restaurar() { QApplication::setStyle(QStyleFactory::create(estilo)); }
    } restaurar{inicial};
    int probados = 0;
    for (const char* estilo : {"Adwaita", "Adwaita-Dark"}) {
        SCOPED_TRACE(estilo);
        if (!QStyleFactory::keys().contains(QString::fromLatin1(estilo), Qt::CaseInsensitive)) continue;
        ++probados;
        QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(estilo)));
        TformMenuPrincipal& v = crearVentana();
        v.show();
        v.guarded(&TformMenuPrincipal::THoraTimer);
        EXPECT_GE(v.font().pixelSize(), QFontInfo(QApplication::font()).pixelSize());
        for (const QPushButton* b : v.findChildren<QPushButton*>()) {
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_TRUE(cabeConDosPixeles(disposicionDe(b, b->font())));
        }
        // The frame down the box's left edge, and the arrow in its right-hand end: pixels there
        // other than the box's base colour.
        const QImage caja = txtProgramas(v)->grab().toImage();
        const QColor base = txtProgramas(v)->palette().color(QPalette::Base);
        const auto dibujado = [&](int desde, int hasta) {
            int n = 0;
            for (int x = desde; x < hasta; ++x)
                for (int y = 2; y < caja.height() - 2; ++y) n += caja.pixelColor(x, y) != base ? 1 : 0;
            return n;
        };
        EXPECT_GT(dibujado(0, 2), 0) << "no frame";
        EXPECT_GT(dibujado(caja.width() - 24, caja.width() - 3), 8) << "no arrow";
        if (paletaOscura(v.palette())) {
            for (const char* nombre : {"LHora", "LWEB"}) EXPECT_GE(contrasteDibujado(etiqueta(v, nombre)), 4.5) << nombre;
        }
    }
    if (probados == 0) GTEST_SKIP() << "adwaita-qt6 is not installed (scripts/install-deps.sh test)";
}

TEST(Contraste, LuminanciaRelativaYRazonDeContraste) {
    const struct {
        QColor a, b;
        double razon;
    } casos[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x80, 0, 0), Qt::white, 10.95},
        {QColor(0, 0, 0xFF), Qt::white, 8.59},
        {QColor(0x80, 0, 0), QColor(0x2D, 0x2D, 0x2D), 1.26},
        {QColor(0, 0, 0xFF), QColor(0x2D, 0x2D, 0x2D), 1.60},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.a.name().toStdString() + " " + c.b.name().toStdString());
        EXPECT_NEAR(contraste(c.a, c.b), c.razon, 0.01);
        EXPECT_NEAR(contraste(c.b, c.a), c.razon, 0.01);
    }
    // Every grey level's luminance against the sRGB definition with std::pow.
    for (int nivel = 0; nivel <= 255; ++nivel) {
        SCOPED_TRACE(nivel);
        const double c = QColor(nivel, nivel, nivel).redF();  // a float, as the function reads it
        const double esperada = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(luminanciaRelativa(QColor(nivel, nivel, nivel)), esperada, 1e-14);
    }
}

TEST_F(VentanaTest, CadaControlTieneNombreYDescripcionAccesibles) {
    TformMenuPrincipal& v = crearVentana();
    const struct {
        const char* control;
        const char* nombre;
    } controles[] = {
        {"txtProgramas", "Programa"}, {"txtInforme", "Informe"},   {"LHora", "Hora"},
        {"LWEB", "Página web de Norbatec"}, {"Label1", "Por Norbatec"}, {"BNuevo", "Añadir"},
        {"BIniciar", "Iniciar"},      {"BParar", "Parar"},         {"BInforme", "Informe"},
        {"BEliminar", "Eliminar"},    {"BCerrar", "Salir"},        {"BPrecio", "Precio"},
        {"BOcultar", "Ocultar informe"}, {"BGuardar", "Guardar"}, {"LEspera", "Esperando al archivo de configuración…"},
        {"LNotaInforme", "Nota del informe"},
    };
    QSet<QWidget*> vistos;
    for (const auto& c : controles) {
        SCOPED_TRACE(c.control);
        QWidget* w = componente<QWidget>(v, c.control);
        vistos.insert(w);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.nombre);
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty());
    }
    // No control of the window is left out of the table above.
    for (QWidget* w : v.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || vistos.contains(w)) continue;
        ADD_FAILURE() << "control sin nombre comprobado: " << w->objectName().toStdString();
    }
}

// What a screen reader learns beyond the names: the clock's time, which entries run and since
// when, that the report area's controls are not showing while it is cut off, and the report
// itself, which takes the focus when written. The link takes the focus and opens by keyboard.
TEST_F(VentanaTest, UnLectorDePantallaSabeLoQueSeVe) {
    escribirIni("[Alfa]\nActivo=N\nPrecio Hora=20\n[Beta]\nActivo=S\nHora inicio=9:05:00\n");
    TformMenuPrincipal& v = crearVentana();
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    const auto accesible = [&v](const char* nombre) {
        return QAccessible::queryAccessibleInterface(componente<QWidget>(v, nombre));
    };

    v.guarded(&TformMenuPrincipal::THoraTimer);
    EXPECT_EQ(accesible("LHora")->text(QAccessible::Name).toStdString(), "Hora: " + horaATexto(kAhora));

    const QAbstractItemModel* lista = txtProgramas(v)->model();
    EXPECT_EQ(lista->index(0, 0).data(Qt::AccessibleDescriptionRole).toString().toStdString(), "");
    EXPECT_EQ(lista->index(1, 0).data(Qt::AccessibleDescriptionRole).toString().toStdString(),
              "en marcha desde las " + horaATexto(9.0 / 24 + 5.0 / 1440));
    txtProgramas(v)->setEditText(QStringLiteral("Alfa"));
    boton(v, "BIniciar")->click();
    EXPECT_EQ(lista->index(0, 0).data(Qt::AccessibleDescriptionRole).toString().toStdString(),
              "en marcha desde las " + horaATexto(kAhora));

    const struct {
        int alto;
        bool informe, etiquetas;
    } alturas[] = {{TformMenuPrincipal::kAlturaCompacta, false, true},
                   {TformMenuPrincipal::kAlturaInforme, true, true},
                   {TformMenuPrincipal::kAlturaSinInforme, false, false}};
    for (const auto& a : alturas) {
        SCOPED_TRACE(a.alto);
        v.fijarAlturaCliente(a.alto);
        for (const char* control : {"txtInforme", "BOcultar", "BGuardar"})
            EXPECT_EQ(accesible(control)->state().invisible, !a.informe) << control;
        for (const char* control : {"Label1", "LWEB"})
            EXPECT_EQ(accesible(control)->state().invisible, !a.etiquetas) << control;
        EXPECT_FALSE(accesible("BNuevo")->state().invisible);
    }

    v.fijarAlturaCliente(TformMenuPrincipal::kAlturaCompacta);
    txtProgramas(v)->setEditText(QStringLiteral("Alfa"));
    QTest::mouseClick(boton(v, "BInforme"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), txtInforme(v));
    EXPECT_EQ(txtInforme(v)->textCursor().position(), 0) << "on the first line";
    EXPECT_TRUE(accesible("txtInforme")->state().focused);

    Navegador navegador;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abrir");
    QLabel* web = etiqueta(v, "LWEB");
    boton(v, "BPrecio")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), web);
    EXPECT_TRUE(accesible("LWEB")->state().focusable);
    EXPECT_TRUE(web->font().underline()) << "the focused link shows it";
    QTest::keyClick(web, Qt::Key_Return);
    QTest::keyClick(web, Qt::Key_Space);
    // A link to a screen reader, which its action opens.
    QAccessibleInterface* enlace = accesible("LWEB");
    EXPECT_EQ(enlace->role(), QAccessible::Link);
    ASSERT_NE(enlace->actionInterface(), nullptr);
    EXPECT_EQ(enlace->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    enlace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(navegador.abiertas.size(), 3u);
    // The program chosen is read with its state.
    txtProgramas(v)->setCurrentIndex(txtProgramas(v)->findText(QStringLiteral("Beta")));
    EXPECT_TRUE(accesible("txtProgramas")->text(QAccessible::Description).startsWith(QStringLiteral("Beta: en marcha desde")))
        << accesible("txtProgramas")->text(QAccessible::Description).toStdString();
}

TEST_F(VentanaTest, AlturasDelAreaDeCliente) {
    TformMenuPrincipal& v = crearVentana();
    for (int alto : {TformMenuPrincipal::kAlturaInforme, TformMenuPrincipal::kAlturaSinInforme,
                     TformMenuPrincipal::kAlturaCompacta}) {
        SCOPED_TRACE(alto);
        v.fijarAlturaCliente(alto);
        EXPECT_EQ(v.size(), QSize(263, alto));
        EXPECT_EQ(v.minimumSize(), v.maximumSize());
    }
    // What each height uncovers: the links' bottom at 65, the memo's buttons' at 173, the
    // second row of buttons' at 46.
    EXPECT_LE(etiqueta(v, "LWEB")->geometry().bottom() + 1, TformMenuPrincipal::kAlturaCompacta);
    EXPECT_GT(txtInforme(v)->y(), TformMenuPrincipal::kAlturaCompacta);
    EXPECT_LE(boton(v, "BGuardar")->geometry().bottom() + 1, TformMenuPrincipal::kAlturaInforme);
    EXPECT_LE(boton(v, "BParar")->geometry().bottom() + 1, TformMenuPrincipal::kAlturaSinInforme);
    EXPECT_GT(etiqueta(v, "Label1")->y(), TformMenuPrincipal::kAlturaSinInforme);
}

// The report bills every minute at today's price; when the sessions carry other prices, a line
// under its buttons gives their own amount, in a taller window. Without such sessions, no line.
TEST_F(VentanaTest, ElInformeDiceLoQueSumanLasSesionesASuPrecio) {
    escribirIni("[Web]\nActivo=N\nPrecio Hora=40\nMinutos=21\n"
                "Sesion 1=2026-12-01T09:00:00.000+01:00 2026-12-01T09:07:00.000+01:00 7 35.5\n"
                "Sesion 2=2026-12-02T09:00:00.000+01:00 2026-12-02T09:07:00.000+01:00 7 35.5\n"
                "Sesion 3=2026-12-03T09:00:00.000+01:00 2026-12-03T09:07:00.000+01:00 7 35.5\n"
                "[Otro]\nActivo=N\nPrecio Hora=40\nMinutos=7\n"
                "Sesion 4=2026-12-01T09:00:00.000+01:00 2026-12-01T09:07:00.000+01:00 7 40\n");
    TformMenuPrincipal& v = crearVentana();
    QLabel* nota = etiqueta(v, "LNotaInforme");
    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    boton(v, "BInforme")->click();
    EXPECT_EQ(txtInforme(v)->toPlainText().split(u'\n').last(2).first(), QStringLiteral("Importe: 14"));
    EXPECT_EQ(nota->text(), QStringLiteral("A su precio, las sesiones suman 12.42 (Ctrl+H)."));
    EXPECT_TRUE(nota->isVisibleTo(&v));
    EXPECT_EQ(v.height(), TformMenuPrincipal::kAlturaInformeConNota);
    EXPECT_LE(nota->geometry().bottom() + 1, TformMenuPrincipal::kAlturaInformeConNota);
    EXPECT_GE(nota->y(), boton(v, "BGuardar")->geometry().bottom() + 1);
    txtProgramas(v)->setEditText(QStringLiteral("Otro"));
    boton(v, "BInforme")->click();
    EXPECT_FALSE(nota->isVisibleTo(&v));
    EXPECT_EQ(v.height(), TformMenuPrincipal::kAlturaInforme);
    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    boton(v, "BInforme")->click();
    boton(v, "BOcultar")->click();
    EXPECT_FALSE(nota->isVisibleTo(&v));
}

TEST_F(VentanaTest, TabRecorreLosControlesALaVistaEnSuOrden) {
    TformMenuPrincipal& v = crearVentana();
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    // The web link and the report area's controls take their turn only while they are in view.
    const struct {
        int alto;
        const char* recorrido;
    } casos[] = {
        {TformMenuPrincipal::kAlturaCompacta, "BNuevo BIniciar BParar BInforme BEliminar BCerrar BPrecio LWEB txtProgramas"},
        {TformMenuPrincipal::kAlturaInforme,
         "BNuevo BIniciar BParar BInforme BEliminar BCerrar BPrecio LWEB txtInforme BOcultar BGuardar txtProgramas"},
        {TformMenuPrincipal::kAlturaSinInforme, "BNuevo BIniciar BParar BInforme BEliminar BCerrar BPrecio txtProgramas"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.alto);
        v.fijarAlturaCliente(c.alto);
        txtProgramas(v)->setFocus();
        QStringList recorrido;
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            // The combo box's edit field stands for the combo box.
            if (foco->parentWidget() == txtProgramas(v)) foco = txtProgramas(v);
            recorrido << foco->objectName();
        } while (recorrido.size() < 12 && recorrido.back() != QStringLiteral("txtProgramas"));
        EXPECT_EQ(recorrido.join(u' ').toStdString(), c.recorrido);
    }
}

TEST_F(VentanaTest, LaListaSeOrdenaSinDistinguirMayusculasYConservaLosIguales) {
    escribirIni("[Beta]\nActivo=N\n[alfa]\nActivo=N\n[Web]\n[web]\n[Web]\n[Zeta]\n");
    TformMenuPrincipal& v = crearVentana();
    EXPECT_EQ(entradas(txtProgramas(v)).join(u',').toStdString(), "alfa,Beta,Web,web,Web,Zeta");
    EXPECT_TRUE(txtProgramas(v)->currentText().isEmpty());
    EXPECT_EQ(txtProgramas(v)->currentIndex(), -1);
    EXPECT_TRUE(mostrados(v.dialogos()).empty());
}

// The list's order is the locale's collator on the case-folded names, equal names in the order
// they came: with the places of ASCII characters or without, in locales whose letters join
// ("ch" in Czech, "aa" in Danish) too, names beyond ASCII among them.
TEST(NombresListaTest, OrdenaComoElCotejadorDelIdioma) {
    const std::vector<std::string> nombres = {
        "Beta", "alfa", "Web", "web", "Web", "Zeta", "ch", "ci", "cz", "h", "aa", "ab", "z", "Ñu", "nz", "o",
        "ábaco", "abaco", "a b", "a-b", "a_b", "a.b", "1", "10", "9", "_x", "(x)", "", " ", "X", "x", "~",
        "Programa 10", "Programa 9", "programa 1", "a\tb", "CH", "Ch", "dz", "dzs", "ll", "lz", "zzzzzzzzzz1",
        "zzzzzzzzzz0", "ZZZZZZZZZZ0", "abcdefghij", "abcdefghi"};
    const QLocale antes;
    for (const char* idioma : {"C", "es_ES", "cs_CZ", "da_DK", "hu_HU", "en_US"}) {
        SCOPED_TRACE(idioma);
        QLocale::setDefault(QLocale(QString::fromLatin1(idioma)));
        QCollator orden;
        orden.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::size_t> esperado(nombres.size());
        for (std::size_t i = 0; i < esperado.size(); ++i) esperado[i] = i;
        std::stable_sort(esperado.begin(), esperado.end(), [&](std::size_t a, std::size_t b) {
            return orden.sortKey(QString::fromStdString(nombres[a]).toCaseFolded())
                       .compare(orden.sortKey(QString::fromStdString(nombres[b]).toCaseFolded())) < 0;
        });
        std::vector<std::string> lista;
        for (std::size_t i : esperado) lista.push_back(nombres[i]);
        for (const bool pesos : {true, false}) {
            SCOPED_TRACE(pesos);
            viasRapidas().pesosAscii = pesos;
            // All the names, and those of printable ASCII alone (the places' way, when on).
            for (const bool soloAscii : {false, true}) {
                const auto entra = [soloAscii](const std::string& nombre) {
                    return !soloAscii || std::all_of(nombre.begin(), nombre.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
                };
                NombresLista n;
                for (const std::string& nombre : nombres)
                    if (entra(nombre)) n.anadir(nombre);
                std::vector<std::string> tambien;
                for (const std::string& nombre : lista)
                    if (entra(nombre)) tambien.push_back(nombre);
                n.ordenar();
                std::vector<std::string> obtenido;
                for (std::size_t fila = 0; fila < n.size(); ++fila) obtenido.emplace_back(n.nombre(fila));
                EXPECT_EQ(obtenido, tambien) << "solo ASCII: " << soloAscii;
            }
        }
    }
    viasRapidas().pesosAscii = true;
    QLocale::setDefault(antes);
}

TEST_F(VentanaTest, EscribirCompletaConLaPrimeraEntradaDelPrefijo) {
    escribirIni("[Beta]\nActivo=N\n[alfa]\nActivo=N\n[Web]\nActivo=S\n[web]\n");
    TformMenuPrincipal& v = crearVentana();
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    QLineEdit* campo = txtProgramas(v)->lineEdit();

    struct {
        const char* tecleado;
        const char* texto;
        const char* seleccion;
    } const casos[] = {
        {"b", "beta", "eta"},     // the typed letter stays as typed, the rest comes from "Beta"
        {"BE", "BEta", "ta"},
        {"W", "Web", "eb"},       // the first of the two equal entries
        {"we", "web", "b"},
        {"al", "alfa", "fa"},
        {"x", "x", ""},
        {"betax", "betax", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        campo->clear();
        QTest::keyClicks(campo, QString::fromLatin1(c.tecleado));
        EXPECT_EQ(campo->text().toStdString(), c.texto);
        EXPECT_EQ(campo->selectedText().toStdString(), c.seleccion);
    }

    // A button acts on the completed text, and names match without regard to case.
    campo->clear();
    QTest::keyClicks(campo, QStringLiteral("b"));
    boton(v, "BNuevo")->click();
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"mensaje: El programa ya existe en la lista."});

    // A name typed in another case than the list's stays as typed when the mouse takes the
    // focus to a button, for the button and after it.
    campo->setFocus();
    campo->clear();
    QTest::keyClicks(campo, QStringLiteral("BETA"));
    ASSERT_EQ(campo->text(), QStringLiteral("BETA"));
    QTest::mouseClick(boton(v, "BInforme"), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), txtInforme(v)) << "the written report takes the focus";
    EXPECT_EQ(txtProgramas(v)->currentText(), QStringLiteral("BETA"));
    EXPECT_TRUE(txtInforme(v)->toPlainText().startsWith(QStringLiteral("Programa: BETA\n")))
        << txtInforme(v)->toPlainText().toStdString();
}

TEST_F(VentanaTest, LosProgramasEnMarchaLlevanUnIconoEnLaLista) {
    escribirIni("[Alfa]\nActivo=N\n[Beta]\nActivo=S\nHora inicio=9:30:00\n[Gamma]\nActivo=N\n[Delta]\nActivo=\n");
    TformMenuPrincipal& v = crearVentana();
    QComboBox* combo = txtProgramas(v);
    ASSERT_EQ(entradas(combo).join(u',').toStdString(), "Alfa,Beta,Delta,Gamma");
    const QImage icono = ModeloProgramas::iconoEnMarcha().pixmap(16, 16).toImage();
    ASSERT_FALSE(icono.isNull()) << "the icon is in the application's resources";
    const QColor verde = icono.pixelColor(7, 8);
    ASSERT_EQ(verde.alpha(), 255);

    // The entries that the drop-down list draws with the icon, and every entry's text still the
    // name alone. The box itself shows no icon beside the typed name.
    QAbstractItemView* lista = combo->view();
    const auto conIcono = [combo, lista, &verde] {
        QStringList marcadas;
        for (int i = 0; i < combo->count(); ++i) {
            const QModelIndex indice = combo->model()->index(i, 0);
            QStyleOptionViewItem opcion;
            opcion.initFrom(lista);
            opcion.rect = QRect(0, 0, 130, 20);
            QImage dibujo(opcion.rect.size(), QImage::Format_ARGB32);
            dibujo.fill(Qt::white);
            {
                QPainter pintor(&dibujo);
                lista->itemDelegateForIndex(indice)->paint(&pintor, opcion, indice);
            }
            bool hayVerde = false;
            for (int x = 0; x < 24 && !hayVerde; ++x)
                for (int y = 0; y < dibujo.height() && !hayVerde; ++y) hayVerde = dibujo.pixelColor(x, y) == verde;
            if (hayVerde) marcadas << combo->itemText(i);
            EXPECT_EQ(hayVerde, indice.data(ModeloProgramas::kRolEnMarcha).toBool()) << combo->itemText(i).toStdString();
            EXPECT_TRUE(combo->itemIcon(i).isNull());
            EXPECT_EQ(combo->itemData(i, Qt::EditRole).toString(), combo->itemText(i));
        }
        return marcadas.join(u',').toStdString();
    };
    EXPECT_EQ(conIcono(), "Beta");

    // Start and stop change the icons of the list in place, whatever case the name is typed
    // in; the list is not filled again, so the typed name stays.
    QSignalSpy rellenada(combo->model(), &QAbstractItemModel::modelReset);
    const struct {
        const char* boton;
        const char* nombre;
        const char* marcadas;
    } clics[] = {
        {"BIniciar", "gamma", "Beta,Gamma"},
        {"BParar", "GAMMA", "Beta"},
        {"BIniciar", "Alfa", "Alfa,Beta"},
    };
    for (const auto& c : clics) {
        SCOPED_TRACE(std::string(c.boton) + " " + c.nombre);
        combo->setEditText(QString::fromLatin1(c.nombre));
        boton(v, c.boton)->click();
        EXPECT_EQ(conIcono(), c.marcadas);
        EXPECT_EQ(combo->currentText().toStdString(), c.nombre);
    }
    EXPECT_EQ(rellenada.count(), 0);
    EXPECT_TRUE(mostrados(v.dialogos()).empty());

    // Filling the list again reads the marks again: Beta stopped meanwhile by another copy.
    escribirIni("[Alfa]\nActivo=S\n[Beta]\nActivo=N\n");
    v.insertarElementosLista();
    EXPECT_EQ(conIcono(), "Alfa");
}

namespace {

// The programs whose entries carry the running mark, in the list's order.
std::string marcadas(const QComboBox* combo) {
    QStringList lista;
    for (int fila = 0; fila < combo->count(); ++fila)
        if (combo->model()->index(fila, 0).data(ModeloProgramas::kRolEnMarcha).toBool()) lista << combo->itemText(fila);
    return lista.join(u',').toStdString();
}

}  // namespace

// Another copy or the command line changes the file: within two seconds the list, its marks and
// the tip follow, and the name being typed stays as it is.
TEST_F(VentanaTest, LaVentanaSigueAlArchivo) {
    escribirIni("[Alfa]\nActivo=N\n");
    entorno.bandejaDisponible = true;
    entorno.anfitrionStatusNotifier = false;
    TformMenuPrincipal& v = crearVentana();
    v.show();
    // The notification-area icon is made the first time the window hides into it.
    accion(v, "mnuOcultar")->trigger();
    accion(v, "mnuMostrar")->trigger();
    const auto* icono = v.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icono, nullptr);
    QComboBox* combo = txtProgramas(v);
    ASSERT_EQ(entradas(combo).join(u',').toStdString(), "Alfa");
    combo->lineEdit()->setText(QStringLiteral("Ga"));

    // A replace by rename (a new file where the watched one was), then writes in place.
    const auto reemplazar = [this](const std::string& texto) {
        const QString temporal = carpeta() + QStringLiteral("/nuevo.tmp");
        QFile f(temporal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.data(), static_cast<qint64>(texto.size()));
        f.close();
        ASSERT_EQ(::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(rutaIni()).constData()), 0);
    };
    const struct {
        const char* que;
        bool renombrar;
        std::string ini;
        const char* lista;
        const char* marcadas;
    } cambios[] = {
        {"otra copia añade y arranca", true, "[Alfa]\nActivo=S\nHora inicio=9:05:00\n[Beta]\nActivo=N\n", "Alfa,Beta", "Alfa"},
        {"la línea de órdenes para", false, "[Alfa]\nActivo=N\n[Beta]\nActivo=N\n", "Alfa,Beta", ""},
        {"y otra vez tras un reemplazo", true, "[Alfa]\nActivo=N\n[Beta]\nActivo=S\nHora inicio=10:00:00\n[Gamma]\n",
         "Alfa,Beta,Gamma", "Beta"},
    };
    for (const auto& c : cambios) {
        SCOPED_TRACE(c.que);
        if (c.renombrar) reemplazar(c.ini);
        else escribirIni(c.ini);
        QTRY_COMPARE_WITH_TIMEOUT(entradas(combo).join(u',').toStdString(), std::string(c.lista), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(marcadas(combo), std::string(c.marcadas), 2000);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Ga")) << "the typed name stays";
        EXPECT_EQ(icono->toolTip().count(u'\n'), std::string(c.marcadas).empty() ? 0 : 1);
    }
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

// While another copy holds the writers' lock a click waits for it, and the window goes on: the
// clock ticks, the cursor is busy, a line says why, and a second click is not taken. Reads take
// no lock: the list is read at creation all the same.
TEST_F(VentanaTest, MientrasOtroProgramaRetieneElArchivoLaVentanaSigueViva) {
    escribirIni("[Web]\nActivo=S\nInicio temporizador=1000\nHora inicio=9:05:00\n");
    entorno.milisegundosArranque = 61000;
    const QByteArray ruta = QFile::encodeName(carpeta() + QStringLiteral("/.velora.INI.cerrojo"));
    int cerrojo = ::open(ruta.constData(), O_RDONLY | O_CREAT, 0600);
    ASSERT_GE(cerrojo, 0);
    ASSERT_EQ(::flock(cerrojo, LOCK_EX), 0);

    TformMenuPrincipal& v = crearVentana();
    EXPECT_TRUE(v.dialogos().mostrados().empty());
    EXPECT_EQ(entradas(txtProgramas(v)), QStringList{QStringLiteral("Web")});
    v.show();
    QLabel* espera = etiqueta(v, "LEspera");
    EXPECT_FALSE(espera->isVisible());

    QSignalSpy iniciar(boton(v, "BIniciar"), &QPushButton::clicked);
    bool visto = false;
    QTimer::singleShot(1500, [&] {
        visto = true;
        EXPECT_TRUE(espera->isVisible());
        EXPECT_EQ(espera->text(), TformMenuPrincipal::kTextoEspera);
        EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
        EXPECT_FALSE(etiqueta(v, "LHora")->text().isEmpty()) << "the clock ticked";
        QTest::mouseClick(boton(v, "BIniciar"), Qt::LeftButton);
        QTest::keyClick(&v, Qt::Key_I, Qt::AltModifier);
        EXPECT_EQ(iniciar.count(), 0) << "a second click went through";
        ::close(std::exchange(cerrojo, -1));
    });
    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    QTest::mouseClick(boton(v, "BParar"), Qt::LeftButton);
    EXPECT_TRUE(visto);
    EXPECT_EQ(leerValorIni(leerIni(), "Web", "Activo"), "N");
    EXPECT_EQ(leerValorIni(leerIni(), "Web", "Minutos"), "1");
    EXPECT_FALSE(espera->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(entradas(txtProgramas(v)), QStringList{QStringLiteral("Web")}, 2000);

    // Held past the wait: the error box, and what the click left as it was.
    boton(v, "BIniciar")->click();
    ASSERT_EQ(leerValorIni(leerIni(), "Web", "Activo"), "S");
    cerrojo = ::open(ruta.constData(), O_RDONLY);
    ASSERT_EQ(::flock(cerrojo, LOCK_EX), 0);
    v.dialogos().olvidarMostrados();
    QTest::mouseClick(boton(v, "BParar"), Qt::LeftButton);
    ::close(cerrojo);
    ASSERT_EQ(v.dialogos().mostrados().size(), 1u);
    EXPECT_EQ(v.dialogos().mostrados()[0].clase, Dialogos::Clase::Error);
    EXPECT_EQ(v.dialogos().mostrados()[0].detalle.toStdString(), "No se ha cambiado nada: el contador sigue en marcha.");
    EXPECT_EQ(leerValorIni(leerIni(), "Web", "Activo"), "S");
}

TEST_F(VentanaTest, RellenarLaListaVaciaElTextoAunqueNoHayaFichero) {
    TformMenuPrincipal& v = crearVentana();
    txtProgramas(v)->setEditText(QStringLiteral("escrito"));
    v.insertarElementosLista();
    EXPECT_TRUE(txtProgramas(v)->currentText().isEmpty());
    EXPECT_EQ(txtProgramas(v)->count(), 0);
    EXPECT_EQ(leerIni(), kSinFichero);

    escribirIni("[Uno]\nActivo=\n");  // a deleted program is still listed
    txtProgramas(v)->setEditText(QStringLiteral("escrito"));
    v.insertarElementosLista();
    EXPECT_TRUE(txtProgramas(v)->currentText().isEmpty());
    EXPECT_EQ(entradas(txtProgramas(v)), QStringList{QStringLiteral("Uno")});
}

TEST_F(VentanaTest, UnErrorDelRecorridoAlCrearseSeMuestraYLaVentanaQuedaConSuTamanoDispuesto) {
    const auto grande = [this] {
        escribirIni("[Web]\n");
        ASSERT_TRUE(QFile::resize(rutaIni(), 64 * 1024 * 1024 + 1));
    };
    const struct {
        const char* que;
        std::function<void()> preparar;
        QString texto;  // empty: any
    } casos[] = {
        // Reading a process's own memory from its start fails with an input/output error,
        // even for root, which reads every ordinary file.
        {"a read that fails", [this] { ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), rutaIni())); }, {}},
        {"a file over 64 MiB", grande,
         QStringLiteral("El archivo de configuración «%1» pasa de 64 MiB; no se lee.").arg(rutaIni())},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        QFile::remove(rutaIni());
        c.preparar();
        TformMenuPrincipal& v = crearVentana();
        const auto& vistos = v.dialogos().mostrados();
        ASSERT_EQ(vistos.size(), 1u);
        EXPECT_EQ(vistos[0].clase, Dialogos::Clase::Error);
        EXPECT_FALSE(vistos[0].texto.isEmpty());
        if (!c.texto.isEmpty()) {
            EXPECT_EQ(vistos[0].texto, c.texto);
        }
        EXPECT_EQ(v.size(), QSize(263, 174));
        EXPECT_EQ(txtProgramas(v)->count(), 0);
    }
}

TEST_F(Manejadores, Anadir) {
    const std::string creado = "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=";
    probar(
        {
            {"sin nombre", kSinFichero, "", {}, kSinFichero, {"mensaje: Debe introducir un nombre para el programa."}},
            {"precio tecleado", kSinFichero, "Web", {QStringLiteral("35")}, creado + "35\n", {kEntradaNuevo}},
            {"cancelar es 20", kSinFichero, "Web", {std::nullopt}, creado + "20\n", {kEntradaNuevo}},
            {"respuesta vacía es 0", kSinFichero, "Web", {QString()}, creado + "0\n", {kEntradaNuevo}},
            {"letras", kSinFichero, "Web", {QStringLiteral("doce")}, creado + "0\n", {kEntradaNuevo, kMensajePrecio}},
            {"con decimales", kSinFichero, "Web", {QStringLiteral("12.5")}, creado + "12.5\n", {kEntradaNuevo}},
            {"parado", "[Web]\nActivo=N\n", "Web", {}, "[Web]\nActivo=N\n",
             {"mensaje: El programa ya existe en la lista."}},
            {"en marcha, otra caja", "[Web]\nActivo=S\n", "wEB", {}, "[Web]\nActivo=S\n",
             {"mensaje: El programa ya existe en la lista."}},
            {"irregular", "[Web]\nActivo=n\n", "Web", {}, "[Web]\nActivo=n\n",
             {"mensaje: El programa ya existe en la lista."}},
            {"eliminado vuelve con sus minutos", "[Web]\nActivo=\nMinutos=12\n", "Web", {std::nullopt},
             "[Web]\nActivo=N\nMinutos=12\nFecha inicio=3/15/23\nPrecio Hora=20\n",
             {kEntradaNuevo, "mensaje: Se ha recuperado «Web», que estaba eliminado, con 12 min anteriores."}},
            {"eliminado, tecleado en otra caja", "[Web]\nActivo=\n", "WEB", {std::nullopt},
             "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=20\n", {kEntradaNuevo}},
            {"otro programa intacto", "[Otro]\nActivo=S\n", "Web", {QStringLiteral("1")},
             "[Otro]\nActivo=S\n" + creado + "1\n", {kEntradaNuevo}},
        },
        "BNuevo", [this](const Caso& caso, TformMenuPrincipal& v) {
            // After the name check the list is refilled; a program added stays chosen, as the
            // file spells it, so that "Iniciar" starts it next, and otherwise the text is emptied.
            // The messages move the focus to the combo box, the path that creates the record does not.
            const bool conMensaje = caso.mostradosEsperados.front().starts_with("mensaje");
            const bool sinNombre = std::string(caso.nombre).empty();
            const bool creado = !conMensaje;
            if (!sinNombre) {
                EXPECT_TRUE(entradas(txtProgramas(v)).contains(QStringLiteral("Web"), Qt::CaseInsensitive));
            }
            EXPECT_EQ(txtProgramas(v)->currentText(), creado ? QStringLiteral("Web") : QString());
            EXPECT_EQ(txtProgramas(v)->currentIndex(), creado ? txtProgramas(v)->findText(QStringLiteral("Web")) : -1);
            EXPECT_EQ(v.focusWidget(), conMensaje ? static_cast<QWidget*>(txtProgramas(v)) : boton(v, "BInforme"));
            if (creado) {
                boton(v, "BIniciar")->click();
                EXPECT_NE(leerIni().find("[Web]\nActivo=S\n"), std::string::npos) << leerIni();
            }
        });
}

TEST_F(Manejadores, PrecioConComaDecimal) {
    ConfiguracionRegional coma;
    coma.separadorDecimal = ",";
    entorno.regional = coma;
    probar(
        {
            {"sin nombre", kSinFichero, "", {}, kSinFichero, {kMensajeSeleccionar}},
            {"nunca añadido", kSinFichero, "Web", {}, kSinFichero, {kMensajeNoExiste}},
            {"eliminado", "[Web]\nActivo=\nPrecio Hora=20\n", "Web", {}, "[Web]\nActivo=\nPrecio Hora=20\n",
             {kMensajeNoExiste}},
            {"precio nuevo", "[Web]\nActivo=N\nPrecio Hora=20\n", "Web", {QStringLiteral("42,5")},
             "[Web]\nActivo=N\nPrecio Hora=42,5\n", {entradaPrecio("20")}},
            {"cancelar guarda lo mostrado", "[Web]\nActivo=S\nPrecio Hora=12,250\n", "web", {std::nullopt},
             "[Web]\nActivo=S\nPrecio Hora=12,25\n", {entradaPrecio("12,25")}},
            {"un precio guardado con punto se lee igual", "[Web]\nActivo=N\nPrecio Hora=12.5\n", "Web", {std::nullopt},
             "[Web]\nActivo=N\nPrecio Hora=12,5\n", {entradaPrecio("12,5")}},
            {"un precio con los dos separadores se lee 0", "[Web]\nActivo=N\nPrecio Hora=1.234,5\n", "Web",
             {std::nullopt}, "[Web]\nActivo=N\nPrecio Hora=0\n", {entradaPrecio("0")}},
            {"el punto no sirve", "[Web]\nActivo=N\nPrecio Hora=20\n", "Web", {QStringLiteral("12.5")},
             "[Web]\nActivo=N\nPrecio Hora=20\n", {entradaPrecio("20"), kMensajePrecio}},
            {"letras", "[Web]\nActivo=N\nPrecio Hora=20\n", "Web", {QStringLiteral("mucho")},
             "[Web]\nActivo=N\nPrecio Hora=20\n", {entradaPrecio("20"), kMensajePrecio}},
            {"vacío es 0", "[Web]\nActivo=N\nPrecio Hora=20\n", "Web", {QString()},
             "[Web]\nActivo=N\nPrecio Hora=0\n", {entradaPrecio("20")}},
            {"irregular y sin precio", "[Web]\nActivo=x\n", "Web", {QStringLiteral("3")},
             "[Web]\nActivo=x\nPrecio Hora=3\n", {entradaPrecio("0")}},
            // A price below 0 would bill money back: refused, nothing written.
            {"negativo", "[Web]\nActivo=N\nPrecio Hora=20\n", "Web", {QStringLiteral("-3")},
             "[Web]\nActivo=N\nPrecio Hora=20\n",
             {entradaPrecio("20"), "mensaje: El precio por hora no puede ser negativo. Pulse \"Precio\" para volver a intentarlo."}},
        },
        "BPrecio", [](const Caso& caso, TformMenuPrincipal& v) {
            // Only "Debe seleccionar un programa." moves the focus; the text and list stay.
            const bool sinNombre = std::string(caso.nombre).empty();
            EXPECT_EQ(v.focusWidget(), sinNombre ? static_cast<QWidget*>(txtProgramas(v)) : boton(v, "BInforme"));
            EXPECT_EQ(txtProgramas(v)->currentText().toStdString(), caso.nombre);
        });
}

TEST_F(Manejadores, Eliminar) {
    const std::string enMarcha = "[Web]\nActivo=S\nFecha inicio=3/1/23\nInicio temporizador=1000\nMinutos=3\n";
    const std::string pregunta = "pregunta: El contador de «WEB» está en marcha desde el 3/1/23. ¿Pararlo, sumar su "
                                 "tiempo y eliminar el programa? [No]";
    entorno.milisegundosArranque = 61000;
    probar(
        {
            {"sin nombre", kSinFichero, "", {}, kSinFichero, {kMensajeSeleccionar}},
            {"nunca añadido", "[Otro]\nActivo=N\n", "Web", {}, "[Otro]\nActivo=N\n", {kMensajeNoExiste}},
            {"ya eliminado", "[Web]\nActivo=\n", "Web", {}, "[Web]\nActivo=\n", {kMensajeNoExiste}},
            // A running meter is stopped, its time counted, before the program is deleted; the
            // question comes first, and "No" or the close box changes nothing.
            {"en marcha, sí: se para y se elimina", enMarcha, "WEB", {QStringLiteral("Sí")},
             "[Web]\nActivo=\nFecha inicio=3/1/23\nInicio temporizador=1000\nMinutos=4\nFin temporizador=61000\n"
             "Hora fin=12:00:00 pm\nSesion 1678881540000=2023-03-15T11:59:00.000+00:00 2023-03-15T12:00:00.000+00:00 1 0\n",
             {pregunta, "mensaje: Se ha parado el contador de «WEB» y se han sumado 1 min antes de eliminarlo."}},
            {"en marcha, no: nada cambia", enMarcha, "WEB", {QStringLiteral("No")}, enMarcha, {pregunta}},
            {"en marcha, cerrada la pregunta: nada cambia", enMarcha, "WEB", {std::nullopt}, enMarcha, {pregunta}},
            {"parado: sólo se vacía Activo", "[Web]\nActivo=N\nMinutos=3\n", "Web", {}, "[Web]\nActivo=\nMinutos=3\n",
             {}},
        },
        "BEliminar", [](const Caso& caso, TformMenuPrincipal& v) {
            // No case moves the focus or refreshes the list.
            EXPECT_EQ(v.focusWidget(), boton(v, "BInforme"));
            EXPECT_EQ(txtProgramas(v)->currentText().toStdString(), caso.nombre);
        });
}

TEST_F(VentanaTest, EliminarDosVecesYEliminado) {
    escribirIni("[Web]\nActivo=N\n[Run]\nActivo=S\n[Rara]\nActivo=?\n[Borrado]\nActivo=\n");
    TformMenuPrincipal& v = crearVentana();
    EXPECT_FALSE(v.eliminado("Web"));
    EXPECT_FALSE(v.eliminado("run"));
    EXPECT_FALSE(v.eliminado("Rara"));
    EXPECT_TRUE(v.eliminado("Borrado"));
    EXPECT_TRUE(v.eliminado("Nunca"));

    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    boton(v, "BEliminar")->click();
    EXPECT_TRUE(v.eliminado("Web"));
    EXPECT_TRUE(v.dialogos().mostrados().empty());
    boton(v, "BEliminar")->click();
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{kMensajeNoExiste});
    EXPECT_EQ(entradas(txtProgramas(v)).size(), 4) << "the name stays listed";
}

TEST_F(VentanaTest, UnaEscrituraFallidaAcabaEnLaCajaDeErrorYLaVentanaSigue) {
    // A folder stands where the settings file should be, so that no write can land. The price
    // is asked before the record is written.
    ASSERT_TRUE(QDir().mkdir(rutaIni()));
    TformMenuPrincipal& v = crearVentana();
    v.show();
    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    boton(v, "BNuevo")->click();
    EXPECT_EQ(mostrados(v.dialogos()),
              (std::vector<std::string>{kEntradaNuevo, "error: Es un directorio: no se puede escribir el archivo «" +
                                                           rutaIni().toStdString() + "»."}));
    EXPECT_EQ(v.dialogos().mostrados().back().detalle.toStdString(),
              "No se ha cambiado nada: el programa no se ha añadido.");
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.isEnabled());
    EXPECT_EQ(txtProgramas(v)->currentText(), QStringLiteral("Web")) << "the click ended at the write";

    // Once the folder is gone the same click goes through.
    ASSERT_TRUE(QDir().rmdir(rutaIni()));
    v.dialogos().olvidarMostrados();
    v.dialogos().encolarRespuesta(QStringLiteral("30"));
    boton(v, "BNuevo")->click();
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{kEntradaNuevo});
    EXPECT_EQ(leerIni(), "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=30\n");
}

TEST_F(VentanaTest, TeclasDeAcceso) {
    TformMenuPrincipal& v = crearVentana();
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    QSignalSpy guardar(boton(v, "BGuardar"), &QPushButton::clicked);

    // Alt with the letter presses the button from anywhere, the report area's buttons too
    // while they are hidden with the area.
    txtProgramas(v)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(mostrados(v.dialogos()),
              std::vector<std::string>{"mensaje: Debe introducir un nombre para el programa."});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(guardar.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), txtProgramas(v)) << "Alt with a letter leaves the focus";

    // The letter alone presses a button while a push button has the focus...
    v.dialogos().olvidarMostrados();
    QPushButton* informe = boton(v, "BInforme");
    informe->setFocus();
    QTest::keyClick(informe, Qt::Key_E);
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{kMensajeSeleccionar});
    EXPECT_EQ(QApplication::focusWidget(), informe) << "deleting does not move the focus";
    QTest::keyClick(informe, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), txtProgramas(v)) << "pricing without a name does";

    // ...but is typed into the combo box when that has it, where Enter and Esc press nothing.
    v.dialogos().olvidarMostrados();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("e"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(txtProgramas(v)->currentText(), QStringLiteral("e"));
    EXPECT_TRUE(v.dialogos().mostrados().empty());

    // Either Enter presses the focused button, and only that one; Esc presses none.
    QPushButton* parar = boton(v, "BParar");
    QSignalSpy pararPulsado(parar, &QPushButton::clicked);
    parar->setFocus();
    QTest::keyClick(parar, Qt::Key_Return);
    QTest::keyClick(parar, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(parar, Qt::Key_Escape);
    EXPECT_EQ(pararPulsado.count(), 2);
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>(2, "mensaje: El programa no existe o ha sido eliminado."));
    EXPECT_EQ(guardar.count(), 1);

    // Shift+F10 opens the window's popup menu from the control that has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(PopupMenu1(v)->isVisible()) << "Shift+F10";
    PopupMenu1(v)->hide();
}

TEST_F(VentanaTest, RelojEnlaceMenuYCierre) {
    TformMenuPrincipal& v = crearVentana();
    v.show();

    v.guarded(&TformMenuPrincipal::THoraTimer);
    const QLabel* hora = etiqueta(v, "LHora");
    EXPECT_EQ(hora->text().toStdString(), horaATexto(kAhora));
    EXPECT_FALSE(hora->text().isEmpty());
    EXPECT_EQ(hora->pos(), QPoint(1, 27));
    EXPECT_GE(hora->width(), hora->fontMetrics().horizontalAdvance(hora->text()));

    Navegador navegador;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abrir");
    QTest::mouseClick(etiqueta(v, "LWEB"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(navegador.abiertas.size(), 1u);
    EXPECT_EQ(navegador.abiertas[0], QUrl(QStringLiteral("https://www.norbatec.es")));

    // A right click on a button or label opens the window's popup menu.
    QPushButton* nuevo = boton(v, "BNuevo");
    QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(5, 5), nuevo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(nuevo, &clic);
    EXPECT_TRUE(PopupMenu1(v)->isVisible());
    PopupMenu1(v)->hide();

    // The Menu key opens the window's menu from every control, the text fields included (whose
    // own menu a right click still opens); Shift+F10 too (TeclasDeAcceso). The menu shows its
    // shortcuts.
    QWidget* const controles[] = {txtProgramas(v)->lineEdit(), nuevo,
                                  v.findChild<QPlainTextEdit*>(QStringLiteral("txtInforme"))};
    for (QWidget* control : controles) {
        SCOPED_TRACE(control->metaObject()->className());
        QContextMenuEvent tecla(QContextMenuEvent::Keyboard, QPoint(0, 0), control->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(control, &tecla);
        EXPECT_TRUE(PopupMenu1(v)->isVisible());
        PopupMenu1(v)->hide();
    }
    for (const char* nombre : {"mnuPararA", "mnuHistorial"}) {
        auto* accion = v.findChild<QAction*>(QString::fromLatin1(nombre));
        ASSERT_NE(accion, nullptr);
        EXPECT_FALSE(accion->shortcut().isEmpty()) << nombre;
        EXPECT_TRUE(accion->isShortcutVisibleInContextMenu()) << nombre;
    }

    boton(v, "BCerrar")->click();
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(mostrados(v.dialogos()).empty());
    EXPECT_EQ(leerIni(), kSinFichero) << "closing writes nothing";
}

#include "test_ventana.moc"
