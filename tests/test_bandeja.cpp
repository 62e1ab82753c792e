// The popup menu's window modes on the offscreen platform: hiding into the notification area
// and showing again (the items, the clock, the icon, the focus), the icon's mouse actions, tip
// and menu ("Parar «<name>»" for each running program, "Salir"), docked or as a StatusNotifier
// item with its menu exported, stay-on-top, and the fallback where the desktop has no
// notification area.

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
#include "UnidadProcedimientos.h"
#include "test_medidor_apoyo.h"
#include "zona_horaria.h"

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

    // The visible items of a menu as a host reads it over D-Bus, in order, joined by "|" (a
    // separator as an empty label).
    static std::string itemsExportados(MenuExportado& menu) {
        ElementoMenuDBus raiz;
        menu.GetLayout(0, -1, {}, raiz);
        std::string items;
        bool primero = true;
        for (const QDBusVariant& hijo : raiz.hijos) {
            const auto e = qvariant_cast<ElementoMenuDBus>(hijo.variant());
            if (!e.propiedades.value(QStringLiteral("visible")).toBool()) continue;
            items += (primero ? "" : "|") + e.propiedades.value(QStringLiteral("label")).toString().toStdString();
            primero = false;
        }
        return items;
    }

    // The id under which a host sees the visible item of that label; 0 for none.
    static int idExportado(MenuExportado& menu, const QString& etiqueta) {
        ElementoMenuDBus raiz;
        menu.GetLayout(0, -1, {}, raiz);
        for (const QDBusVariant& hijo : raiz.hijos) {
            const auto e = qvariant_cast<ElementoMenuDBus>(hijo.variant());
            if (e.propiedades.value(QStringLiteral("visible")).toBool()
                && e.propiedades.value(QStringLiteral("label")).toString() == etiqueta)
                return e.id;
        }
        return 0;
    }

    // The window hidden into a notification area of the kind given; its StatusNotifier item's
    // exported menu, or nullptr for a docked icon.
    MenuExportado* ocultarEn(TformMenuPrincipal& v, bool statusNotifier) {
        entorno.anfitrionStatusNotifier = statusNotifier;
        accion(v, "mnuOcultar")->trigger();
        auto* elemento = v.findChild<ElementoNotificador*>(QStringLiteral("bandeja"));
        return statusNotifier && elemento ? elemento->menu() : nullptr;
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
    EXPECT_EQ(itemsVisibles(menu), "Mostrar||Salir");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(accion(v, "mnuMostrar")).center());
    EXPECT_EQ(estado(v), kMostrada);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(itemsVisibles(menu), "Poner por encima|Ocultar en B.T.||Parar a las…|Historial…|Preguntar tras inactividad");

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
    EXPECT_EQ(itemsVisibles(menu), "Mostrar||Parar «Beta»|Parar «Gamma && <Delta>»||Salir");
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

