// The popup menu's window modes on the offscreen platform: hiding into the notification area
// and showing again (the items, the clock, the icon, the focus), the icon's mouse actions and
// tip, stay-on-top, and the fallback where the desktop has no notification area.

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSystemTrayIcon>
#include <QTest>
#include <string>

#include "BandejaSistema.h"
#include "FormatoFechaHora.h"
#include "ModeloProgramas.h"
#include "test_ventana_apoyo.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

const QColor kColorIcono(0x12, 0x34, 0x56);

// A notification area is at hand unless a test says otherwise (the offscreen platform has
// none), and the application has an icon of one colour that the tray icon must show.
class BandejaTest : public VentanaTest {
protected:
    void SetUp() override {
        VentanaTest::SetUp();
        entorno.bandejaDisponible = true;
        entorno.anfitrionStatusNotifier = false;  // a panel that docks the icon (XEmbed)
        QPixmap dibujo(32, 32);
        dibujo.fill(kColorIcono);
        QApplication::setWindowIcon(QIcon(dibujo));
    }
    void TearDown() override {
        VentanaTest::TearDown();
        QApplication::setWindowIcon(QIcon());
    }

    TformMenuPrincipal& ventanaMostrada() {
        TformMenuPrincipal& v = crearVentana();
        v.show();
        return v;
    }

    static QSystemTrayIcon* icono(TformMenuPrincipal& v) {
        return v.findChild<QSystemTrayIcon*>(QStringLiteral("bandeja"));
    }

    // What the modes change, in one line: the window shown, the clock running, the three
    // items' visibility, and the icons shown / made.
    static std::string estado(TformMenuPrincipal& v) {
        int mostrados = 0;
        const QList<QSystemTrayIcon*> iconos = v.findChildren<QSystemTrayIcon*>();
        for (const QSystemTrayIcon* i : iconos) mostrados += i->isVisible() ? 1 : 0;
        return "ventana=" + std::to_string(v.isVisible()) + " reloj=" + std::to_string(THora(v)->isActive())
               + " encima=" + std::to_string(accion(v, "mnuPonerEncima")->isVisible())
               + " ocultar=" + std::to_string(accion(v, "mnuOcultar")->isVisible())
               + " mostrar=" + std::to_string(accion(v, "mnuMostrar")->isVisible())
               + " iconos=" + std::to_string(mostrados) + "/" + std::to_string(iconos.size());
    }

    // The visible items of the popup menu, in order, joined by "|".
    static std::string itemsVisibles(const QMenu* menu) {
        std::string items;
        for (const QAction* a : menu->actions())
            if (a->isVisible()) items += (items.empty() ? "" : "|") + a->text().toStdString();
        return items;
    }
};

// A window that has never gone into the notification area has made no icon.
const std::string kInicial = "ventana=1 reloj=1 encima=1 ocultar=1 mostrar=0 iconos=0/0";
const std::string kMostrada = "ventana=1 reloj=1 encima=1 ocultar=1 mostrar=0 iconos=0/1";
const std::string kEnBandeja = "ventana=0 reloj=0 encima=0 ocultar=0 mostrar=1 iconos=1/1";

TEST_F(BandejaTest, OcultarYMostrarCambianItemsRelojEIcono) {
    TformMenuPrincipal& v = ventanaMostrada();
    EXPECT_EQ(estado(v), kInicial);

    const struct {
        const char* que;
        const char* item;
        std::string esperado;
    } pasos[] = {
        {"Ocultar en B.T.", "mnuOcultar", kEnBandeja},
        {"Mostrar", "mnuMostrar", kMostrada},
        {"Ocultar en B.T. otra vez", "mnuOcultar", kEnBandeja},
        {"Mostrar otra vez", "mnuMostrar", kMostrada},
        {"Ocultar en B.T. por tercera vez", "mnuOcultar", kEnBandeja},
    };
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.que);
        // The clock label keeps its last text while the window is away.
        v.guarded(&TformMenuPrincipal::THoraTimer);
        const QString reloj = etiqueta(v, "LHora")->text();
        accion(v, paso.item)->trigger();
        EXPECT_EQ(estado(v), paso.esperado);
        EXPECT_EQ(etiqueta(v, "LHora")->text(), reloj);
    }
    EXPECT_EQ(THora(v)->interval(), 1000);

    QSystemTrayIcon* i = icono(v);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->toolTip(), QStringLiteral("Velora (por Quirvant)"));
    const QImage dibujo = i->icon().pixmap(32, 32).toImage();
    ASSERT_FALSE(dibujo.isNull());
    EXPECT_EQ(dibujo.pixelColor(16, 16), kColorIcono) << "the tray shows the application's icon";
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

