#pragma once

// Shared by the meter's and the report's tests: the window's fixture with the tick counter,
// the clock and the instant the system started all under the test's control.

#include <QComboBox>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "test_ventana_apoyo.h"

// The dialogs shown, one line each: "mensaje: <text>", "error: <text>", "entrada: <prompt>"
// or "guardar: <title>".
inline std::vector<std::string> mostrados(const Dialogos& dialogos) {
    std::vector<std::string> lineas;
    for (const Dialogos::Mostrado& m : dialogos.mostrados()) {
        switch (m.clase) {
        case Dialogos::Clase::Mensaje: lineas.push_back("mensaje: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Error: lineas.push_back("error: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Entrada: lineas.push_back("entrada: " + m.texto.toStdString()); break;
        case Dialogos::Clase::Guardar: lineas.push_back("guardar: " + m.titulo.toStdString()); break;
        }
    }
    return lineas;
}

// The clock at kAhora (15 March 2023, 12:00 local time), the tick counter at `ticks`, and the
// system started the day before, unless a test moves them.
class MedidorTest : public VentanaTest {
protected:
    void SetUp() override {
        VentanaTest::SetUp();
        sustituirReloj([this] { return ahora; });
        sustituirContadorTicks([this] { return ticks; });
        sustituirInstanteArranque([this] { return arranque; });
        arranque = instanteDeFechaHoraLocal(kAhora - 1);
    }
    void TearDown() override {
        sustituirContadorTicks({});
        sustituirInstanteArranque({});
        VentanaTest::TearDown();
    }

    // Types `nombre` into the combo box and clicks `boton`.
    static void pulsar(TformMenuPrincipal& v, QPushButton* boton, const std::string& nombre) {
        v.txtProgramas->setEditText(QString::fromStdString(nombre));
        boton->click();
    }

    double ahora = kAhora;
    std::uint32_t ticks = 0;
    std::optional<std::int64_t> arranque;
};
