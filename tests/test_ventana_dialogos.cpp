// The real message box, input box, error box and save dialog, opened and answered as a user
// would, the error box's full-stop rule, and the folders the save dialog keeps out of.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "DialogoGuardar.h"
#include "SistemaArchivos.h"
#include "test_ventana_apoyo.h"

namespace {

// Registered while the program's static objects are built, before the tests run, so that
// EntornoQt::SetUp makes the QApplication that widgets need before the first of them is created.
// GoogleTest takes ownership of the environment and deletes it; this pointer must not be deleted
// here.
const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

// The captions are sorted so that a comparison depends on which buttons exist and not on the order
// in which the dialog created them. Write expected lists in sorted order too.
QStringList textosDeBotones(QWidget* dialogo) {
    QStringList textos;
    for (QPushButton* b : dialogo->findChildren<QPushButton*>()) textos << b->text();
    textos.sort();
    return textos;
}

// The caption must match exactly, mnemonic mark included: a button made as "&Sí" is found by "&Sí"
// and not by "Sí". With no match the result is null, and the tests use it without checking, so ask
// for captions that the dialog under test is known to have.
QPushButton* botonDe(QWidget* dialogo, const QString& texto) {
    for (QPushButton* b : dialogo->findChildren<QPushButton*>())
        if (b->text() == texto) return b;
    return nullptr;
}

class DialogosReales : public VentanaTest {
protected:
    void SetUp() override {
        // Goes first because the base creates the folder that the settings path below points to.
        VentanaTest::SetUp();
        // crearVentana() sets this flag back to true, so a test that uses the whole window has to
        // switch its boxes on again afterwards.
        entorno.dialogosSinVentanas = false;  // a Dialogos made by a test opens its boxes
        // Qt's file dialog keeps its settings (the last folder among them) in the test's folder,
        // not in the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, carpeta());
    }
    void TearDown() override {
        // The settings path belongs to the process, not to the fixture. Left as it was, later
        // tests would keep Qt's settings in a temporary folder that is deleted together with this
        // test's fixture.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        VentanaTest::TearDown();
    }
};

}  // namespace

// The stop is added when the last character's code is greater than that of ".", 0x2E. So "/"
// (0x2F), "2" (0x32) and "»" (0xBB) get one, while ")" (0x29), "-" (0x2D), a space (0x20) and "."
// itself do not. An empty text has no last character and stays empty.
TEST(ReglaDelPuntoFinal, SoloTrasUnCaracterPosteriorAlPunto) {
    const struct {
        const char* mensaje;
        const char* esperado;
    } casos[] = {
        {"Disco lleno", "Disco lleno."},
        {"No se puede escribir el archivo «/a/velora.INI»", "No se puede escribir el archivo «/a/velora.INI»."},
        {"Ya tiene punto.", "Ya tiene punto."},
        {"Entre paréntesis (x)", "Entre paréntesis (x)"},  // ")" comes before "."
        {"Guion -", "Guion -"},
        {"Espacio ", "Espacio "},
        {"Ruta /", "Ruta /."},                             // "/" comes after "."
        {"Código 32", "Código 32."},
        {"Eñe ñ", "Eñe ñ."},
        {"", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        // The literals hold accented letters and guillemets in UTF-8, so they are decoded as such;
        // toStdString() encodes the result back to UTF-8 for the comparison.
        EXPECT_EQ(Dialogos::conPuntoFinal(QString::fromUtf8(c.mensaje)).toStdString(), c.esperado);
    }
}

// The message call blocks in its own event loop until the box closes, so alAbrirse has to be set
// up before it. Its timer fires inside that loop, checks the box and closes it. The other tests
// that open a real box keep the same order.
TEST_F(DialogosReales, CajaDeMensajeSeCierraConAceptarIntroEscYLaCruz) {
    Dialogos dialogos;
    const std::function<void(QWidget*)> cierres[] = {
        [](QWidget* d) { botonDe(d, QStringLiteral("Aceptar"))->click(); },
        [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); },
        [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](QWidget* d) { d->close(); },
    };
    int cierre = 0;
    for (const auto& cerrar : cierres) {
        // The number shown on a failure is the position in cierres: 0 is the button, 1 Enter, 2
        // Esc and 3 the close box.
        SCOPED_TRACE(cierre++);
        // The checks live in a callback, which would not run if no box opened. This flag, tested
        // after the call returns, proves that they did.
        bool visto = false;
        alAbrirse([&](QWidget* d) {
            visto = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Velora"));
            EXPECT_EQ(qobject_cast<QMessageBox*>(d), nullptr) << "no icon: a plain dialog of our own";
            EXPECT_EQ(textosDeBotones(d), QStringList{QStringLiteral("Aceptar")});
            EXPECT_TRUE(botonDe(d, QStringLiteral("Aceptar"))->isDefault());
            auto* texto = d->findChild<QLabel*>(QStringLiteral("texto"));
            EXPECT_EQ(texto->text(), QStringLiteral("Debe seleccionar un programa."));
            cerrar(d);
        });
        dialogos.mensaje(nullptr, QStringLiteral("Debe seleccionar un programa."));
        EXPECT_TRUE(visto);
    }
}

