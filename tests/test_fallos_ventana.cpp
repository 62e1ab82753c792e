// Faults and hostile names through the real window: names that hold INI syntax, blanks, 2,000
// characters or letters beyond ASCII go through add, start, stop and report without touching
// any other record; line breaks in the combo box are refused; a full disk and a read-only
// folder end each writing click in the error box with nothing lost.

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <algorithm>
#include <filesystem>

#include "IniTexto.h"
#include "test_fallos_apoyo.h"
#include "test_medidor_apoyo.h"

namespace {

const testing::Environment* const kEntorno = testing::AddGlobalTestEnvironment(new EntornoQt);

const std::string kEntradaNuevo = "entrada: Introduce el precio hora para el nuevo programa:";

// Three records, one of them running since a minute before kAhora (tick 500), and a comment
// before them.
const std::string kBase =
    "; Velora\n"
    "[Web]\nActivo=S\nFecha inicio=3/15/23\nHora inicio=11:59:00 am\nInicio temporizador=500\nPrecio Hora=30\n"
    "[Diseño]\nActivo=N\nMinutos=90\nPrecio Hora=12.5\n"
    "[Otro]\nActivo=\nMinutos=3\n";
const std::vector<std::string> kProgramasBase{"Diseño", "Otro", "Web"};

std::vector<std::string> entradas(const QComboBox* combo) {
    std::vector<std::string> lista;
    for (int i = 0; i < combo->count(); ++i) lista.push_back(combo->itemText(i).toStdString());
    return lista;
}

std::vector<std::string> lineasDelInforme(const QPlainTextEdit* memo) {
    std::vector<std::string> lineas;
    const QStringList partes = memo->toPlainText().split(u'\n');
    for (const QString& l : partes) lineas.push_back(l.toStdString());
    return lineas;
}

class FallosVentana : public MedidorTest {};

// A name of 2,000 characters, half of them beyond ASCII, holding every character that means
// something in the settings file.
std::string nombreLargo() {
    const QString patron = QStringLiteral("Año ]=;[ñ\"'");
    QString nombre;
    while (nombre.size() < 2000) nombre += patron;
    nombre.truncate(2000);
    nombre.back() = u'z';  // no blank at its end, which would not be part of the name
    return nombre.toStdString();
}

TEST_F(FallosVentana, NombresHostilesRecorrenAnadirIniciarPararEInformeSinTocarOtrosRegistros) {
    const struct {
        std::string nombre;   // as typed
        std::string seccion;  // the section as the file then names it
        bool listado;         // whether the list shows it (as `seccion`)
    } casos[] = {
        {"a]b", "a]b", true},
        {"]", "]", true},
        {"Web]", "Web]", true},
        {"[Web]", "[Web]", true},
        {"[", "[", true},
        {"x[y", "x[y", true},
        {"=", "=", true},
        {"Activo=S", "Activo=S", true},
        {"a = b", "a = b", true},
        {";", ";", true},
        {"; Velora", "; Velora", true},
        {"#1", "#1", true},
        {"\"citado\"", "\"citado\"", true},
        {"'x'", "'x'", true},
        // Blanks around a name are not part of it, as with every section name of the file.
        {"  Web2  ", "Web2", true},
        {"\tTab ", "Tab", true},
        {nombreLargo(), nombreLargo(), true},
        {"Diseño gráfico", "Diseño gráfico", true},
        {"日本語のプログラム", "日本語のプログラム", true},
        {"Καλημέρα", "Καλημέρα", true},
        {"⏱️ Reloj 🕒", "⏱️ Reloj 🕒", true},
        {"برنامج", "برنامج", true},
        {"Cafe\u0301", "Cafe\u0301", true},
    };
    const std::string registro =
        "Activo=N\nFecha inicio=3/15/23\nPrecio Hora=20\nHora inicio=12:00:00 pm\nInicio temporizador=1000\n"
        "Inicio sistema=" + std::string(kArranque) + " 1000 " + std::to_string(kUtcAhora) + " 1000\n"
        "Fin temporizador=61000\nHora fin=12:00:00 pm\nMinutos=1\n"
        "Sesion 1678881600000=2023-03-15T12:00:00.000+00:00 2023-03-15T12:01:00.000+00:00 1 20\n";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre.size() > 60 ? c.nombre.substr(0, 60) + "..." : c.nombre);
        escribirIni(kBase);
        TformMenuPrincipal& v = crearVentana();
        entorno.milisegundosArranque = 1000;
        pulsar(v, "BNuevo", c.nombre);  // the price box closed: 20
        std::vector<std::string> esperadas = kProgramasBase;
        if (c.listado) esperadas.push_back(c.seccion);
        std::vector<std::string> listadas = entradas(txtProgramas(v));
        std::sort(esperadas.begin(), esperadas.end());
        std::sort(listadas.begin(), listadas.end());
        EXPECT_EQ(listadas, esperadas);

