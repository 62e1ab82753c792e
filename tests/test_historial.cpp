// The history dialog through its widgets: the period and program chosen, the table and the
// totals, a session added and one removed (each changing the total in the file), the export as
// CSV; and the window's stop of a long-running meter and its stop at a given time.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QStandardPaths>
#include <functional>
#include <map>
#include <QFile>
#include <QLabel>
#include <QTableView>

#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CampoFecha.h"
#include "DialogoHistorial.h"
#include "FormularioSesion.h"
#include "UnidadProcedimientos.h"
#include "test_medidor_apoyo.h"
#include "zona_horaria.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

// Four sessions around kAhora (Wednesday 15 March 2023, noon, UTC): this morning, yesterday,
// last month, and one of another program this morning. "Web" also holds 20 minutes from before
// the history.
const std::string kArchivo =
    "[Web]\nActivo=N\nMinutos=200\nPrecio Hora=20\n"
    "Sesion 1678870800000=2023-03-15T09:00:00.000+00:00 2023-03-15T10:30:00.000+00:00 90 20\n"
    "Sesion 1678806000000=2023-03-14T15:00:00.000+00:00 2023-03-14T15:30:00.000+00:00 30 40\n"
    "Sesion 1676887200000=2023-02-20T10:00:00.000+00:00 2023-02-20T11:00:00.000+00:00 60 20\n"
    "[Otro]\nActivo=N\nMinutos=15\nPrecio Hora=30\n"
    "Sesion 1678867200000=2023-03-15T08:00:00.000+00:00 2023-03-15T08:15:00.000+00:00 15 30\n";

// A cell's text, as the table shows it.
QString celda(const QTableView* t, int f, int c) { return t->model()->index(f, c).data().toString(); }
int filas(const QTableView* t) { return t->model()->rowCount(); }

void escribirArchivoDe(const std::string& ruta, const std::string& texto) { std::ofstream(ruta, std::ios::binary) << texto; }

std::vector<std::string> columna(const QTableView* t, int c) {
    std::vector<std::string> r;
    for (int f = 0; f < filas(t); ++f) r.push_back(celda(t, f, c).toStdString());
    return r;
}

// The row chosen, -1 for none.
int filaElegida(const QTableView* t) {
    const QModelIndexList elegidas = t->selectionModel()->selectedRows();
    return elegidas.isEmpty() ? -1 : elegidas.first().row();
}

class Historial : public MedidorTest {
protected:
    ZonaHoraria zona{"UTC0"};  // the zone of kAhora and of the fixture's sessions
};

}  // namespace