TEST_F(BandejaTest, RatonSobreElIcono) {
    TformMenuPrincipal& v = ventanaMostrada();
    accion(v, "mnuOcultar")->trigger();
    ASSERT_EQ(estado(v), kEnBandeja);
    QSystemTrayIcon* i = icono(v);
    ASSERT_NE(i, nullptr);
    QMenu* menu = PopupMenu1(v);

    // A single click, the middle button and whatever Qt cannot name do nothing.
    for (const auto motivo : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
        SCOPED_TRACE(static_cast<int>(motivo));
        emit i->activated(motivo);
        QCoreApplication::processEvents();
        EXPECT_EQ(estado(v), kEnBandeja);
        EXPECT_FALSE(menu->isVisible());
    }

    // A right click opens the window's menu at the cursor, with "Mostrar" only; choosing it
    // brings the window back.
    QCursor::setPos(QPoint(300, 200));
    emit i->activated(QSystemTrayIcon::Context);
    QTRY_VERIFY(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(300, 200));
    EXPECT_EQ(itemsVisibles(menu), "Mostrar");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(accion(v, "mnuMostrar")).center());
    EXPECT_EQ(estado(v), kMostrada);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(itemsVisibles(menu), "Poner por encima|Ocultar en B.T.||Parar a las…|Historial…");

    // A double-click does what "Mostrar" does.
    accion(v, "mnuOcultar")->trigger();
    ASSERT_EQ(estado(v), kEnBandeja);
    emit i->activated(QSystemTrayIcon::DoubleClick);
    QTRY_COMPARE(estado(v), kMostrada);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

// A StatusNotifier host reports a click but never a double-click: there a single click brings
// the window back; on a docking panel it still does nothing.
TEST_F(BandejaTest, UnClicSoloMuestraLaVentanaEnUnAnfitrionStatusNotifier) {
    for (const bool anfitrion : {false, true}) {
        SCOPED_TRACE(anfitrion ? "StatusNotifier" : "XEmbed");
        entorno.anfitrionStatusNotifier = anfitrion;
        TformMenuPrincipal& v = ventanaMostrada();
        accion(v, "mnuOcultar")->trigger();
        ASSERT_EQ(estado(v), kEnBandeja);
        emit icono(v)->activated(QSystemTrayIcon::Trigger);
        QCoreApplication::processEvents();
        EXPECT_EQ(estado(v), anfitrion ? kMostrada : kEnBandeja);
        EXPECT_FALSE(PopupMenu1(v)->isVisible());
    }
}

// Qt may activate the hidden window (a window manager's late focus, for one), and then moves
// its focus off the hidden controls to the next push button, where a letter alone presses a
// button. The window comes back active with the focus where it was when it was hidden, and with
// the focus frame that styles draw only for a focus the keyboard has moved.
TEST_F(BandejaTest, LaVentanaVuelveConElFocoDondeEstaba) {
    const struct {
        const char* foco;
        bool dobleClic;
    } casos[] = {{"txtProgramas", false}, {"txtProgramas", true}, {"BInforme", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.foco) + (c.dobleClic ? " doble clic" : " Mostrar"));
        TformMenuPrincipal& v = ventanaMostrada();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        QWidget* foco = componente<QWidget>(v, c.foco);
        foco->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), foco);
        accion(v, "mnuOcultar")->trigger();
        ASSERT_EQ(estado(v), kEnBandeja);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(&v);
        QT_WARNING_POP
        ASSERT_NE(v.focusWidget(), foco) << "Qt no longer moves the focus: the case is gone";
        ASSERT_TRUE(qobject_cast<QPushButton*>(v.focusWidget()));

        if (c.dobleClic) emit icono(v)->activated(QSystemTrayIcon::DoubleClick);
        else accion(v, "mnuMostrar")->trigger();
        QTRY_COMPARE(estado(v), kMostrada);
        QTRY_VERIFY(v.isActiveWindow());
        EXPECT_EQ(QApplication::focusWidget(), foco);
        QStyleOption opcion;
        opcion.initFrom(foco);
        EXPECT_TRUE(opcion.state & QStyle::State_HasFocus);
        EXPECT_TRUE(opcion.state & QStyle::State_KeyboardFocusChange) << "no focus frame";
    }
}