// A menu that gains and loses actions after it is exported: each new action gets an id of its
// own, kept while it lives, and the change is announced as a new layout; a click on the id of
// an action gone reaches no other action. A host about to show the menu lets its owner bring
// it up to date first, and is told whether there is more to read.
TEST_F(BandejaTest, MenuExportadoSigueAlMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("Uno"));
    MenuExportado exportado(&menu, nullptr);
    QSignalSpy disenos(&exportado, &MenuExportado::LayoutUpdated);
    QAction* dos = menu.addAction(QStringLiteral("Dos"));
    QAction* tres = menu.addAction(QStringLiteral("Tres"));
    QTRY_COMPARE(disenos.size(), 1);
    EXPECT_EQ(itemsExportados(exportado), "Uno|Dos|Tres");
    const int idTres = idExportado(exportado, QStringLiteral("Tres"));
    EXPECT_EQ(idTres, 3);

    // "Dos" goes, "Cuatro" comes before "Tres": the ids of those that stay do not move.
    delete dos;
    menu.insertAction(tres, new QAction(QStringLiteral("Cuatro"), &menu));
    QTRY_COMPARE(disenos.size(), 2);
    EXPECT_GT(disenos[1][0].toUInt(), disenos[0][0].toUInt()) << "a new revision";
    EXPECT_EQ(itemsExportados(exportado), "Uno|Cuatro|Tres");
    EXPECT_EQ(idExportado(exportado, QStringLiteral("Tres")), idTres);
    EXPECT_EQ(idExportado(exportado, QStringLiteral("Cuatro")), 4);
    QSignalSpy disparosCuatro(menu.actions()[1], &QAction::triggered);
    QList<int> desconocidos = exportado.EventGroup({{2, QStringLiteral("clicked"), QDBusVariant(QString()), 0}});
    EXPECT_EQ(desconocidos, QList<int>{2});
    QCoreApplication::processEvents();
    EXPECT_EQ(disparosCuatro.size(), 0);

    // A removed action that lives on is not an item either.
    QAction* tresFuera = tres;
    menu.removeAction(tresFuera);
    EXPECT_TRUE(exportado.AboutToShow(0)) << "the removal is not announced yet";
    QTRY_COMPARE(disenos.size(), 3);
    EXPECT_EQ(itemsExportados(exportado), "Uno|Cuatro");
    EXPECT_EQ(exportado.GetProperty(idTres, QStringLiteral("label")).variant().toString(), QString());

    // The owner adds an item as the host is about to show the menu.
    QObject::connect(&exportado, &MenuExportado::porAbrirse, &menu, [&menu] { menu.addAction(QStringLiteral("Cinco")); });
    QList<int> ids = {0, 99};
    EXPECT_EQ(exportado.AboutToShowGroup(ids, desconocidos), QList<int>{0});
    EXPECT_EQ(desconocidos, QList<int>{99});
    EXPECT_EQ(itemsExportados(exportado), "Uno|Cuatro|Cinco");
    delete tresFuera;
}

// The icon's menu, docked (what Qt hands the panel) and exported over D-Bus (what a
// StatusNotifier host draws): after "Mostrar" one "Parar «<name>»" per running program in the
// file's order, then "Salir" last. A name's "&" is no access letter: doubled for Qt, plain in
// the exported label, whose "_" is doubled as the interface asks.
TEST_F(BandejaTest, ElMenuDelIconoParaLosContadoresYSale) {
    // Twenty-two running programs: the file, and the menu's first items.
    const std::pair<std::string, std::string> muchos = [] {
        std::string archivo, items = "Mostrar|";
        for (int i = 1; i <= 22; ++i) {
            archivo += "[P" + std::to_string(i) + "]\nActivo=S\n";
            if (i <= 20) items += "|Parar «P" + std::to_string(i) + "»";
        }
        return std::pair{archivo, items};
    }();
    const struct {
        const char* que;
        const char* archivo;
        std::string docked;
        std::string exportado;
    } casos[] = {
        {"ninguno en marcha", "[Alfa]\nActivo=N\n", "Mostrar||Salir", "Mostrar||Salir"},
        {"dos en marcha", "[Zeta]\nActivo=S\nHora inicio=9:00:00\n[Alfa]\nActivo=N\n[B & _c]\nActivo=S\n",
         "Mostrar||Parar «Zeta»|Parar «B && _c»||Salir", "Mostrar||Parar «Zeta»|Parar «B & __c»||Salir"},
        // Past twenty, one line says how many more run.
        {"veintidós en marcha", muchos.first.c_str(), muchos.second + "|Y 2 programas más en marcha (Mostrar)||Salir",
         muchos.second + "|Y 2 programas más en marcha (Mostrar)||Salir"},
    };
    for (const auto& c : casos) {
        for (const bool statusNotifier : {false, true}) {
            SCOPED_TRACE(std::string(c.que) + (statusNotifier ? ", StatusNotifier" : ", docked"));
            escribirIni(c.archivo);
            TformMenuPrincipal& v = ventanaMostrada();
            MenuExportado* exportado = ocultarEn(v, statusNotifier);
            EXPECT_EQ(itemsVisibles(PopupMenu1(v)), c.docked);
            if (statusNotifier) {
                ASSERT_NE(exportado, nullptr);
                EXPECT_EQ(itemsExportados(*exportado), c.exportado);
            } else {
                ASSERT_NE(icono(v), nullptr);
                EXPECT_EQ(icono(v)->contextMenu(), PopupMenu1(v));
            }
            // Shown again: the window's own items, none of the icon's.
            accion(v, "mnuMostrar")->trigger();
            EXPECT_EQ(itemsVisibles(PopupMenu1(v)), "Poner por encima|Ocultar en B.T.||Parar a las…|Historial…|Preguntar tras inactividad");
            if (exportado) {
                EXPECT_EQ(itemsExportados(*exportado), "Poner por encima|Ocultar en B.T.||Parar a las…|Historial…|Preguntar tras inactividad");
            }
            EXPECT_TRUE(v.dialogos().mostrados().empty());
        }
    }
}