TEST_F(Historial, PeriodoProgramaTotalesAnadirQuitarYExportar) {
    escribirIni(kArchivo);
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    DialogoHistorial h(dialogos, "");
    auto* periodo = h.findChild<QComboBox*>(QStringLiteral("periodo"));
    auto* programa = h.findChild<QComboBox*>(QStringLiteral("programa"));
    auto* tabla = h.findChild<QTableView*>(QStringLiteral("tabla"));
    auto* totales = h.findChild<QLabel*>(QStringLiteral("totales"));
    ASSERT_TRUE(periodo && programa && tabla && totales);

    // This month, by date: the three sessions of March, each at its own price; a session counts
    // on the day it starts, as the dialog says.
    EXPECT_EQ(periodo->currentText(), QStringLiteral("Este mes"));
    ASSERT_TRUE(h.findChild<QLabel*>(QStringLiteral("diaDeSesion")));
    EXPECT_EQ(h.findChild<QLabel*>(QStringLiteral("diaDeSesion"))->text(),
              QStringLiteral("Cada sesión cuenta entera en el día en que empieza."));
    EXPECT_EQ(columna(tabla, 1), (std::vector<std::string>{"3/14/23", "3/15/23", "3/15/23"}));
    EXPECT_EQ(columna(tabla, 6), (std::vector<std::string>{"20.00", "7.50", "30.00"}));
    EXPECT_EQ(totales->text().toStdString(), "Web: 2:00 h, 50.00\nOtro: 0:15 h, 7.50\nTotal: 2:15 h, 57.50");
    // A screen reader reads the figures, not only "Totales".
    EXPECT_EQ(QAccessible::queryAccessibleInterface(totales)->text(QAccessible::Name).toStdString(),
              "Totales: Web: 2:00 h, 50.00; Otro: 0:15 h, 7.50; Total: 2:15 h, 57.50");

    periodo->setCurrentText(QStringLiteral("Hoy"));
    EXPECT_EQ(columna(tabla, 0), (std::vector<std::string>{"Otro", "Web"}));
    periodo->setCurrentText(QStringLiteral("Todo"));
    programa->setCurrentText(QStringLiteral("Web"));
    EXPECT_EQ(filas(tabla), 3);
    EXPECT_EQ(totales->text().toStdString(), "Web: 3:00 h, 70.00 (y 0:20 h sin desglose)\nTotal: 3:00 h, 70.00");

    // A session added by hand through the form: 45 minutes at the program's price, on the total
    // at once.
    dialogos.sinVentanas(false);
    alAbrirse([](QWidget* w) {
        auto* f = dynamic_cast<FormularioSesion*>(w);
        ASSERT_TRUE(f);
        escribirFecha(f, QDate(2023, 3, 13));
        escribirHora(f, "inicio", QTime(16, 0));
        escribirHora(f, "fin", QTime(16, 45));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("precio"))->text(), QStringLiteral("20"));
        f->findChild<QPushButton*>(QStringLiteral("aceptar"))->click();
    });
    h.findChild<QPushButton*>(QStringLiteral("BAnadirSesion"))->click();
    dialogos.sinVentanas(true);
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), "245");
    EXPECT_EQ(filas(tabla), 4);
    EXPECT_EQ(celda(tabla, 1, 1), QStringLiteral("3/13/23"));

    // The first row removed, after the question; "No" leaves it.
    tabla->selectRow(0);
    dialogos.encolarRespuesta(QStringLiteral("No"));
    h.quitarSesionClick();
    EXPECT_EQ(filas(tabla), 4);
    tabla->selectRow(0);
    dialogos.encolarRespuesta(QStringLiteral("Sí"));
    h.quitarSesionClick();
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), "185");
    EXPECT_EQ(columna(tabla, 1), (std::vector<std::string>{"3/13/23", "3/14/23", "3/15/23"}));

    // Exported as shown, as CSV.
    const QString csv = carpeta() + QStringLiteral("/sesiones.csv");
    dialogos.encolarRespuesta(csv);
    h.exportarClick();
    QFile archivo(csv);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll().toStdString(),
              "programa,inicio,fin,minutos,precio_hora,importe\r\n"
              "Web,2023-03-13T16:00:00+00:00,2023-03-13T16:45:00+00:00,45,20,15.00\r\n"
              "Web,2023-03-14T15:00:00+00:00,2023-03-14T15:30:00+00:00,30,40,20.00\r\n"
              "Web,2023-03-15T09:00:00+00:00,2023-03-15T10:30:00+00:00,90,20,30.00\r\n");
}

// Closed months' sessions in a year file: a period that does not reach its year does not read
// it (one that cannot be read then fails nothing); "Todo" reads it, and a file that cannot be
// read is named in the error box.
TEST_F(Historial, ElPeriodoLeeLosAniosQueAlcanza) {
    escribirIni(kArchivo);
    const std::string anual = (carpeta() + QStringLiteral("/velora-2022.INI")).toStdString();
    ASSERT_EQ(::mkfifo(anual.c_str(), 0600), 0);
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    DialogoHistorial h(dialogos, "");
    auto* periodo = h.findChild<QComboBox*>(QStringLiteral("periodo"));
    auto* tabla = h.findChild<QTableView*>(QStringLiteral("tabla"));
    ASSERT_TRUE(periodo && tabla);
    EXPECT_EQ(filas(tabla), 3);
    periodo->setCurrentText(QStringLiteral("Este año"));
    EXPECT_EQ(filas(tabla), 4);
    EXPECT_TRUE(dialogos.mostrados().empty());
    periodo->setCurrentText(QStringLiteral("Todo"));
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_TRUE(dialogos.mostrados()[0].texto.contains(QString::fromStdString(anual))) << dialogos.mostrados()[0].texto.toStdString();

    ASSERT_EQ(::unlink(anual.c_str()), 0);
    escribirArchivoDe(anual, "[Web]\nSesion 1654074000000=2022-06-01T09:00:00.000+00:00 2022-06-01T10:00:00.000+00:00 60 20\n");
    periodo->setCurrentText(QStringLiteral("Este mes"));
    periodo->setCurrentText(QStringLiteral("Todo"));
    EXPECT_EQ(filas(tabla), 5);
    EXPECT_EQ(celda(tabla, 0, 1), QStringLiteral("6/1/22"));
}

