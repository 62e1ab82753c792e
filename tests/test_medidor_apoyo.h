#pragma once

// Shared by the meter's and the report's tests: the window's fixture with the boot clock, the
// boot's identity, the UTC clock and the local clock all under the test's control.

#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimeEdit>
#include <cstdint>
#include <string>
#include <vector>

#include "CampoFecha.h"
#include "test_ventana_apoyo.h"

// The dialogs shown, one line each: "mensaje: <text>", "error: <text>", "entrada: <prompt>",
// "guardar: <title>" or "formulario: <title>".
inline std::vector<std::string> mostrados(const Dialogos& dialogos) {
    std::vector<std::string> lineas;
    for (const Dialogos::Mostrado& m : dialogos.mostrados()) {
        switch (m.clase) {
        case Dialogos::Clase::Mensaje: lineas.push_back("mensaje: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Error: lineas.push_back("error: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Pregunta: lineas.push_back("pregunta: " + m.texto.toStdString()); break;
        case Dialogos::Clase::FechaHora: lineas.push_back("fecha y hora: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Entrada: lineas.push_back("entrada: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Guardar: lineas.push_back("guardar: " + m.titulo.toStdString()); break;
        case Dialogos::Clase::Formulario: lineas.push_back("formulario: " + m.titulo.toStdString()); break;
        }
    }
    return lineas;
}

// The boot that the meter's clocks belong to, and the UTC instant of kAhora, as the meter's
// fixture sets them.
inline constexpr char kArranque[] = "arranque-1";

// The clock at kAhora (15 March 2023, 12:00 local time), the boot clock at 0 ms in the boot
// kArranque, and UTC at kUtcAhora, unless a test moves them.
class MedidorTest : public VentanaTest {
protected:
    void SetUp() override {
        VentanaTest::SetUp();
        entorno.milisegundosArranque = 0;
        entorno.identidadArranque = kArranque;
    }

    // Types `nombre` into the combo box and clicks the button named `nombreBoton`.
    static void pulsar(TformMenuPrincipal& v, const char* nombreBoton, const std::string& nombre) {
        txtProgramas(v)->setEditText(QString::fromStdString(nombre));
        boton(v, nombreBoton)->click();
    }
};

// Types a value into a date or time field as a person does: each part selected in turn (a
// click on it) and typed as the field shows it, from the last part to the first, so that no
// day is typed into a month that lacks it.
inline void escribir(QDateTimeEdit* campo, const QDateTime& valor) {
    QDateTimeEdit modelo(valor);  // how each part reads at that value
    modelo.setDisplayFormat(campo->displayFormat());
    campo->setFocus();
    for (int i = campo->sectionCount() - 1; i >= 0; --i) {
        campo->setSelectedSection(campo->sectionAt(i));
        QTest::keyClicks(campo, modelo.sectionText(campo->sectionAt(i)));
    }
    QTest::keyClick(campo, Qt::Key_Tab);
}
// The form's date, or one of its times.
// The date typed whole over the one shown, in the desktop's short form, then Tab.
inline void escribirFecha(QWidget* f, const QDate& d) {
    auto* campo = f->findChild<CampoFecha*>(QStringLiteral("fecha"));
    // The field takes what was typed when it loses the focus: it must have it first, and a form
    // just shown becomes the active window only a moment later (on a loaded machine, after the
    // keys would have been typed).
    QWidget* ventana = campo->window();
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    campo->texto()->setFocus();
    for (int i = 0; i < 500 && !campo->texto()->hasFocus(); ++i) QTest::qWait(10);
    ASSERT_TRUE(campo->texto()->hasFocus());
    campo->texto()->selectAll();
    QTest::keyClicks(campo->texto(), QLocale::system().toString(d, QLocale::ShortFormat));
    QTest::keyClick(campo->texto(), Qt::Key_Tab);
    EXPECT_EQ(campo->fecha(), d);
}
inline void escribirHora(QWidget* f, const char* nombre, const QTime& t) {
    auto* campo = f->findChild<QTimeEdit*>(QString::fromLatin1(nombre));
    escribir(campo, QDateTime(QDate(2000, 1, 1), t));
    EXPECT_EQ(campo->time(), t) << nombre;
}
