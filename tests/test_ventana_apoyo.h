#pragma once

// Shared by the window's tests: the application object, a temporary folder per test that holds
// the settings file, a fixed clock, the window's components by their names, and a way to answer
// a real modal dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "DialogoGuardar.h"
#include "Dialogos.h"
#include "EntornoVentana.h"
#include "UnidadMenuPrincipal.h"

inline constexpr double kPuntosDeLasPruebas = 7.5;

class EntornoQt : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char nombre[] = "test_ventana";
        static char* argv[] = {nombre, nullptr};
        aplicacion_ = std::make_unique<QApplication>(argc, argv);
        // A desktop font a little under the 8 points the layout is drawn for: the window's factor
        // is 1, and the captions may take the 10 pixels of that font, so that the window keeps
        // the layout's own positions and sizes. A test of another size sets its own and puts
        // this one back.
        QFont escritorio = QApplication::font();
        escritorio.setPointSizeF(kPuntosDeLasPruebas);
        QApplication::setFont(escritorio);
    }
    void TearDown() override { aplicacion_.reset(); }

private:
    std::unique_ptr<QApplication> aplicacion_;
};

// The application's font at `puntos` while the object lives, as a desktop of that font size
// gives it; the earlier one comes back after.
class FuenteDelEscritorio {
public:
    explicit FuenteDelEscritorio(double puntos) : anterior_(QApplication::font()) {
        QFont f = anterior_;
        f.setPointSizeF(puntos);
        QApplication::setFont(f);
    }
    ~FuenteDelEscritorio() { QApplication::setFont(anterior_); }
    FuenteDelEscritorio(const FuenteDelEscritorio&) = delete;
    FuenteDelEscritorio& operator=(const FuenteDelEscritorio&) = delete;

private:
    QFont anterior_;
};

// 15 March 2023, noon, and that instant in UTC, the time zone the tests run in.
inline constexpr double kAhora = 45000.5;
inline constexpr std::int64_t kUtcAhora = 1678881600000;

// The window's component of class T named `nombre`. A missing one fails the test, which ends
// there: nothing after could use the component.
template <typename T>
T* componente(const QObject& ventana, const char* nombre) {
    T* encontrado = ventana.findChild<T*>(QString::fromLatin1(nombre));
    if (!encontrado) {
        ADD_FAILURE() << "la ventana no tiene el componente " << nombre;
        throw std::logic_error(std::string("sin componente ") + nombre);
    }
    return encontrado;
}

inline QPushButton* boton(const TformMenuPrincipal& v, const char* nombre) { return componente<QPushButton>(v, nombre); }
inline QLabel* etiqueta(const TformMenuPrincipal& v, const char* nombre) { return componente<QLabel>(v, nombre); }
inline QAction* accion(const TformMenuPrincipal& v, const char* nombre) { return componente<QAction>(v, nombre); }
inline QComboBox* txtProgramas(const TformMenuPrincipal& v) { return componente<QComboBox>(v, "txtProgramas"); }
inline QPlainTextEdit* txtInforme(const TformMenuPrincipal& v) { return componente<QPlainTextEdit>(v, "txtInforme"); }
inline QTimer* THora(const TformMenuPrincipal& v) { return componente<QTimer>(v, "THora"); }
inline QMenu* PopupMenu1(const TformMenuPrincipal& v) { return componente<QMenu>(v, "PopupMenu1"); }
inline DialogoGuardar* dlgGuardar(const TformMenuPrincipal& v) { return componente<DialogoGuardar>(v, "dlgGuardar"); }

// Each test: its own folder, the default regional settings, the clock fixed at kAhora, and
// dialogs that never open unless the test turns them on. The stand-ins go with the fixture.
// The folder, <temporary>/velora, is both the program's (a velora.INI there is the one in use)
// and the user's data folder's "velora": the settings file is <folder>/velora.INI whether the
// test made it or the first write makes it.
class VentanaTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        ASSERT_TRUE(QDir(carpeta_.path()).mkdir(QStringLiteral("velora")));
        ASSERT_TRUE(QFile::setPermissions(carpeta(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        entorno.rutaEjecutable = (carpeta() + QStringLiteral("/velora")).toStdString();
        entorno.carpetaDatos = carpeta_.path().toStdString();
        entorno.fechaHoraLocal = kAhora;
        entorno.instanteUtc = kUtcAhora;
        entorno.regional = ConfiguracionRegional{};
    }
    void TearDown() override { ventana_.reset(); }

    QString rutaIni() const { return carpeta() + QStringLiteral("/velora.INI"); }
    QString carpeta() const { return carpeta_.path() + QStringLiteral("/velora"); }

    void escribirIni(const std::string& texto) {
        QFile f(rutaIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.data(), static_cast<qint64>(texto.size()));
    }

    // The settings file's text; "<sin fichero>" when there is none.
    std::string leerIni() const {
        QFile f(rutaIni());
        if (!f.exists()) return "<sin fichero>";
        if (!f.open(QIODevice::ReadOnly)) return "<ilegible>";
        return f.readAll().toStdString();
    }

    TformMenuPrincipal& crearVentana() {
        entorno.dialogosSinVentanas = true;
        ventana_ = std::make_unique<TformMenuPrincipal>();
        return *ventana_;
    }

    TformMenuPrincipal& ventana() { return *ventana_; }

    EntornoVentanaSimulado entorno;

private:
    QTemporaryDir carpeta_;
    std::unique_ptr<TformMenuPrincipal> ventana_;
};

// Waits (inside whatever event loop runs) for a modal dialog to open and hands it to `accion`,
// which must close it. A dialog that does not open within five seconds, or that `accion`
// leaves open, is a test failure; one left open is closed so that the test goes on.
inline void alAbrirse(std::function<void(QWidget*)> accion) {
    auto* sondeo = new QTimer;
    const auto inicio = std::chrono::steady_clock::now();
    QObject::connect(sondeo, &QTimer::timeout, [sondeo, accion, inicio] {
        QWidget* dialogo = QApplication::activeModalWidget();
        if (!dialogo) {
            if (std::chrono::steady_clock::now() - inicio > std::chrono::seconds(5)) {
                ADD_FAILURE() << "no se abrió ningún diálogo";
                sondeo->deleteLater();
                sondeo->stop();
            }
            return;
        }
        sondeo->stop();
        sondeo->deleteLater();
        QPointer<QWidget> abierto(dialogo);
        accion(dialogo);
        QTimer::singleShot(3000, [abierto] {
            if (abierto && abierto->isVisible()) {
                ADD_FAILURE() << "el diálogo quedó abierto";
                abierto->close();
            }
        });
    });
    sondeo->start(10);
}