// A damaged session line shows marked, counts in no total (which say so), cannot be removed as a
// session and is not exported; the sound sessions around it bill as usual.
TEST_F(Historial, UnaLineaDanadaSeMarcaYNoSeSuma) {
    escribirIni("[Web]\nActivo=N\nMinutos=150\nPrecio Hora=20\n"
                "Sesion 1678870800000=2023-03-15T09:00:00.000+00:00 2023-03-15T10:30:00.000+00:00 90 20\n"
                "Sesion 1678806000000=2023-03-14T15:00:00.000+00:00 2023-03-14T15:30:00.000+00:00 -30 40\n");
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    DialogoHistorial h(dialogos, "");
    auto* tabla = h.findChild<QTableView*>(QStringLiteral("tabla"));
    auto* totales = h.findChild<QLabel*>(QStringLiteral("totales"));
    ASSERT_TRUE(tabla && totales);
    EXPECT_EQ(totales->text().toStdString(),
              "1 sesión dañada no se ha sumado (marcada en la tabla).\nWeb: 1:30 h, 30.00\nTotal: 1:30 h, 30.00");
    ASSERT_EQ(filas(tabla), 2);
    int danada = -1;
    for (int f = 0; f < filas(tabla); ++f)
        if (celda(tabla, f, 1) == QStringLiteral("Dañada")) danada = f;
    ASSERT_GE(danada, 0);
    EXPECT_NE(tabla->model()->index(danada, 0).data(Qt::ToolTipRole).toString().indexOf(QStringLiteral("-30 40")), -1);
    const std::string antes = leerCadenaIni("Web", "Minutos", "");
    tabla->selectRow(danada);
    dialogos.olvidarMostrados();
    h.quitarSesionClick();
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), antes);
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_TRUE(dialogos.mostrados()[0].texto.startsWith(QStringLiteral("Esa línea está dañada")));
    const QString csv = carpeta() + QStringLiteral("/sesiones.csv");
    dialogos.encolarRespuesta(csv);
    h.exportarClick();
    QFile archivo(csv);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll().toStdString(),
              "programa,inicio,fin,minutos,precio_hora,importe\r\n"
              "Web,2023-03-15T09:00:00+00:00,2023-03-15T10:30:00+00:00,90,20,30.00\r\n");
}

// A session whose minutes fall short of its span by a minute or more (a stop that left the
// machine's sleep out) shows by how much, beside its minutes and in their tip; the export's
// columns stay as they are. Under a minute is rounding, and shows nothing.
TEST_F(Historial, ElTiempoSinSumarSeVe) {
    escribirIni("[Web]\nActivo=N\nMinutos=230.5\nPrecio Hora=20\n"
                "Sesion 1678838400000=2023-03-15T00:00:00.000+00:00 2023-03-15T10:00:00.000+00:00 140 20\n"
                "Sesion 1678870800000=2023-03-15T11:00:00.000+00:00 2023-03-15T12:30:00.000+00:00 90 20\n"
                "Sesion 1678800000000=2023-03-14T13:20:00.000+00:00 2023-03-14T13:21:00.000+00:00 0.5 20\n");
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    DialogoHistorial h(dialogos, "Web");
    auto* tabla = h.findChild<QTableView*>(QStringLiteral("tabla"));
    ASSERT_TRUE(tabla);
    std::map<std::string, std::pair<std::string, std::string>> duraciones;  // by start: the cell and its tip
    for (int f = 0; f < filas(tabla); ++f)
        duraciones[celda(tabla, f, 2).toStdString()] = {celda(tabla, f, 4).toStdString(),
                                                        tabla->model()->index(f, 4).data(Qt::ToolTipRole).toString().toStdString()};
    EXPECT_EQ(duraciones, (std::map<std::string, std::pair<std::string, std::string>>{
                              {"12:00:00 am", {"2:20 (7 h 40 min sin sumar)",
                                               "De 10 h de intervalo se sumaron 2 h 20 min; 7 h 40 min no se sumaron (el "
                                               "tiempo que el equipo estuvo suspendido, si se paró sin sumarlo)."}},
                              {"11:00:00 am", {"1:30", ""}},
                              {"1:20:00 pm", {"0:01", ""}},
                          }));
}