// The icon's menu follows the file: a start by another copy or the command line reaches it when
// the window reads the file again (announced to the host as a new layout), and as the menu
// opens. "Parar «<name>»" stops that program in the file and leaves the typed name alone; its
// item goes with the meter, and a click on it from a layout read before does nothing more.
TEST_F(BandejaTest, ElMenuDelIconoSigueAlArchivoYPara) {
    // Alfa running for an hour of this boot.
    entorno.identidadArranque = kArranque;
    entorno.milisegundosArranque = 1000 + 3'600'000ULL;
    const std::string alfa = "[Alfa]\nActivo=S\nMinutos=0\nInicio temporizador=1000\nInicio sistema=" + std::string(kArranque) +
                             " 1000 " + std::to_string(kUtcAhora - 3'600'000LL) + "\nHora inicio=11:00:00\n";
    escribirIni(alfa + "[Beta]\nActivo=N\n");
    TformMenuPrincipal& v = ventanaMostrada();
    txtProgramas(v)->setEditText(QStringLiteral("Otro nombre"));
    MenuExportado* exportado = ocultarEn(v, true);
    ASSERT_NE(exportado, nullptr);
    EXPECT_EQ(itemsExportados(*exportado), "Mostrar||Parar «Alfa»||Salir");
    QSignalSpy disenos(exportado, &MenuExportado::LayoutUpdated);

    // Beta started by the command line: the window reads the file as it changes.
    escribirIni(alfa + "[Beta]\nActivo=S\nHora inicio=11:30:00\n");
    v.guarded(&TformMenuPrincipal::TArchivoTimer);
    QTRY_VERIFY(!disenos.isEmpty());
    EXPECT_EQ(itemsExportados(*exportado), "Mostrar||Parar «Alfa»|Parar «Beta»||Salir");

    // Gamma started and Beta stopped with nobody reading yet: the host's AboutToShow reads.
    escribirIni(alfa + "[Beta]\nActivo=N\n[Gamma]\nActivo=S\n");
    EXPECT_TRUE(exportado->AboutToShow(0));
    EXPECT_EQ(itemsExportados(*exportado), "Mostrar||Parar «Alfa»|Parar «Gamma»||Salir");
    // The same on a docked icon's menu as it opens.
    escribirIni(alfa + "[Gamma]\nActivo=N\n");
    emit PopupMenu1(v)->aboutToShow();
    EXPECT_EQ(itemsVisibles(PopupMenu1(v)), "Mostrar||Parar «Alfa»||Salir");

    // A host's click on "Parar «Alfa»": Alfa stops in the file with its hour, the typed name
    // stays, the window stays in the notification area.
    const int idAlfa = idExportado(*exportado, QStringLiteral("Parar «Alfa»"));
    ASSERT_NE(idAlfa, 0);
    exportado->Event(idAlfa, QStringLiteral("clicked"), QDBusVariant(QString()), 0);
    QTRY_COMPARE(leerCadenaIni("Alfa", "Activo", ""), std::string("N"));
    EXPECT_EQ(leerCadenaIni("Alfa", "Minutos", ""), "60");
    EXPECT_EQ(itemsExportados(*exportado), "Mostrar||Salir");
    EXPECT_EQ(txtProgramas(v)->currentText(), QStringLiteral("Otro nombre"));
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(v.dialogos().mostrados().empty());

    // Started again, Alfa gets an item anew; a click on the old one finds nothing.
    escribirIni(alfa);
    v.guarded(&TformMenuPrincipal::TArchivoTimer);
    ASSERT_EQ(itemsExportados(*exportado), "Mostrar||Parar «Alfa»||Salir");
    EXPECT_NE(idExportado(*exportado, QStringLiteral("Parar «Alfa»")), idAlfa);
    exportado->Event(idAlfa, QStringLiteral("clicked"), QDBusVariant(QString()), 0);
    QTest::qWait(50);
    EXPECT_EQ(leerCadenaIni("Alfa", "Activo", ""), "S");
}