// The icon's tip names the running programs with their starts: made at the first hide with
// what the list shows, read again then, after each start and stop, and every minute while the
// window is hidden.
TEST_F(BandejaTest, LaPistaNombraLosProgramasEnMarcha) {
    escribirIni("[Alfa]\nActivo=N\n[Beta]\nActivo=S\nHora inicio=6:13:00\n[Gamma]\nActivo=N\n");
    TformMenuPrincipal& v = ventanaMostrada();
    QTimer* minuto = componente<QTimer>(v, "TPista");
    EXPECT_EQ(minuto->interval(), 60 * 1000);
    EXPECT_FALSE(minuto->isActive());
    const std::string primera = "Velora (por Quirvant)";
    const std::string beta = "\nBeta: desde las " + horaATexto(6.0 / 24 + 13.0 / 1440);
    const std::string gamma = "\nGamma: desde las " + horaATexto(kAhora);
    const auto hacerIlegible = [this] {
        QFile::remove(rutaIni());
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), rutaIni()));
    };

    txtProgramas(v)->setEditText(QStringLiteral("Gamma"));
    boton(v, "BIniciar")->click();
    // The file cannot be read as the window hides: the new icon's tip is the list's.
    hacerIlegible();
    accion(v, "mnuOcultar")->trigger();
    QSystemTrayIcon* i = icono(v);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->toolTip().toStdString(), primera + beta + gamma);
    EXPECT_TRUE(minuto->isActive());

    // Another copy stops Beta: the minute's tick reads it.
    QFile::remove(rutaIni());
    escribirIni("[Beta]\nActivo=N\n[Gamma]\nActivo=S\nHora inicio=12:00:00\n");
    ASSERT_TRUE(QMetaObject::invokeMethod(minuto, "timeout"));
    EXPECT_EQ(i->toolTip().toStdString(), primera + gamma);

    // An unreadable file leaves the tip as it was, with no error box.
    hacerIlegible();
    ASSERT_TRUE(QMetaObject::invokeMethod(minuto, "timeout"));
    EXPECT_EQ(i->toolTip().toStdString(), primera + gamma);
    EXPECT_TRUE(v.dialogos().mostrados().empty());

    // Back in view, the list's marks follow the file at once: Alfa started meanwhile.
    QFile::remove(rutaIni());
    escribirIni("[Alfa]\nActivo=S\nHora inicio=8:00:00\n[Gamma]\nActivo=S\nHora inicio=12:00:00\nInicio temporizador=0\n");
    accion(v, "mnuMostrar")->trigger();
    EXPECT_FALSE(minuto->isActive());
    QStringList marcadas;
    for (int fila = 0; fila < txtProgramas(v)->count(); ++fila)
        if (txtProgramas(v)->model()->index(fila, 0).data(ModeloProgramas::kRolEnMarcha).toBool())
            marcadas << txtProgramas(v)->itemText(fila);
    EXPECT_EQ(marcadas.join(u',').toStdString(), "Alfa,Gamma");

    // A stop while the window is in view changes the tip of the hidden icon too.
    txtProgramas(v)->setEditText(QStringLiteral("Gamma"));
    boton(v, "BParar")->click();
    const std::string alfa = "\nAlfa: desde las " + horaATexto(8.0 / 24);
    EXPECT_EQ(i->toolTip().toStdString(), primera + alfa) << "after a stop";
    accion(v, "mnuOcultar")->trigger();
    EXPECT_EQ(i->toolTip().toStdString(), primera + alfa);
}

TEST_F(BandejaTest, PonerPorEncimaMarcaYBanderaAlaPar) {
    TformMenuPrincipal& v = ventanaMostrada();
    const QPoint lugar = v.pos();
    // The hint changes on the same native window: a new one would be placed anew by the
    // window manager.
    const WId nativa = v.winId();

    // Through the menu, and through the handler itself: each inverts the mark once.
    const struct {
        const char* que;
        bool porMenu;
        bool encima;
    } pasos[] = {{"menu", true, true}, {"menu otra vez", true, false}, {"manejador", false, true},
                 {"manejador otra vez", false, false}};
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.que);
        if (paso.porMenu) accion(v, "mnuPonerEncima")->trigger();
        else v.guarded(&TformMenuPrincipal::mnuPonerEncimaClick);
        EXPECT_EQ(accion(v, "mnuPonerEncima")->isChecked(), paso.encima);
        EXPECT_EQ(v.windowFlags().testFlag(Qt::WindowStaysOnTopHint), paso.encima);
        EXPECT_TRUE(v.isVisible()) << "shown again after the flag changed";
        EXPECT_EQ(v.pos(), lugar);
        EXPECT_EQ(v.winId(), nativa);
    }

    // Stay-on-top survives hiding into the notification area and showing again.
    accion(v, "mnuPonerEncima")->trigger();
    accion(v, "mnuOcultar")->trigger();
    EXPECT_EQ(estado(v), kEnBandeja);
    accion(v, "mnuMostrar")->trigger();
    EXPECT_EQ(estado(v), kMostrada);
    EXPECT_TRUE(accion(v, "mnuPonerEncima")->isChecked());
    EXPECT_TRUE(v.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

// Hiding without a notification area would leave no way back to the window: it is minimised
// instead and everything else stays as in the shown mode.
TEST_F(BandejaTest, SinBandejaSeMinimiza) {
    entorno.bandejaDisponible = false;
    TformMenuPrincipal& v = ventanaMostrada();
    accion(v, "mnuOcultar")->trigger();
    EXPECT_TRUE(v.isMinimized());
    EXPECT_EQ(estado(v), kInicial);
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

TEST_F(BandejaTest, FormDestroyQuitaElIcono) {
    TformMenuPrincipal& v = ventanaMostrada();
    // Never hidden: nothing to remove, nothing reported.
    v.FormDestroy();
    EXPECT_EQ(estado(v), kInicial);

    accion(v, "mnuOcultar")->trigger();
    v.FormDestroy();
    EXPECT_EQ(estado(v), "ventana=0 reloj=0 encima=0 ocultar=0 mostrar=1 iconos=0/1");
    v.FormDestroy();
    EXPECT_EQ(estado(v), "ventana=0 reloj=0 encima=0 ocultar=0 mostrar=1 iconos=0/1");
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

}  // namespace