// The question box answers with the button pressed, in the order given; Enter presses the
// default one, Alt with a caption's letter its button, Esc and the close box answer -1.
TEST_F(DialogosReales, CajaDePreguntaDevuelveElBotonPulsado) {
    // The answer is the button's position in the list passed to pregunta: 0 for "&Sí", 1 for
    // "&No", and -1 when the box is dismissed without a choice. A caller must therefore treat -1
    // as a separate outcome and not as the last button.
    Dialogos dialogos;
    const struct {
        const char* que;
        std::function<void(QWidget*)> accion;
        int esperado;
    } casos[] = {
        {"Sí", [](QWidget* d) { botonDe(d, QStringLiteral("&Sí"))->click(); }, 0},
        {"No", [](QWidget* d) { botonDe(d, QStringLiteral("&No"))->click(); }, 1},
        {"Alt+S", [](QWidget* d) { QTest::keyClick(d, Qt::Key_S, Qt::AltModifier); }, 0},
        {"Intro: el predeterminado", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
        {"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, -1},
        {"la cruz", [](QWidget* d) { d->close(); }, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        alAbrirse([&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Velora"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("texto"))->text(), QStringLiteral("¿Pararlo?"));
            // The buttons' object names carry the same position that is returned, "boton0" for the
            // first caption and "boton1" for the second.
            EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("boton0"))->text(), QStringLiteral("&Sí"));
            EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("boton1"))->isDefault());
            c.accion(d);
        });
        // The last argument is the position of the default button. Here it is 1, "&No", which is
        // why Enter is expected to return 1 although "&Sí" comes first.
        EXPECT_EQ(dialogos.pregunta(nullptr, QStringLiteral("¿Pararlo?"), {QStringLiteral("&Sí"), QStringLiteral("&No")}, 1),
                  c.esperado);
    }
}