        pulsar(v, "BIniciar", c.nombre);
        entorno.milisegundosArranque = 61000;
        pulsar(v, "BParar", c.nombre);
        pulsar(v, "BInforme", c.nombre);
        const std::vector<std::string> informe = lineasDelInforme(txtInforme(v));
        ASSERT_EQ(informe.size(), 5u);
        EXPECT_EQ(informe[0], "Programa: " + c.nombre);
        EXPECT_EQ(informe[1], "Precio Hora: 20");
        EXPECT_EQ(informe[2], "Minutos: 1");
        EXPECT_EQ(informe[3].substr(0, 17), "Importe: 0.333333");
        EXPECT_EQ(informe[4], "");
        EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{kEntradaNuevo});

        // The other records byte for byte, the new one whole after them, and every value of
        // every record read back.
        const std::string texto = leerIni();
        EXPECT_EQ(texto, kBase + "[" + c.seccion + "]\n" + registro);
        EXPECT_EQ(leerValorIni(texto, c.nombre, "Minutos"), "1");
        EXPECT_EQ(leerValorIni(texto, "Web", "Inicio temporizador"), "500");
        EXPECT_EQ(leerValorIni(texto, "Diseño", "Minutos"), "90");
        EXPECT_EQ(leerValorIni(texto, "Otro", "Activo"), "");
    }
}

TEST_F(FallosVentana, UnSaltoDeLineaEnElNombreSeRechazaConUnMensajeClaroSinTocarNada) {
    const std::string kMensaje = "error: El nombre del programa no puede contener saltos de línea.";
    const QString nombres[] = {
        QStringLiteral("Web\nSite"), QStringLiteral("Web\r\nSite"), QStringLiteral("Web\rSite"),
        QStringLiteral("Web\n"),  // an existing name with a break after it
        QStringLiteral("\nWeb"),     QStringLiteral("Web") + QChar(QChar::LineSeparator) + QStringLiteral("Site"),
        QStringLiteral("Web") + QChar(QChar::ParagraphSeparator) + QStringLiteral("Site"),
    };
    const char* const botones[] = {"BNuevo", "BPrecio", "BEliminar", "BIniciar", "BParar", "BInforme"};
    escribirIni(kBase);
    TformMenuPrincipal& v = crearVentana();
    for (const QString& nombre : nombres) {
        for (const char* nombreBoton : botones) {
            SCOPED_TRACE(nombre.toStdString() + " / " + nombreBoton);
            v.dialogos().olvidarMostrados();
            txtProgramas(v)->setEditText(nombre);
            boton(v, nombreBoton)->click();
            EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{kMensaje});
            EXPECT_EQ(txtProgramas(v)->currentText(), nombre) << "the name stays for the user to correct";
            EXPECT_EQ(txtInforme(v)->toPlainText(), QString());
            EXPECT_EQ(leerIni(), kBase);
        }
    }

    // Pasted from the clipboard into the combo box's field, as a user would.
    QGuiApplication::clipboard()->setText(QStringLiteral("Diseño\nWeb"));
    txtProgramas(v)->lineEdit()->clear();
    txtProgramas(v)->lineEdit()->paste();
    ASSERT_EQ(txtProgramas(v)->currentText(), QStringLiteral("Diseño\nWeb")) << "the field took the paste otherwise";
    v.dialogos().olvidarMostrados();
    boton(v, "BNuevo")->click();
    EXPECT_EQ(mostrados(v.dialogos()), std::vector<std::string>{kMensaje});
    EXPECT_EQ(leerIni(), kBase);
}

// How a test takes away the settings file's folder: a 64 KiB tmpfs filled to the last block, or
// a read-only bind mount.
enum class Manera { discoLleno, soloLectura };

