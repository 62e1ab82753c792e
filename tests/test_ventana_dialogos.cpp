// The real message box, input box and error box, opened and answered as a user would, and the
// error box's full-stop rule.

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "DialogoGuardar.h"
#include "test_ventana_apoyo.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

QStringList textosDeBotones(QWidget* dialogo) {
    QStringList textos;
    for (QPushButton* b : dialogo->findChildren<QPushButton*>()) textos << b->text();
    textos.sort();
    return textos;
}

QPushButton* botonDe(QWidget* dialogo, const QString& texto) {
    for (QPushButton* b : dialogo->findChildren<QPushButton*>())
        if (b->text() == texto) return b;
    return nullptr;
}

class DialogosReales : public VentanaTest {
protected:
    void SetUp() override {
        VentanaTest::SetUp();
        entorno.dialogosSinVentanas = false;  // a Dialogos made by a test opens its boxes
    }
};

}  // namespace

TEST(ReglaDelPuntoFinal, SoloTrasUnCaracterPosteriorAlPunto) {
    const struct {
        const char* mensaje;
        const char* esperado;
    } casos[] = {
        {"Disco lleno", "Disco lleno."},
        {"Unable to write to /a/velora.INI", "Unable to write to /a/velora.INI."},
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
        EXPECT_EQ(Dialogos::conPuntoFinal(QString::fromUtf8(c.mensaje)).toStdString(), c.esperado);
    }
}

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
        SCOPED_TRACE(cierre++);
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

TEST_F(DialogosReales, CajaDeMensajeCentradaYPartidaALaMitadDeLaPantalla) {
    Dialogos dialogos;
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    const QString largo = QStringLiteral("palabra ").repeated(60).trimmed();
    alAbrirse([&](QWidget* d) {
        auto* texto = d->findChild<QLabel*>(QStringLiteral("texto"));
        EXPECT_LE(texto->width(), pantalla.width() / 2);
        EXPECT_GT(texto->width(), pantalla.width() / 2 - 60) << "a long text uses the half width";
        EXPECT_GT(texto->height(), 2 * texto->fontMetrics().height()) << "and wraps";
        // Within the frame's width, which the platform tells only once the dialog is shown.
        EXPECT_LE(std::abs(d->frameGeometry().center().x() - pantalla.center().x()), 4);
        EXPECT_LE(std::abs(d->frameGeometry().center().y() - pantalla.center().y()), 4);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialogos.mensaje(nullptr, largo);
}

TEST_F(DialogosReales, CajaDeEntradaDevuelveLoEditadoOElPredeterminado) {
    Dialogos dialogos;
    const struct {
        const char* que;
        std::function<void(QWidget*, QLineEdit*)> accion;
        const char* devuelto;
    } casos[] = {
        {"teclear sustituye lo seleccionado y Aceptar",
         [](QWidget* d, QLineEdit* c) {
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
            EXPECT_NE(d->findChild<QLabel*>(), nullptr);
            EXPECT_EQ(d->findChild<QLabel*>()->text(), QStringLiteral("Introduce el precio hora para el programa:"));
            EXPECT_EQ(textosDeBotones(d), QStringList({QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
            EXPECT_TRUE(botonDe(d, QStringLiteral("Aceptar"))->isDefault());
            auto* campo = d->findChild<QLineEdit*>(QStringLiteral("campo"));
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
        QTest::keyClicks(campo, QString(300, u'9'));
        QTest::keyClick(campo, Qt::Key_Return);
    });
    EXPECT_EQ(dialogos.entrada(nullptr, QStringLiteral("t"), QStringLiteral("p"), QString()).size(), 255);
}

TEST_F(DialogosReales, CajaDeErrorConIconoDeParada) {
    Dialogos dialogos;
    alAbrirse([](QWidget* d) {
        auto* caja = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(caja, nullptr);
        EXPECT_EQ(caja->icon(), QMessageBox::Critical);
        EXPECT_EQ(caja->windowTitle(), QStringLiteral("Velora"));
        EXPECT_EQ(caja->text(), QStringLiteral("Disco lleno."));
        EXPECT_EQ(caja->standardButtons(), QMessageBox::Ok);
        QTest::keyClick(caja, Qt::Key_Return);
    });
    dialogos.error(nullptr, QStringLiteral("Disco lleno"));
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_EQ(dialogos.mostrados()[0].texto, QStringLiteral("Disco lleno."));
}

// The window's own handlers through the real boxes: a message, and the input box of an add,
// which is answered before anything is written.
TEST_F(DialogosReales, LaVentanaHablaPorLasCajasReales) {
    TformMenuPrincipal& v = crearVentana();
    v.dialogos().sinVentanas(false);
    v.show();

    bool visto = false;
    alAbrirse([&](QWidget* d) {
        visto = true;
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("texto"))->text(),
                  QStringLiteral("Debe seleccionar un programa."));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    boton(v, "BEliminar")->click();
    EXPECT_TRUE(visto);

    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    alAbrirse([this](QWidget* d) {
        EXPECT_EQ(d->findChild<QLabel*>()->text(), QStringLiteral("Introduce el precio hora para el nuevo programa:"));
        EXPECT_EQ(leerIni(), "<sin fichero>") << "the record is written once the price is answered";
        auto* campo = d->findChild<QLineEdit*>(QStringLiteral("campo"));
        QTest::keyClicks(campo, QStringLiteral("45"));
        QTest::keyClick(campo, Qt::Key_Return);
    });
    boton(v, "BNuevo")->click();
    EXPECT_EQ(leerIni(), "[Web]\nActivo=N\nFecha inicio=3/15/23\nPrecio Hora=45\n");
    EXPECT_EQ(v.dialogos().mostrados().size(), 2u);
}

TEST_F(DialogosReales, DialogoDeGuardarConSusAjustesYLaRutaElegidaParaLaVezSiguiente) {
    DialogoGuardar ajustes;
    ajustes.titulo = QStringLiteral("Guardar informe...");
    ajustes.nombreArchivo = QStringLiteral("informe");
    ajustes.extensionPorDefecto = QStringLiteral("txt");
    ajustes.filtro = QStringLiteral("Ficheros de texto|*.txt|Todos los ficheros|*.*");
    Dialogos dialogos;

    alAbrirse([](QWidget* d) {
        auto* selector = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->windowTitle(), QStringLiteral("Guardar informe..."));
        EXPECT_EQ(selector->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(selector->defaultSuffix(), QStringLiteral("txt"));
        EXPECT_EQ(selector->selectedNameFilter(), QStringLiteral("Ficheros de texto (*.txt)"));
        EXPECT_FALSE(selector->testOption(QFileDialog::DontConfirmOverwrite));
        selector->reject();
    });
    EXPECT_EQ(dialogos.guardar(nullptr, ajustes), std::nullopt);
    EXPECT_EQ(ajustes.nombreArchivo, QStringLiteral("informe")) << "a cancel keeps the settings";

    const QString ruta = carpeta() + QStringLiteral("/salida.txt");
    dialogos.encolarRespuesta(ruta);
    EXPECT_EQ(dialogos.guardar(nullptr, ajustes), ruta);
    EXPECT_EQ(ajustes.nombreArchivo, ruta);
    ASSERT_EQ(dialogos.mostrados().size(), 2u);
    EXPECT_EQ(dialogos.mostrados()[1].clase, Dialogos::Clase::Guardar);
}