// The dates show the period chosen; a date typed is taken whole or refused, never moved to
// another day; Enter writes nothing, Supr removes the chosen session after the question; a
// change of the file by someone else shows within 2 s, the chosen session kept.
TEST_F(Historial, FechasTeclasYArchivoVivo) {
    escribirIni(kArchivo);
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    DialogoHistorial h(dialogos, "");
    auto* periodo = h.findChild<QComboBox*>(QStringLiteral("periodo"));
    auto* tabla = h.findChild<QTableView*>(QStringLiteral("tabla"));
    auto* totales = h.findChild<QLabel*>(QStringLiteral("totales"));
    auto* desde = h.findChild<CampoFecha*>(QStringLiteral("desde"));
    auto* hasta = h.findChild<CampoFecha*>(QStringLiteral("hasta"));
    ASSERT_TRUE(periodo && tabla && totales && desde && hasta);
    h.show();
    QApplication::setActiveWindow(&h);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h));
    // Dates in the desktop's short form, as the fields show and take them.
    const auto corta = [](int y, int m, int d) { return QLocale::system().toString(QDate(y, m, d), QLocale::ShortFormat); };
    const auto fechas = [&] { return desde->texto()->text() + u'-' + hasta->texto()->text(); };
    const struct {
        int periodo;
        QString fechas;
    } casos[] = {{4, corta(2023, 3, 1) + u'-' + corta(2023, 3, 31)},
                 {5, corta(2023, 2, 1) + u'-' + corta(2023, 2, 28)},
                 {0, corta(2023, 3, 15) + u'-' + corta(2023, 3, 15)},
                 {7, corta(2023, 2, 20) + u'-' + corta(2023, 3, 15)}};
    for (const auto& c : casos) {
        periodo->setCurrentIndex(c.periodo);
        EXPECT_EQ(fechas(), c.fechas) << c.periodo;
    }
    // Desde–Hasta keeps the dates shown, then takes what is typed whole; the 30th of February
    // is refused and says so, and the date shown before stays.
    periodo->setCurrentIndex(8);
    const auto teclear = [&](CampoFecha* campo, const QString& texto) {
        campo->texto()->setFocus();
        campo->texto()->selectAll();
        QTest::keyClicks(campo->texto(), texto);
        QTest::keyClick(campo->texto(), Qt::Key_Return);
    };
    dialogos.olvidarMostrados();
    QString treinta = corta(2023, 2, 28);
    treinta.replace(QStringLiteral("28"), QStringLiteral("30"));
    teclear(desde, treinta);
    EXPECT_EQ(desde->fecha(), QDate(2023, 2, 20));
    EXPECT_EQ(desde->texto()->text(), corta(2023, 2, 20));
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_EQ(dialogos.mostrados()[0].texto, QStringLiteral("«%1» no es una fecha: se mantiene el %2.").arg(treinta, corta(2023, 2, 20)));
    teclear(desde, corta(2023, 3, 14));
    EXPECT_EQ(desde->fecha(), QDate(2023, 3, 14));
    EXPECT_EQ(filas(tabla), 3);
    teclear(hasta, corta(2023, 3, 14));
    EXPECT_EQ(hasta->fecha(), QDate(2023, 3, 14));
    EXPECT_EQ(filas(tabla), 1);
    periodo->setCurrentIndex(4);

    // Enter on the table writes nothing and asks nothing.
    const std::string antes = leerIni();
    dialogos.olvidarMostrados();
    tabla->setFocus();
    tabla->selectRow(0);
    QTest::keyClick(tabla, Qt::Key_Return);
    QTest::keyClick(tabla, Qt::Key_Enter);
    EXPECT_EQ(leerIni(), antes);
    EXPECT_TRUE(dialogos.mostrados().empty());
    // The arrows go row by row, a whole row chosen; Tab leaves the table at once and Shift+Tab
    // comes back to it (a Tab per row would keep a month of sessions between the user and the
    // buttons).
    ASSERT_GE(filas(tabla), 2);
    tabla->selectRow(0);
    QTest::keyClick(tabla, Qt::Key_Down);
    EXPECT_EQ(filaElegida(tabla), 1);
    EXPECT_EQ(tabla->selectionModel()->selectedIndexes().size(), tabla->model()->columnCount());
    QTest::keyClick(tabla, Qt::Key_Tab);
    QWidget* siguiente = QApplication::focusWidget();
    EXPECT_NE(siguiente, tabla);
    ASSERT_NE(siguiente, nullptr);
    QTest::keyClick(siguiente, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), tabla);
    EXPECT_EQ(filaElegida(tabla), 1);
    QTest::keyClick(tabla, Qt::Key_Backtab);
    EXPECT_NE(QApplication::focusWidget(), tabla);
    tabla->setFocus();
    tabla->selectRow(0);

    // Supr asks, naming the session; "No" keeps it, "Sí" removes it.
    dialogos.encolarRespuesta(QStringLiteral("No"));
    QTest::keyClick(tabla, Qt::Key_Delete);
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_TRUE(dialogos.mostrados()[0].texto.startsWith(QStringLiteral("¿Quitar la sesión de «Web» del 3/14/23")))
        << dialogos.mostrados()[0].texto.toStdString();
    EXPECT_EQ(leerIni(), antes);
    dialogos.encolarRespuesta(QStringLiteral("Sí"));
    QTest::keyClick(tabla, Qt::Key_Delete);
    EXPECT_EQ(filas(tabla), 2);

    // Another process adds a session: the table and the totals follow, the chosen row kept.
    tabla->selectRow(1);
    const QString elegida = celda(tabla, 1, 0) + celda(tabla, 1, 2);
    escribirIni(leerIni() +
                "[Nuevo]\nActivo=N\nMinutos=60\nPrecio Hora=10\n"
                "Sesion 1678860000000=2023-03-15T06:00:00.000+00:00 2023-03-15T07:00:00.000+00:00 60 10\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return filas(tabla) == 3; }, 2000));
    EXPECT_NE(totales->text().indexOf(QStringLiteral("Nuevo: 1:00 h, 10.00")), -1) << totales->text().toStdString();
    const int fila = filaElegida(tabla);
    ASSERT_GE(fila, 0);
    EXPECT_EQ(celda(tabla, fila, 0) + celda(tabla, fila, 2), elegida);
}