class FallosVentanaDisco : public FallosVentana, public testing::WithParamInterface<Manera> {
protected:
    // Mounts the disk of this test's way over the settings file's folder, with `texto` in the
    // settings file, and takes its room away. Empty text when done, otherwise why not.
    std::string quitarEspacio(const std::string& texto) {
        const std::string carpetaIni = carpeta().toStdString();
        if (GetParam() == Manera::discoLleno) {
            if (std::string error = montaje_.tmpfs(carpetaIni, 64 * 1024); !error.empty()) return error;
            escribirIni(texto);
            fallos::llenar(carpetaIni + "/relleno");
            return {};
        }
        escribirIni(texto);
        return montaje_.soloLecturaPorEnlace(carpetaIni);
    }

    void devolverEspacio() {
        if (GetParam() == Manera::discoLleno) std::filesystem::remove(carpeta().toStdString() + "/relleno");
        else ASSERT_EQ(montaje_.remontar(false), "");
    }

    fallos::Montaje montaje_;
};

TEST_P(FallosVentanaDisco, CadaClicQueEscribeAcabaEnLaCajaDeErrorSinPerderNada) {
    if (const auto& motivo = fallos::espacioDeMontajePrivado()) GTEST_SKIP() << *motivo;
    if (const std::string error = quitarEspacio(kBase); !error.empty())
        GTEST_SKIP() << "the machine refuses the mount (" << error << ")";
    const std::string error = std::string("error: ") +
                              (GetParam() == Manera::discoLleno ? "No queda espacio en el disco"
                                                                : "El sistema de archivos es de solo lectura") +
                              ": no se puede escribir el archivo «" + rutaIni().toStdString() + "».";
    TformMenuPrincipal& v = crearVentana();
    EXPECT_EQ(entradas(txtProgramas(v)), kProgramasBase);

    // The add asks the price before it writes; a stop of a name never added writes nothing.
    // The error box says what the click left as it was.
    const struct {
        const char* boton;
        const char* nombre;
        std::vector<std::string> mostrados;
        const char* estado;
    } clics[] = {
        {"BNuevo", "Nuevo", {kEntradaNuevo, error}, "No se ha cambiado nada: el programa no se ha añadido."},
        {"BPrecio", "Web", {"entrada: Introduce el precio hora para el programa:", error},
         "No se ha cambiado nada: el precio sigue siendo el de antes."},
        {"BEliminar", "Diseño", {error}, "No se ha cambiado nada: el programa no se ha eliminado."},
        {"BIniciar", "Diseño", {error}, "No se ha cambiado nada: el contador no se ha puesto en marcha."},
        {"BParar", "Web", {error}, "No se ha cambiado nada: el contador sigue en marcha."},
        {"BParar", "Nunca", {"mensaje: El programa no existe o ha sido eliminado."}, ""},
    };
    entorno.milisegundosArranque = 60500;
    for (const auto& c : clics) {
        SCOPED_TRACE(std::string(c.nombre) + " / " + c.boton);
        v.dialogos().olvidarMostrados();
        pulsar(v, c.boton, c.nombre);
        EXPECT_EQ(mostrados(v.dialogos()), c.mostrados);
        EXPECT_EQ(v.dialogos().mostrados().back().detalle.toStdString(), c.estado);
        EXPECT_EQ(leerIni(), kBase);
    }

    // Reading still works: the report of a running program.
    v.dialogos().olvidarMostrados();
    pulsar(v, "BInforme", "Web");
    EXPECT_EQ(lineasDelInforme(txtInforme(v)),
              (std::vector<std::string>{"Programa: Web", "Precio Hora: 30", "Minutos: 0", "Importe: 0", ""}));
    EXPECT_TRUE(mostrados(v.dialogos()).empty());

    // With room again, the stop goes through: nothing of the running meter was lost.
    devolverEspacio();
    pulsar(v, "BParar", "Web");
    EXPECT_TRUE(mostrados(v.dialogos()).empty());
    EXPECT_EQ(leerValorIni(leerIni(), "Web", "Minutos"), "1");
    EXPECT_EQ(leerValorIni(leerIni(), "Web", "Activo"), "N");
}

INSTANTIATE_TEST_SUITE_P(Maneras, FallosVentanaDisco, testing::Values(Manera::discoLleno, Manera::soloLectura),
                         [](const testing::TestParamInfo<Manera>& info) {
                             return info.param == Manera::discoLleno ? std::string("DiscoLleno")
                                                                     : std::string("CarpetaDeSoloLectura");
                         });

}  // namespace