TEST_F(DialogosReales, CajaDeMensajeCentradaYPartidaALaMitadDeLaPantalla) {
    Dialogos dialogos;
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    // Sixty words of seven letters, 479 characters once the trailing space is trimmed: far too
    // long for one line at half the screen's width.
    const QString largo = QStringLiteral("palabra ").repeated(60).trimmed();
    alAbrirse([&](QWidget* d) {
        auto* texto = d->findChild<QLabel*>(QStringLiteral("texto"));
        EXPECT_LE(texto->width(), pantalla.width() / 2);
        // Wrapping breaks between words, so the label may fall short of the half width by about a
        // word; 60 pixels allow for that. On a screen 800 pixels wide the label must measure more
        // than 340 and at most 400.
        EXPECT_GT(texto->width(), pantalla.width() / 2 - 60) << "a long text uses the half width";
        // More than two line heights means that the text takes at least three lines.
        EXPECT_GT(texto->height(), 2 * texto->fontMetrics().height()) << "and wraps";
        // Within the frame's width, which the platform tells only once the dialog is shown.
        EXPECT_LE(std::abs(d->frameGeometry().center().x() - pantalla.center().x()), 4);
        EXPECT_LE(std::abs(d->frameGeometry().center().y() - pantalla.center().y()), 4);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialogos.mensaje(nullptr, largo);
}

// An accepted box returns the field's text, even when it is empty; a dismissed one returns the
// default passed in, here "20", whatever was typed before. The caller thus cannot tell a cancel
// from accepting the default unchanged.
TEST_F(DialogosReales, CajaDeEntradaDevuelveLoEditadoOElPredeterminado) {
    Dialogos dialogos;
    const struct {
        const char* que;
        std::function<void(QWidget*, QLineEdit*)> accion;
        const char* devuelto;
    } casos[] = {
        {"teclear sustituye lo seleccionado y Aceptar",
         [](QWidget* d, QLineEdit* c) {
             // The field opens with its text selected, so typing replaces it: the result is "35"
             // and not "2035".
             QTest::keyClicks(c, QStringLiteral("35"));
             botonDe(d, QStringLiteral("Aceptar"))->click();
         },
         "35"},
        {"Intro acepta", [](QWidget*, QLineEdit* c) {
             QTest::keyClicks(c, QStringLiteral("7,5"));
             QTest::keyClick(c, Qt::Key_Return);
         },
         "7,5"},
        {"vacío aceptado", [](QWidget*, QLineEdit* c) {
             // One Delete empties the field because the whole "20" is selected. The next key is
             // the keypad's Enter, which Qt tells apart from the main Return key used in the case
             // before.
             QTest::keyClick(c, Qt::Key_Delete);
             QTest::keyClick(c, Qt::Key_Enter);
         },
         ""},
        {"Cancelar", [](QWidget* d, QLineEdit* c) {
             QTest::keyClicks(c, QStringLiteral("99"));
             botonDe(d, QStringLiteral("Cancelar"))->click();
         },
         "20"},
        {"Esc", [](QWidget*, QLineEdit* c) {
             QTest::keyClicks(c, QStringLiteral("99"));
             QTest::keyClick(c, Qt::Key_Escape);
         },
         "20"},
        {"la cruz", [](QWidget* d, QLineEdit* c) {
             QTest::keyClicks(c, QStringLiteral("99"));
             d->close();
         },
         "20"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        alAbrirse([&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Precio hora..."));
            // This is the first label found, whatever its name, so the prompt must stay the first
            // label of the input box.
            EXPECT_NE(d->findChild<QLabel*>(), nullptr);
            EXPECT_EQ(d->findChild<QLabel*>()->text(), QStringLiteral("Introduce el precio hora para el programa:"));
            EXPECT_EQ(textosDeBotones(d), QStringList({QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
            EXPECT_TRUE(botonDe(d, QStringLiteral("Aceptar"))->isDefault());
            auto* campo = d->findChild<QLineEdit*>(QStringLiteral("campo"));
            // An ASSERT inside the callback leaves the callback and not the test. The dialog would
            // then stay open until alAbrirse closes it after three seconds, with a second failure,
            // and lets the blocked call return.
            ASSERT_NE(campo, nullptr);
            EXPECT_EQ(campo->maxLength(), 255);
            EXPECT_EQ(campo->text(), QStringLiteral("20"));
            EXPECT_EQ(campo->selectedText(), QStringLiteral("20"));
            caso.accion(d, campo);
        });
        const QString devuelto = dialogos.entrada(nullptr, QStringLiteral("Precio hora..."),
                                                  QStringLiteral("Introduce el precio hora para el programa:"),
                                                  QStringLiteral("20"));
        EXPECT_EQ(devuelto.toStdString(), caso.devuelto);
    }
}

TEST_F(DialogosReales, CajaDeEntradaAdmite255Caracteres) {
    Dialogos dialogos;
    alAbrirse([](QWidget* d) {
        auto* campo = d->findChild<QLineEdit*>(QStringLiteral("campo"));
        // The field starts empty and gets 300 keystrokes; the last 45 go beyond its maximum length
        // of 255 and are dropped, without stopping Return from accepting the rest.
        QTest::keyClicks(campo, QString(300, u'9'));
        QTest::keyClick(campo, Qt::Key_Return);
    });
    EXPECT_EQ(dialogos.entrada(nullptr, QStringLiteral("t"), QStringLiteral("p"), QString()).size(), 255);
}

TEST_F(DialogosReales, CajaDeErrorConIconoDeParada) {
    Dialogos dialogos;
    alAbrirse([](QWidget* d) {
        // Unlike the message box, which must not be a QMessageBox, the error box is one, and that
        // gives it the stop icon.
        auto* caja = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(caja, nullptr);
        EXPECT_EQ(caja->icon(), QMessageBox::Critical);
        EXPECT_EQ(caja->windowTitle(), QStringLiteral("Velora"));
        EXPECT_EQ(caja->text(), QStringLiteral("Disco lleno."));
        EXPECT_EQ(caja->standardButtons(), QMessageBox::Ok);
        QTest::keyClick(caja, Qt::Key_Return);
    });
    // Passed without a full stop: the box and the record in mostrados() both hold the text after
    // conPuntoFinal has completed it.
    dialogos.error(nullptr, QStringLiteral("Disco lleno"));
    // Stops the test before the index below could read past the end of an empty list.
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_EQ(dialogos.mostrados()[0].texto, QStringLiteral("Disco lleno."));
}

// The window's own handlers through the real boxes: a message, and the input box of an add,
// which is answered before anything is written.
TEST_F(DialogosReales, LaVentanaHablaPorLasCajasReales) {
    TformMenuPrincipal& v = crearVentana();
    // crearVentana() builds the window with its boxes turned off, so they are turned on here in
    // the window's own Dialogos; the fixture's flag set in SetUp no longer counts.
    v.dialogos().sinVentanas(false);
    v.show();

    bool visto = false;
    alAbrirse([&](QWidget* d) {
        visto = true;
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("texto"))->text(),
                  QStringLiteral("Debe seleccionar un programa."));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // click() runs the handler at once and returns after the box has been closed, so the flag can
    // be checked on the next line. Nothing has been chosen yet, hence the message.
    boton(v, "BEliminar")->click();
    EXPECT_TRUE(visto);

    // Typed into the combo's edit field, this is the name under which the new program is recorded,
    // the "[Web]" section below.
    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    alAbrirse([this](QWidget* d) {
        EXPECT_EQ(d->findChild<QLabel*>()->text(), QStringLiteral("Introduce el precio hora para el nuevo programa:"));
        EXPECT_EQ(leerIni(), "<sin fichero>") << "the record is written once the price is answered";
        auto* campo = d->findChild<QLineEdit*>(QStringLiteral("campo"));
        QTest::keyClicks(campo, QStringLiteral("45"));
        QTest::keyClick(campo, Qt::Key_Return);
    });
    boton(v, "BNuevo")->click();
    // The start date comes from the fixture's fixed clock, 15 March 2023, written in the default
    // regional format as 3/15/23. The price is the one typed in the box, and a new program starts
    // inactive.
    EXPECT_EQ(leerIni(), "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=45\n");
    // Boxes that really open are recorded too: the message and the price question make two.
    EXPECT_EQ(v.dialogos().mostrados().size(), 2u);
}

TEST_F(DialogosReales, DialogoDeGuardarConSusAjustesYLaRutaElegidaParaLaVezSiguiente) {
    DialogoGuardar ajustes;
    ajustes.titulo = QStringLiteral("Guardar informe...");
    ajustes.nombreArchivo = QStringLiteral("informe");
    ajustes.extensionPorDefecto = QStringLiteral("txt");
    // The filter is given as description and pattern pairs separated by bars. The first pair
    // becomes Qt's "Ficheros de texto (*.txt)", which is the one selected when the dialog opens.
    ajustes.filtro = QStringLiteral("Ficheros de texto|*.txt|Todos los ficheros|*.*");
    Dialogos dialogos;

    alAbrirse([](QWidget* d) {
        auto* selector = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->windowTitle(), QStringLiteral("Guardar informe..."));
        EXPECT_EQ(selector->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(selector->defaultSuffix(), QStringLiteral("txt"));
        EXPECT_EQ(selector->selectedNameFilter(), QStringLiteral("Ficheros de texto (*.txt)"));
        // The option is a negative one: false means that Qt still asks before replacing an
        // existing file.
        EXPECT_FALSE(selector->testOption(QFileDialog::DontConfirmOverwrite));
        selector->reject();
    });
    EXPECT_EQ(dialogos.guardar(nullptr, ajustes), std::nullopt);
    EXPECT_EQ(ajustes.nombreArchivo, QStringLiteral("informe")) << "a cancel keeps the settings";

    const QString ruta = carpeta() + QStringLiteral("/salida.txt");
    // A queued answer is returned in place of opening the dialog, so no alAbrirse is needed for
    // the next call.
    dialogos.encolarRespuesta(ruta);
    EXPECT_EQ(dialogos.guardar(nullptr, ajustes), ruta);
    // guardar changes the settings it receives: the chosen path replaces the bare name, so the
    // following dialog starts from that path.
    EXPECT_EQ(ajustes.nombreArchivo, ruta);
    // The cancelled call counts as shown as well, so the queued one is at position 1.
    ASSERT_EQ(dialogos.mostrados().size(), 2u);
    EXPECT_EQ(dialogos.mostrados()[1].clase, Dialogos::Clase::Guardar);
}

// The kernel's file systems are told by their type, not by the path: a link to /proc is one,
// a path below a folder that does not exist is asked of the nearest one that does.
TEST_F(VentanaTest, SistemasDeArchivosDelNucleo) {
    // The link lies in the test's ordinary folder, so a check of how the path begins would take it
    // for a normal file system.
    const QString enlace = carpeta() + QStringLiteral("/proceso");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), enlace));
    const struct {
        QString ruta;
        bool delNucleo;
    } casos[] = {
        {QStringLiteral("/proc"), true},
        {QStringLiteral("/proc/self/fd"), true},
        {QStringLiteral("/proc/no/existe/informe.txt"), true},
        {enlace, true},
        {enlace + QStringLiteral("/informe.txt"), true},
        {QStringLiteral("/sys/kernel"), true},
        {QStringLiteral("/dev"), true},
        {QStringLiteral("/dev/null"), true},
        {carpeta(), false},
        {carpeta() + QStringLiteral("/no/existe/informe.txt"), false},
        {QDir::homePath(), false},
        {QStringLiteral("/"), false},
        {QString(), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        // For "/proc/no/existe/informe.txt" the nearest existing folder is /proc, so the answer is
        // true; for the same tail under the test's folder it is that folder, so false. The root is
        // false even though /proc hangs from it, and an empty path is false.
        EXPECT_EQ(enSistemaDeArchivosDelNucleo(c.ruta), c.delNucleo);
    }
}

// After a save into /proc failed, the next dialog opened there and froze the window while it
// listed the folder: the dialog opens in the folder of the last path chosen, but never on a
// kernel file system, nor in a folder that is gone; the home folder instead.
TEST_F(DialogosReales, ElDialogoDeGuardarNoAbreEnUnSistemaDeArchivosDelNucleo) {
    const QString enlace = carpeta() + QStringLiteral("/proceso");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), enlace));
    // Normalised in the same way as the dialog's directory, so that the two strings can be
    // compared.
    const QString casa = QDir(QDir::homePath()).absolutePath();
    const struct {
        const char* que;
        QString ultima;
        QString carpetaEsperada;
    } casos[] = {
        {"una carpeta corriente", carpeta() + QStringLiteral("/informe.txt"), QDir(carpeta()).absolutePath()},
        {"/proc", QStringLiteral("/proc/informe.txt"), casa},
        {"/proc por un enlace", enlace + QStringLiteral("/informe.txt"), casa},
        {"/sys", QStringLiteral("/sys/kernel/informe.txt"), casa},
        {"/dev", QStringLiteral("/dev/informe.txt"), casa},
        {"una carpeta que ya no existe", carpeta() + QStringLiteral("/borrada/informe.txt"), casa},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        DialogoGuardar ajustes;
        ajustes.filtro = QStringLiteral("Ficheros de texto|*.txt");
        // The settings keep the last path whole. The dialog splits it into a starting folder and a
        // file name, and when the folder is refused just that part is replaced: the name must
        // still be "informe.txt".
        ajustes.nombreArchivo = c.ultima;
        Dialogos dialogos;
        bool visto = false;
        alAbrirse([&](QWidget* d) {
            visto = true;
            auto* selector = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(selector, nullptr);
            EXPECT_EQ(selector->directory().absolutePath(), c.carpetaEsperada);
            // "fileNameEdit" is the object name inside Qt's own widget dialog. A native system
            // dialog would have no such child, so this check relies on Qt's being used.
            auto* nombre = selector->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nombre, nullptr);
            EXPECT_EQ(nombre->text(), QStringLiteral("informe.txt"));
            selector->reject();
        });
        EXPECT_EQ(dialogos.guardar(nullptr, ajustes), std::nullopt);
        EXPECT_TRUE(visto);
    }

    // A name without a folder opens where Qt's dialog was last: a folder kept in Qt's settings
    // by an earlier run, or one the user took this run's dialog to; neither may be /proc. There
    // the dialog lists the files without reading them (some block a read for ever).
    {
        // The inner block matters: the QSettings object writes its value out when destroyed,
        // before the dialog below reads it. SetUp has pointed the user scope at the test's folder,
        // so the user's own Qt settings are not touched.
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///proc"));
    }
    DialogoGuardar ajustes;
    ajustes.filtro = QStringLiteral("Ficheros de texto|*.txt");
    ajustes.nombreArchivo = QStringLiteral("informe");
    Dialogos dialogos;
    alAbrirse([&casa](QWidget* d) {
        auto* selector = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->directory().absolutePath(), casa);
        // The user goes to /proc, whose files the dialog lists without reading them.
        selector->setDirectory(QStringLiteral("/proc"));
        // Runs the event loop for 200 ms, which gives the dialog time to list /proc before it is
        // dismissed.
        QTest::qWait(200);
        selector->reject();
    });
    EXPECT_EQ(dialogos.guardar(nullptr, ajustes), std::nullopt);
    // Filled in by the callback and checked after the call. If the dialog did not open it would
    // stay empty and the comparison with the home folder would fail.
    QString abierta;
    alAbrirse([&abierta](QWidget* d) {
        auto* selector = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(selector, nullptr);
        abierta = selector->directory().absolutePath();
        selector->reject();
    });
    EXPECT_EQ(dialogos.guardar(nullptr, ajustes), std::nullopt);
    // The previous dialog was left in /proc and the settings still hold a bare name, so this one
    // shows that the folder visited last is refused as well.
    EXPECT_EQ(abierta, casa);
}