// With twenty programs every column shows whole and ten rows at least stay in view; the totals
// scroll within their own lines.
TEST_F(Historial, VeinteProgramasDejanDiezFilasYColumnasEnteras) {
    std::string texto;
    for (int p = 0; p < 20; ++p) {
        texto += "[Cliente " + std::to_string(p) + " con un nombre largo]\nActivo=N\nMinutos=150\nPrecio Hora=35.5\n";
        const long long inicio = 1678867200000LL - p * 3'600'000LL;
        texto += "Sesion " + std::to_string(inicio) + "=" + instanteIso(inicio, 0, true) + " " +
                 instanteIso(inicio + 9'000'000, 0, true) + " 150 35.5\n";
    }
    escribirIni(texto);
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    DialogoHistorial h(dialogos, "");
    h.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h));
    auto* tabla = h.findChild<QTableView*>(QStringLiteral("tabla"));
    ASSERT_EQ(filas(tabla), 20);
    EXPECT_GE(tabla->viewport()->height() / tabla->rowHeight(0), 10);
    const int ultima = tabla->model()->columnCount() - 1;
    EXPECT_LE(tabla->columnViewportPosition(ultima) + tabla->columnWidth(ultima), tabla->viewport()->width());
    EXPECT_EQ(celda(tabla, 0, ultima), QStringLiteral("88.75"));
}

// Under a locale whose decimal mark is ",", the export is what such a spreadsheet opens right:
// ";" between fields, "," in numbers; the name offered carries the month, in the documents folder.
TEST_F(Historial, ExportarParaUnaHojaDeCalculoConComaDecimal) {
    escribirIni("[Tienda; \"online\"]\nActivo=N\nMinutos=90\nPrecio Hora=35.5\n"
                "Sesion 1676887200000=2023-02-20T10:00:00.000+00:00 2023-02-20T11:30:00.000+00:00 90.25 35.5\n");
    ConfiguracionRegional coma;
    coma.separadorDecimal = ",";
    entorno.regional = coma;
    Dialogos dialogos;
    dialogos.sinVentanas(true);
    DialogoHistorial h(dialogos, "");
    h.findChild<QComboBox*>(QStringLiteral("periodo"))->setCurrentIndex(5);  // last month
    const QString csv = carpeta() + QStringLiteral("/hoja.csv");
    dialogos.encolarRespuesta(csv);
    h.exportarClick();
    ASSERT_FALSE(dialogos.mostrados().empty());
    EXPECT_EQ(dialogos.mostrados().back().predeterminado,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/velora-sesiones-2023-02.csv"));
    QFile archivo(csv);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll().toStdString(),
              "programa;inicio;fin;minutos;precio_hora;importe\r\n"
              "\"Tienda; \"\"online\"\"\";2023-02-20T10:00:00+00:00;2023-02-20T11:30:00+00:00;90,25;35,5;53,40\r\n");
}

