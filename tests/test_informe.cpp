// The report through the real window: the four lines in the memo, the client heights, and
// saving the memo to a file, through the real save dialog once and through the file system's
// own failures.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "DialogoGuardar.h"
#include "test_medidor_apoyo.h"

namespace {

// Namespace-scope initialisation registers the environment before main runs, so GoogleTest sets it
// up ahead of the first test. GoogleTest takes ownership of the pointer, which must therefore not
// be deleted here.
const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

// A file that can't be opened gives a marker text rather than an empty array, so a comparison with
// QByteArray() passes only when the file exists and is empty.
QByteArray leerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return "<sin fichero>";
    return f.readAll();
}

// The assertions return from this helper alone: the test is marked as failed, but its caller
// carries on. The bytes reach the disk when f is destroyed on return.
void escribirArchivo(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The amount is 20 * 30 / 60 = 10. The memo separates lines with LF, while the saved file must
// hold the same text with CR LF, hence the two constants.
const QString kInforme20Por30 = QStringLiteral("Programa: Web\nPrecio Hora: 20\nMinutos: 30\nImporte: 10\n");
const QByteArray kBytes20Por30 = "Programa: Web\r\nPrecio Hora: 20\r\nMinutos: 30\r\nImporte: 10\r\n";

class Informe : public VentanaTest {
protected:
    // A window whose memo holds the report of "Web" at 20 an hour after 30 minutes.
    TformMenuPrincipal& ventanaConInforme() {
        // The settings must be on disk before the click that reads them. The check below is an
        // EXPECT because an ASSERT expands to a plain return, which a function returning a
        // reference can't compile.
        escribirIni("[Web]\nActivo=N\nPrecio Hora=20\nMinutos=30\n");
        TformMenuPrincipal& v = crearVentana();
        txtProgramas(v)->setEditText(QStringLiteral("Web"));
        boton(v, "BInforme")->click();
        EXPECT_EQ(txtInforme(v)->toPlainText(), kInforme20Por30);
        return v;
    }
};

}  // namespace

TEST_F(Informe, UnInformeQueNoCabeSeDesplazaHastaElImporte) {
    // A hundred letters without a space can't fit on one line of the narrow window, so the first
    // line of the report wraps and pushes the others down.
    const std::string nombre(100, 'x');
    escribirIni("[" + nombre + "]\nActivo=N\nPrecio Hora=20\nMinutos=30\n");
    TformMenuPrincipal& v = crearVentana();
    // isVisible() is true only if the ancestors are shown too, so without this the scroll bar
    // would count as hidden in both halves of the test.
    v.show();
    QPlainTextEdit* memo = txtInforme(v);
    // A short report needs no bar.
    memo->setPlainText(QStringLiteral("Programa: Web"));
    // Gives pending layout and show events their turn, so that the scroll bar's state is current
    // when it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(memo->verticalScrollBar()->isVisible());

    txtProgramas(v)->setEditText(QString::fromStdString(nombre));
    boton(v, "BInforme")->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(memo->verticalScrollBar()->isVisible()) << "the name wraps past the area's foot";
    // Scrolled to the end, the last line is in the area.
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    // The report ends in a line break, so the document's last block is empty. End lands there, and
    // one block back is the line with the amount.
    QTextCursor fin(memo->document());
    fin.movePosition(QTextCursor::End);
    fin.movePosition(QTextCursor::PreviousBlock);
    ASSERT_TRUE(fin.block().text().startsWith(QStringLiteral("Importe")));
    // cursorRect() is in viewport coordinates, so it can be compared directly with the viewport's
    // own rectangle, and the cursor's full height has to fit.
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect(fin)));
}