// A meter left running for two days, stopped from the icon's menu: the same question as
// "&Parar" asks, "Parar a otra hora…" goes on to the date and time of that program (not of the
// typed name), and the stop counts to the time given.
TEST_F(BandejaTest, PararDesdeElIconoPreguntaComoParar) {
    ZonaHoraria zona{"UTC0"};
    entorno.identidadArranque = kArranque;
    entorno.milisegundosArranque = 1000 + 2 * 86'400'000ULL;
    escribirIni("[Web]\nActivo=S\nMinutos=0\nInicio temporizador=1000\nInicio sistema=" + std::string(kArranque) +
                " 1000 " + std::to_string(kUtcAhora - 2 * 86'400'000LL) + "\nFecha inicio=3/13/23\nHora inicio=12:00:00 pm\n");
    TformMenuPrincipal& v = ventanaMostrada();
    txtProgramas(v)->setEditText(QStringLiteral("Otro"));
    ocultarEn(v, false);
    QAction* parar = nullptr;
    for (QAction* a : PopupMenu1(v)->actions())
        if (a->isVisible() && a->text() == QStringLiteral("Parar «Web»")) parar = a;
    ASSERT_NE(parar, nullptr);
    v.dialogos().encolarRespuesta(QStringLiteral("Parar a otra hora…"));
    v.dialogos().encolarRespuesta(QStringLiteral("3/13/23\n2:30:00 pm"));
    parar->trigger();
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), "150");
    EXPECT_EQ(leerCadenaIni("Web", "Activo", ""), "N");
    EXPECT_EQ(mostrados(v.dialogos()),
              (std::vector<std::string>{
                  "pregunta: El contador de «Web» lleva 2 días 0 h en marcha (desde el 3/13/23 a las 12:00:00 pm). "
                  "¿Sumar todo ese tiempo?",
                  "fecha y hora: ¿A qué hora dejó de trabajar en «Web»? El contador está en marcha desde el 3/13/23 a "
                  "las 12:00:00 pm."}));
    EXPECT_EQ(txtProgramas(v)->currentText(), QStringLiteral("Otro"));
    EXPECT_EQ(itemsVisibles(PopupMenu1(v)), "Mostrar||Salir");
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

// The tip gives each running meter's time as a stop now would add it: awake time, with the
// sleep it leaves out named; a start that cannot tell its time, none.
TEST_F(BandejaTest, LaPistaDiceElTiempoDespierto) {
    const std::uint64_t hora = 3'600'000, m0 = 50'000'000;
    const auto enMarcha = [](const char* nombre, std::uint64_t ms, std::int64_t utc, std::uint64_t monotonos) {
        return "[" + std::string(nombre) + "]\nActivo=S\nInicio temporizador=" + std::to_string(ms) +
               "\nInicio sistema=" + kArranque + " " + std::to_string(ms) + " " + std::to_string(utc) + " " +
               std::to_string(monotonos) + "\n";
    };
    entorno.identidadArranque = kArranque;
    entorno.milisegundosArranque = 1000 + 10 * hora;
    entorno.milisegundosMonotonos = m0 + 2 * hora + 20 * 60'000;
    escribirIni(enMarcha("Web", 1000, kUtcAhora - 10 * static_cast<std::int64_t>(hora), m0) +
                enMarcha("Blog", 1000 + 9 * hora, kUtcAhora - static_cast<std::int64_t>(hora), m0 + hora + 20 * 60'000) +
                "[Viejo]\nActivo=S\nHora inicio=6:13:00\n");
    TformMenuPrincipal& v = ventanaMostrada();
    accion(v, "mnuOcultar")->trigger();
    ASSERT_NE(icono(v), nullptr);
    EXPECT_EQ(icono(v)->toolTip().toStdString(),
              "Velora (por Quirvant)\nWeb: desde las 2:00:00 am (2 h 20 min sin contar 7 h 40 min de suspensión)"
              "\nBlog: desde las 11:00:00 am (1 h)\nViejo: desde las " + horaATexto(6.0 / 24 + 13.0 / 1440));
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