// The session form as a person uses it: Esc, "Cancelar" and the close box write nothing, even
// after the fields were filled; "Aceptar" is enabled only for values that make a session, and
// the line under the fields says what would be added or why not; a session over another of the
// program is refused with the form left open.
TEST_F(Historial, ElFormularioDeSesion) {
    escribirIni(kArchivo);
    Dialogos dialogos;
    DialogoHistorial h(dialogos, "Web");
    auto* anadir = h.findChild<QPushButton*>(QStringLiteral("BAnadirSesion"));
    ASSERT_TRUE(anadir);
    const auto abrir = [&](std::function<void(FormularioSesion*)> accion) {
        dialogos.olvidarMostrados();
        alAbrirse([accion](QWidget* w) {
            auto* f = dynamic_cast<FormularioSesion*>(w);
            if (!f) {
                ADD_FAILURE() << "not the session form";
                w->close();
                return;
            }
            accion(f);
        });
        anadir->click();
        EXPECT_EQ(mostrados(dialogos).at(0), "formulario: Añadir sesión - Velora");
    };
    const auto aceptar = [](FormularioSesion* f) { return f->findChild<QPushButton*>(QStringLiteral("aceptar")); };
    const auto resumen = [](FormularioSesion* f) {
        return f->findChild<QLabel*>(QStringLiteral("resumen"))->text().toStdString();
    };

    const struct {
        const char* que;
        std::function<void(FormularioSesion*)> cerrar;
    } salidas[] = {
        {"Esc", [](FormularioSesion* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"Cancelar", [](FormularioSesion* f) { f->findChild<QPushButton*>(QStringLiteral("cancelar"))->click(); }},
        {"the close box", [](FormularioSesion* f) { f->close(); }},
    };
    for (const auto& salida : salidas) {
        SCOPED_TRACE(salida.que);
        abrir([&](FormularioSesion* f) {
            escribirFecha(f, QDate(2023, 3, 13));
            escribirHora(f, "inicio", QTime(16, 0));
            EXPECT_TRUE(aceptar(f)->isEnabled());
            salida.cerrar(f);
        });
        EXPECT_EQ(leerIni(), kArchivo);
    }

    abrir([&](FormularioSesion* f) {
        // As it opens: the hour up to now, at the program's price.
        EXPECT_EQ(resumen(f), "El 3/15/23 de 11:00:00 am a 12:00:00 pm: 1:00 h, 20.00.");
        const struct {
            const char* que;
            std::function<void()> cambiar;
            bool valido;
            const char* resumen;
        } casos[] = {
            {"the start moved: the end follows", [&] { escribirHora(f, "inicio", QTime(9, 0)); }, true,
             "El 3/15/23 de 9:00:00 am a 10:00:00 am: 1:00 h, 20.00."},
            {"an end in the future", [&] { escribirHora(f, "inicio", QTime(11, 30)); }, false,
             "El fin de la sesión, el 3/15/23 a las 12:30:00 pm, todavía no ha llegado."},
            {"another day", [&] { escribirFecha(f, QDate(2023, 3, 13)); }, true,
             "El 3/13/23 de 11:30:00 am a 12:30:00 pm: 1:00 h, 20.00."},
            {"a duration", [&] { escribirHora(f, "duracion", QTime(0, 45)); }, true,
             "El 3/13/23 de 11:30:00 am a 12:15:00 pm: 0:45 h, 15.00."},
            {"an end before the start: the next day", [&] {
                 escribirHora(f, "inicio", QTime(23, 0));
                 escribirHora(f, "fin", QTime(1, 30));
             }, true, "Del 3/13/23 a las 11:00:00 pm al 3/14/23 a las 1:30:00 am: 2:30 h, 50.00."},
            {"an end at the start", [&] { escribirHora(f, "fin", QTime(23, 0)); }, false,
             "El fin ha de ser posterior al inicio."},
            {"a price that is not a number", [&] {
                 escribirHora(f, "duracion", QTime(2, 0));
                 f->findChild<QLineEdit*>(QStringLiteral("precio"))->setText(QStringLiteral("abc"));
             }, false, "El precio por hora ha de ser un número de 0 en adelante."},
            {"a price below 0", [&] { f->findChild<QLineEdit*>(QStringLiteral("precio"))->setText(QStringLiteral("-1")); },
             false, "El precio por hora ha de ser un número de 0 en adelante."},
            {"a price of its own", [&] { f->findChild<QLineEdit*>(QStringLiteral("precio"))->setText(QStringLiteral("35.5")); },
             true, "Del 3/13/23 a las 11:00:00 pm al 3/14/23 a las 1:00:00 am: 2:00 h, 71.00."},
            {"another program: its price", [&] {
                 f->findChild<QComboBox*>(QStringLiteral("programa"))->setCurrentText(QStringLiteral("Otro"));
             }, true, "Del 3/13/23 a las 11:00:00 pm al 3/14/23 a las 1:00:00 am: 2:00 h, 60.00."},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.que);
            c.cambiar();
            EXPECT_EQ(aceptar(f)->isEnabled(), c.valido);
            EXPECT_EQ(resumen(f), c.resumen);
            // Enter, like a click, does nothing while the values make no session.
            if (!c.valido) QTest::keyClick(f, Qt::Key_Return);
            EXPECT_TRUE(f->isVisible());
        }
        // Over the program's session of 9:00 to 10:30: refused, and the form stays open.
        f->findChild<QComboBox*>(QStringLiteral("programa"))->setCurrentText(QStringLiteral("Web"));
        escribirFecha(f, QDate(2023, 3, 15));
        escribirHora(f, "inicio", QTime(10, 0));
        escribirHora(f, "duracion", QTime(1, 0));
        dialogos.encolarRespuesta(QStringLiteral("Aceptar"));
        aceptar(f)->click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(mostrados(dialogos).back(),
                  "mensaje: Se solapa con la sesión del 3/15/23 de 9:00:00 am a 10:30:00 am. No se ha cambiado nada.");
        QTest::keyClick(f, Qt::Key_Escape);
    });
    EXPECT_EQ(leerIni(), kArchivo);
}