TEST_F(Informe, LasCuatroLineas) {
    // Totals under 60 minutes are expected as "Minutos", and from 60 on as "Horas" in units of 60:
    // 90 minutes give 1.5 hours and 20 * 1.5 = 30. Results carry up to fifteen significant digits,
    // so 80 minutes at 20 give 26.6666666666667. In the row at 257 an hour, 257 * 1924 / 60 =
    // 8241.1333..., which must end in 333.
    const struct {
        const char* que;
        std::string registro;  // the keys of [Web]
        const char* nombre;
        const char* decimal;
        const char* memo;
    } casos[] = {
        {"recién añadido", "Activo=N\nPrecio Hora=20\n", "Web", ".",
         "Programa: Web\nPrecio Hora: 20\nMinutos: 0\nImporte: 0\n"},
        {"30 minutos", "Activo=N\nPrecio Hora=20\nMinutos=30\n", "Web", ".",
         "Programa: Web\nPrecio Hora: 20\nMinutos: 30\nImporte: 10\n"},
        {"90 minutos con coma decimal", "Activo=N\nPrecio Hora=20\nMinutos=90\n", "Web", ",",
         "Programa: Web\nPrecio Hora: 20\nHoras: 1,5\nImporte: 30\n"},
        {"60 minutos ya son horas", "Activo=N\nPrecio Hora=12,5\nMinutos=60\n", "Web", ",",
         "Programa: Web\nPrecio Hora: 12,5\nHoras: 1\nImporte: 12,5\n"},
        {"80 minutos a 20: quince cifras", "Activo=N\nPrecio Hora=20\nMinutos=80\n", "Web", ".",
         "Programa: Web\nPrecio Hora: 20\nHoras: 1.33333333333333\nImporte: 26.6666666666667\n"},
        // Rounded to a double first, the amount would end in ...334.
        {"importe sin redondear a double", "Activo=N\nPrecio Hora=257\nMinutos=1924\n", "Web", ".",
         "Programa: Web\nPrecio Hora: 257\nHoras: 32.0666666666667\nImporte: 8241.13333333333\n"},
        {"total negativo", "Activo=N\nPrecio Hora=20\nMinutos=-30\n", "Web", ".",
         "Programa: Web\nPrecio Hora: 20\nMinutos: -30\nImporte: -10\n"},
        {"en marcha: sólo lo ya parado", "Activo=S\nPrecio Hora=20\nMinutos=30\nInicio temporizador=5\n", "Web", ".",
         "Programa: Web\nPrecio Hora: 20\nMinutos: 30\nImporte: 10\n"},
        {"el nombre tal como se escribió", "Activo=x\nPrecio Hora=20\nMinutos=30\n", "wEB", ".",
         "Programa: wEB\nPrecio Hora: 20\nMinutos: 30\nImporte: 10\n"},
        {"un total guardado con punto se lee con coma", "Activo=N\nPrecio Hora=20\nMinutos=1.5\n", "Web", ",",
         "Programa: Web\nPrecio Hora: 20\nMinutos: 1,5\nImporte: 0,5\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        // A new object for each row keeps one row's separator from leaking into the next. It is
        // installed before the window exists and before any number is read.
        ConfiguracionRegional regional;
        regional.separadorDecimal = caso.decimal;
        entorno.regional = regional;
        const std::string ini = "[Web]\n" + caso.registro;
        escribirIni(ini);
        TformMenuPrincipal& v = crearVentana();
        // Old text in the memo shows that the report replaces what was there instead of being
        // added after it.
        txtInforme(v)->setPlainText(QStringLiteral("un informe anterior"));
        txtProgramas(v)->setEditText(QString::fromUtf8(caso.nombre));
        boton(v, "BInforme")->click();
        EXPECT_EQ(txtInforme(v)->toPlainText().toStdString(), caso.memo);
        EXPECT_EQ(v.size(), QSize(263, TformMenuPrincipal::kAlturaInforme));
        EXPECT_TRUE(v.dialogos().mostrados().empty());
        // Compares the whole file byte for byte, so even a rewritten number format or an added key
        // would fail, also in the row whose timer is running.
        EXPECT_EQ(leerIni(), ini) << "the report writes nothing";
    }
}

// A stored value that is not a number is an error box, never a report of nothing worked; the
// memo stays empty and the window keeps its height.
TEST_F(Informe, UnValorIlegibleEsUnError) {
    // Both numbers are unreadable, yet exactly one box is expected, and it names the rate: the
    // first bad value ends the report.
    escribirIni("[Web]\nActivo=N\nPrecio Hora=veinte\nMinutos=1.234,5\n");
    TformMenuPrincipal& v = crearVentana();
    // Starting from a filled memo proves that the failed click empties it, since a new one could
    // be empty anyway.
    txtInforme(v)->setPlainText(QStringLiteral("un informe anterior"));
    txtProgramas(v)->setEditText(QStringLiteral("Web"));
    boton(v, "BInforme")->click();
    EXPECT_EQ(txtInforme(v)->toPlainText().toStdString(), "");
    EXPECT_EQ(v.size(), QSize(263, TformMenuPrincipal::kAlturaCompacta));
    ASSERT_EQ(v.dialogos().mostrados().size(), 1u);
    EXPECT_EQ(v.dialogos().mostrados()[0].clase, Dialogos::Clase::Error);
    EXPECT_EQ(v.dialogos().mostrados()[0].texto.toStdString(),
              "El programa «Web» guarda en «Precio Hora» el texto «veinte», que no es un número. No se ha "
              "cambiado nada: corrija ese valor en el archivo de configuración.");
}

TEST_F(Informe, SinNombreOSinProgramaElMemoQuedaVacio) {
    const struct {
        const char* que;
        const char* nombre;
        // Set before the click and expected again afterwards: a refusal neither opens the report
        // area nor closes one that is already open.
        int alturaAntes;
        std::string mensaje;
    } casos[] = {
        {"sin nombre", "", TformMenuPrincipal::kAlturaCompacta, "mensaje: Debe seleccionar un programa."},
        {"sin nombre con el informe a la vista", "", TformMenuPrincipal::kAlturaInforme,
         "mensaje: Debe seleccionar un programa."},
        {"nunca añadido", "Otro", TformMenuPrincipal::kAlturaInforme,
         "mensaje: El programa no existe o ha sido eliminado."},
        {"eliminado", "Borrado", TformMenuPrincipal::kAlturaSinInforme,
         "mensaje: El programa no existe o ha sido eliminado."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        // "Borrado" still has its rate and minutes, but its Activo is empty, which counts as
        // deleted. "Otro" has no section at all. Both must give the same message.
        escribirIni("[Borrado]\nActivo=\nPrecio Hora=20\nMinutos=30\n");
        TformMenuPrincipal& v = crearVentana();
        v.fijarAlturaCliente(caso.alturaAntes);
        txtInforme(v)->setPlainText(QStringLiteral("Programa: Web\n"));
        txtProgramas(v)->setEditText(QString::fromUtf8(caso.nombre));
        // click() doesn't move the focus by itself, so the focus is parked on another button to
        // show that the refusal leaves it where the user had it.
        boton(v, "BParar")->setFocus();
        boton(v, "BInforme")->click();
        EXPECT_TRUE(txtInforme(v)->toPlainText().isEmpty());
        EXPECT_EQ(v.height(), caso.alturaAntes);
        EXPECT_EQ(v.focusWidget(), boton(v, "BParar"));
        // Comparing the whole list also checks that there was only one box.
        EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{caso.mensaje});
    }
}

TEST_F(Informe, OcultarDejaElMemoYGuardarLoSigueEscribiendo) {
    TformMenuPrincipal& v = ventanaConInforme();
    boton(v, "BOcultar")->click();
    EXPECT_EQ(v.size(), QSize(263, TformMenuPrincipal::kAlturaSinInforme));
    // Hiding changes only the window's height. The memo keeps its text, and that text is what the
    // save below writes.
    EXPECT_EQ(txtInforme(v)->toPlainText(), kInforme20Por30);

    v.show();
    // Qt matches keyboard shortcuts only in the active window, so the key press below would do
    // nothing if sent too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    const QString ruta = carpeta() + QStringLiteral("/informe.txt");
    // The reply has to be queued before the key press, because the save dialog is answered from
    // the queue while the key is being handled.
    v.dialogos().encolarRespuesta(ruta);
    // The key goes to whichever widget holds the focus, so the shortcut must work from there while
    // the report is hidden.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(leerArchivo(ruta), kBytes20Por30);
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"guardar: Guardar informe..."});
    EXPECT_EQ(v.size(), QSize(263, TformMenuPrincipal::kAlturaSinInforme));
}

