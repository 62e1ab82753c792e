// The popup menu's window modes on the offscreen platform: hiding into the notification area
// and showing again (the items, the clock, the icon, the focus), the icon's mouse actions and
// tip, docked or as a StatusNotifier item with its menu exported, stay-on-top, and the
// fallback where the desktop has no notification area.

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QSystemTrayIcon>
#include <QTest>
#include <string>

#include "BandejaSistema.h"
#include "ElementoNotificador.h"
#include "FormatoFechaHora.h"
#include "MenuExportado.h"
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

    // The docked icon, once the window has hidden.
    static QSystemTrayIcon* icono(TformMenuPrincipal& v) { return v.findChild<QSystemTrayIcon*>(); }

    // What the modes change, in one line: the window shown, the clock running, the three
    // items' visibility, and the icons shown / made.
    static std::string estado(TformMenuPrincipal& v) {
        int mostrados = 0;
        const QList<IconoBandeja*> iconos = v.findChildren<IconoBandeja*>(QStringLiteral("bandeja"));
        for (const IconoBandeja* i : iconos) mostrados += i->visible() ? 1 : 0;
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

// On a StatusNotifier host the icon is an item of our own, made anew where the panel was a
// docking one at the last hide: its tooltip's title is the application's and its text names
// the running programs (as text, where markup is allowed), its images are the application's
// icon; the host's activation and its context-menu request do what a double-click and a right
// click do, its middle click and wheel nothing.
TEST_F(BandejaTest, ElementoStatusNotifier) {
    escribirIni("[Beta]\nActivo=S\nHora inicio=6:13:00\n[Gamma & <Delta>]\nActivo=S\nHora inicio=12:00:00\n");
    TformMenuPrincipal& v = ventanaMostrada();
    accion(v, "mnuOcultar")->trigger();
    ASSERT_NE(icono(v), nullptr);
    accion(v, "mnuMostrar")->trigger();
    entorno.anfitrionStatusNotifier = true;
    accion(v, "mnuOcultar")->trigger();
    ASSERT_EQ(estado(v), kEnBandeja);
    EXPECT_EQ(icono(v), nullptr) << "the docked icon is gone";
    auto* elemento = v.findChild<ElementoNotificador*>(QStringLiteral("bandeja"));
    ASSERT_NE(elemento, nullptr);

    const PistaSni pista = elemento->pistaSni();
    EXPECT_EQ(pista.titulo.toStdString(), "Velora (por Quirvant)");
    EXPECT_EQ(pista.texto.toStdString(), "Beta: desde las " + horaATexto(6.0 / 24 + 13.0 / 1440) +
                                             "\nGamma &amp; &lt;Delta&gt;: desde las " + horaATexto(0.5));
    ASSERT_FALSE(elemento->imagenes().isEmpty());
    for (const ImagenSni& imagen : elemento->imagenes()) {
        SCOPED_TRACE(imagen.ancho);
        ASSERT_EQ(imagen.pixeles.size(), imagen.ancho * imagen.alto * 4);
        const QByteArray argb = imagen.pixeles.left(4);
        EXPECT_EQ(argb, QByteArray::fromHex("ff123456")) << "ARGB in network byte order";
    }

    QMenu* menu = PopupMenu1(v);
    elemento->SecondaryActivate(10, 10);
    elemento->Scroll(120, QStringLiteral("vertical"));
    QCoreApplication::processEvents();
    EXPECT_EQ(estado(v), kEnBandeja);
    EXPECT_FALSE(menu->isVisible());
    QCursor::setPos(QPoint(300, 200));
    elemento->ContextMenu(300, 200);
    QTRY_VERIFY(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(300, 200));
    EXPECT_EQ(itemsVisibles(menu), "Mostrar");
    menu->hide();
    elemento->Activate(10, 10);
    QTRY_COMPARE(estado(v), kMostrada);
    EXPECT_TRUE(v.dialogos().mostrados().empty());
}

// The window's menu as a host reads it over D-Bus: each item with its label (the access
// letter in the interface's form), enabled, visible, its check mark or the separator type; a
// click on an enabled item triggers it; the changes of one moment are announced once.
TEST_F(BandejaTest, MenuExportado) {
    QMenu menu;
    QAction* abrir = menu.addAction(QStringLiteral("&Abrir"));
    menu.addAction(QStringLiteral("Guión_bajo && más"))->setEnabled(false);
    menu.addSeparator();
    QAction* marca = menu.addAction(QStringLiteral("Marca"));
    marca->setCheckable(true);
    marca->setChecked(true);
    QAction* oculta = menu.addAction(QStringLiteral("Oculta"));
    oculta->setVisible(false);
    MenuExportado exportado(&menu, nullptr);

    const auto texto = [](const ElementoMenuDBus& e) {
        QStringList partes{QString::number(e.id)};
        for (auto p = e.propiedades.cbegin(); p != e.propiedades.cend(); ++p)
            partes << p.key() + u'=' + p.value().toString();
        return partes.join(u' ').toStdString();
    };
    ElementoMenuDBus raiz;
    exportado.GetLayout(0, -1, {}, raiz);
    std::vector<std::string> items;
    for (const QDBusVariant& hijo : raiz.hijos) items.push_back(texto(qvariant_cast<ElementoMenuDBus>(hijo.variant())));
    const std::vector<std::string> esperados = {
        "1 enabled=true label=_Abrir visible=true",
        "2 enabled=false label=Guión__bajo & más visible=true",
        "3 type=separator visible=true",
        "4 enabled=true label=Marca toggle-state=1 toggle-type=checkmark visible=true",
        "5 enabled=false label=Oculta visible=false",  // Qt disables a hidden action
    };
    EXPECT_EQ(items, esperados);
    EXPECT_EQ(exportado.GetProperty(4, QStringLiteral("toggle-state")).variant().toInt(), 1);

    QSignalSpy disparos(abrir, &QAction::triggered);
    QSignalSpy disparosMarca(marca, &QAction::triggered);
    exportado.Event(1, QStringLiteral("hovered"), QDBusVariant(QString()), 0);
    exportado.Event(2, QStringLiteral("clicked"), QDBusVariant(QString()), 0);
    exportado.Event(1, QStringLiteral("clicked"), QDBusVariant(QString()), 0);
    QTRY_COMPARE(disparos.size(), 1);
    EXPECT_EQ(disparosMarca.size(), 0);

    QSignalSpy disenos(&exportado, &MenuExportado::LayoutUpdated);
    QSignalSpy propiedades(&exportado, &MenuExportado::ItemsPropertiesUpdated);
    oculta->setVisible(true);
    marca->setChecked(false);
    QTRY_COMPARE(disenos.size(), 1);
    ASSERT_EQ(propiedades.size(), 1);
    std::vector<std::string> cambiadas;
    for (const PropiedadesMenuDBus& p : qvariant_cast<QList<PropiedadesMenuDBus>>(propiedades[0][0]))
        cambiadas.push_back(texto({p.id, p.propiedades, {}}));
    std::sort(cambiadas.begin(), cambiadas.end());
    EXPECT_EQ(cambiadas, (std::vector<std::string>{"4 enabled=true label=Marca toggle-state=0 toggle-type=checkmark visible=true",
                                                   "5 enabled=true label=Oculta visible=true"}));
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