// "Parar" on a meter of more than 12 hours asks; "Parar a otra hora…" goes on to the date and
// time, and the stop counts to the time given.
TEST_F(Historial, UnaParadaLargaSePuedeHacerAOtraHora) {
    escribirIni("[Web]\nActivo=S\nMinutos=0\nInicio temporizador=1000\nInicio sistema=" + std::string(kArranque) +
                " 1000 " + std::to_string(kUtcAhora - 2 * 86'400'000LL) + "\nFecha inicio=3/13/23\nHora inicio=12:00:00 pm\n");
    TformMenuPrincipal& v = crearVentana();
    entorno.milisegundosArranque = 1000 + 2 * 86'400'000ULL;
    v.dialogos().encolarRespuesta(QStringLiteral("Parar a otra hora…"));
    v.dialogos().encolarRespuesta(QStringLiteral("3/13/23\n2:30:00 pm"));
    pulsar(v, "BParar", "Web");
    EXPECT_EQ(leerCadenaIni("Web", "Minutos", ""), "150");
    EXPECT_EQ(leerCadenaIni("Web", "Activo", ""), "N");
    EXPECT_EQ(mostrados(v.dialogos()),
              (std::vector<std::string>{
                  "pregunta: El contador de «Web» lleva 2 días 0 h en marcha (desde el 3/13/23 a las 12:00:00 pm). "
                  "¿Sumar todo ese tiempo?",
                  "fecha y hora: ¿A qué hora dejó de trabajar en «Web»? El contador está en marcha desde el 3/13/23 a "
                  "las 12:00:00 pm."}));
    // Enter takes the answer that bills nothing unasked.
    EXPECT_EQ(v.dialogos().mostrados().at(0).predeterminado, QStringLiteral("Parar a otra hora…"));
}