TEST_F(Informe, GuardarEscribeElTextoDelMemoTalCual) {
    TformMenuPrincipal& v = ventanaConInforme();
    const QString ruta = carpeta() + QStringLiteral("/informe.txt");

    // The report, over a longer file that was there.
    escribirArchivo(ruta, QByteArray(500, 'x'));
    v.dialogos().encolarRespuesta(ruta);
    boton(v, "BGuardar")->click();
    EXPECT_EQ(leerArchivo(ruta), kBytes20Por30);

    // What the user typed goes too, in UTF-8 without a byte-order mark; a line broken with
    // Shift+Enter ends in CR LF like any other, and a no-break space stays one.
    txtInforme(v)->setPlainText(QString::fromUtf8("Señal: 30\u00a0€\nsin fin"));
    // textCursor() returns a copy, so the moved cursor has to be set back on the memo. Otherwise
    // the keys would be typed at the start of the text.
    QTextCursor cursor = txtInforme(v)->textCursor();
    cursor.movePosition(QTextCursor::End);
    txtInforme(v)->setTextCursor(cursor);
    // Shift+Enter puts a line separator character (U+2028) inside the block instead of starting a
    // new one, so it takes a different route to CR LF than the other line breaks.
    QTest::keyClick(txtInforme(v), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(txtInforme(v), QStringLiteral("ok"));
    v.dialogos().encolarRespuesta(ruta);
    boton(v, "BGuardar")->click();
    // The literal is split after \xb1 because a hex escape takes in every hex digit that follows,
    // and the "a" of "al" is one.
    EXPECT_EQ(leerArchivo(ruta), QByteArray("Se\xc3\xb1" "al: 30\xc2\xa0\xe2\x82\xac\r\nsin fin\r\nok"));

    // An empty memo gives an empty file.
    txtInforme(v)->clear();
    v.dialogos().encolarRespuesta(ruta);
    boton(v, "BGuardar")->click();
    EXPECT_EQ(leerArchivo(ruta), QByteArray());

    // Through a symbolic link: the target gets the text and keeps its permissions.
    const QString destino = carpeta() + QStringLiteral("/destino.txt");
    escribirArchivo(destino, "antes");
    // A mode narrower than the usual default shows whether a save that creates a new file carries
    // the old permissions over.
    ASSERT_EQ(chmod(QFile::encodeName(destino).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(destino, carpeta() + QStringLiteral("/enlace.txt")));
    txtInforme(v)->setPlainText(QStringLiteral("nuevo"));
    v.dialogos().encolarRespuesta(carpeta() + QStringLiteral("/enlace.txt"));
    boton(v, "BGuardar")->click();
    EXPECT_EQ(leerArchivo(destino), QByteArray("nuevo"));
    // Renaming a finished file over the link itself would turn the link into a regular file and
    // leave the target with its old text.
    EXPECT_TRUE(QFileInfo(carpeta() + QStringLiteral("/enlace.txt")).isSymLink());
    struct stat estado {};
    ASSERT_EQ(stat(QFile::encodeName(destino).constData(), &estado), 0);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(estado.st_mode & 07777, 0640u);

    // A cancel in the dialog writes nothing and says nothing.
    v.dialogos().olvidarMostrados();
    v.dialogos().encolarCancelar();
    boton(v, "BGuardar")->click();
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{"guardar: Guardar informe..."});
    EXPECT_EQ(QDir(carpeta()).entryList(QDir::Files | QDir::System).join(u' '),
              QStringLiteral("destino.txt enlace.txt informe.txt velora.INI"));
}

TEST_F(Informe, UnArchivoQueNoSePuedeCrear) {
    TformMenuPrincipal& v = ventanaConInforme();
    boton(v, "BOcultar")->click();
    // A path through a regular file, and a path that names a folder: no file can be made
    // there, whoever asks.
    const QString archivo = carpeta() + QStringLiteral("/archivo");
    escribirArchivo(archivo, "dato");
    for (const QString& ruta : {archivo + QStringLiteral("/informe.txt"), carpeta()}) {
        SCOPED_TRACE(ruta.toStdString());
        v.dialogos().olvidarMostrados();
        v.dialogos().encolarRespuesta(ruta);
        boton(v, "BGuardar")->click();
        EXPECT_EQ(mostrados(v.dialogos()),
                  std::vector<std::string>({"guardar: Guardar informe...",
                                            "error: " + Dialogos::conPuntoFinal(QStringLiteral("Cannot create file ") + ruta)
                                                            .toStdString()}));
        EXPECT_EQ(txtInforme(v)->toPlainText(), kInforme20Por30);
        EXPECT_EQ(v.height(), TformMenuPrincipal::kAlturaSinInforme);
    }
    EXPECT_EQ(leerArchivo(archivo), QByteArray("dato"));
    // The window must be usable again after the error boxes.
    EXPECT_TRUE(v.isEnabled());
}

TEST_F(Informe, UnaEscrituraQueFallaDejaElArchivoAnterior) {
    TformMenuPrincipal& v = ventanaConInforme();
    const QString ruta = carpeta() + QStringLiteral("/informe.txt");
    const QByteArray anterior = "Programa: Anterior\r\n";
    escribirArchivo(ruta, anterior);

    // No file of this process may grow past 8 bytes during the click: the kernel refuses the
    // rest of the write, as a full disk would.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limite), 0);
    // Only the soft limit is lowered. The hard limit stays, because a process without privileges
    // couldn't raise it again afterwards.
    rlimit corto = limite;
    corto.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &corto), 0);
    // Nothing between setting the limit and restoring it may be an ASSERT: an early return would
    // leave the rest of the test run unable to write files over 8 bytes.
    v.dialogos().encolarRespuesta(ruta);
    boton(v, "BGuardar")->click();
    // The limit goes back before the signal handler, so no write can meet the low limit with the
    // deadly default action in force.
    setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, senal);

    EXPECT_EQ(mostrados(v.dialogos()),
              std::vector<std::string>({"guardar: Guardar informe...", "error: Stream write error."}));
    EXPECT_EQ(leerArchivo(ruta), anterior) << "the old file stays whole";
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(carpeta()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(u' '),
              QStringLiteral("informe.txt velora.INI"))
        << "no half-written file is left beside it";
    EXPECT_EQ(txtInforme(v)->toPlainText(), kInforme20Por30);

    // The same click goes through once the disk has room.
    v.dialogos().encolarRespuesta(ruta);
    boton(v, "BGuardar")->click();
    EXPECT_EQ(leerArchivo(ruta), kBytes20Por30);
}

// The real save dialog: its settings, a typed name that gets the suffix, and asking before
// replacing that file the next time, when the dialog offers the path chosen before.
TEST_F(Informe, ElDialogoDeGuardarReal) {
    TformMenuPrincipal& v = ventanaConInforme();
    // Lets real windows open. The other tests answer from the queue instead, so no reply is queued
    // here.
    v.dialogos().sinVentanas(false);
    v.show();

    const QString ruta = carpeta() + QStringLiteral("/semana");
    // A failed ASSERT in the lambda leaves only the lambda, and the lambda might never run. This
    // flag proves that the dialog did open.
    bool visto = false;
    // Has to be set up before the click, which doesn't return until the dialog has been closed
    // from inside this callback.
    alAbrirse([&](QWidget* d) {
        visto = true;
        auto* selector = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->windowTitle(), QStringLiteral("Guardar informe..."));
        EXPECT_TRUE(selector->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(selector->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(selector->isSizeGripEnabled());
        EXPECT_EQ(selector->selectedNameFilter(), QStringLiteral("Ficheros de texto (*.txt)"));
        // This is the object name Qt gives the name field in its own file dialog. A native dialog
        // has no such child, so the option checked above matters here too.
        auto* nombre = selector->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nombre, nullptr);
        EXPECT_EQ(nombre->text(), QStringLiteral("informe"));
        // Typed without a suffix: "semana" must be saved as "semana.txt".
        nombre->setText(ruta);
        QTest::keyClick(nombre, Qt::Key_Return);
    });
    boton(v, "BGuardar")->click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(leerArchivo(ruta + QStringLiteral(".txt")), kBytes20Por30);
    // The remembered path includes the suffix. The second dialog takes both its folder and its
    // offered name from it.
    EXPECT_EQ(dlgGuardar(v)->nombreArchivo, ruta + QStringLiteral(".txt"));

    // Next time: the same name is offered; it exists, so the dialog asks, and "Yes" replaces it.
    txtInforme(v)->setPlainText(QStringLiteral("segundo"));
    bool preguntado = false;
    alAbrirse([&](QWidget* d) {
        auto* nombre = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nombre, nullptr);
        EXPECT_EQ(nombre->text(), QStringLiteral("semana.txt"));
        EXPECT_EQ(qobject_cast<QFileDialog*>(d)->directory().absolutePath(), QDir(carpeta()).absolutePath());
        // The question opens over the file dialog, inside the key press below.
        auto* sondeo = new QTimer;
        QObject::connect(sondeo, &QTimer::timeout, [sondeo, d, &preguntado] {
            auto* pregunta = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Until the question appears, the active modal widget is the file dialog, the cast
            // gives null, and the timer tries again 10 ms later.
            if (!pregunta || pregunta == d) return;
            sondeo->stop();
            // The timer can't be deleted directly inside its own signal, so its deletion is left
            // to the event loop.
            sondeo->deleteLater();
            preguntado = true;
            pregunta->button(QMessageBox::Yes)->click();
        });
        sondeo->start(10);
        QTest::keyClick(nombre, Qt::Key_Return);
    });
    boton(v, "BGuardar")->click();
    EXPECT_TRUE(preguntado);
    EXPECT_EQ(leerArchivo(ruta + QStringLiteral(".txt")), QByteArray("segundo"));
    // The overwrite question belongs to Qt's file dialog and isn't recorded, so the two saves
    // leave just two entries.
    EXPECT_EQ(mostrados(v.dialogos()),
              std::vector<std::string>({"guardar: Guardar informe...", "guardar: Guardar informe..."}));
}
