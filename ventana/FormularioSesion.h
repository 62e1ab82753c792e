#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "OperacionesPrograma.h"

class QComboBox;
class CampoFecha;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class Dialogos;

// "Añadir sesión…" of the history: one form for a session of work done away from the computer.
// The program, the date, the start, and the end or the duration (each follows the other: a
// change of the start keeps the duration, so the end stays after the start), and the price per
// hour, filled with the program's. A line under the fields says what would be added, or why
// nothing can be. "Aceptar" is enabled only while the values make a session: a program, a price
// that reads as a number from 0 up, an end after the start, no time that the clocks skip, an
// end that has come. The times are whole seconds, as the regional time form shows them. On "Aceptar", a local time that the clocks show twice is asked about
// (HoraLocal.h), then the session is added (anadirSesion); a refusal (another session of the
// program, its running meter) is shown and the form stays open. "Cancelar", Esc and the close
// box write nothing.
class FormularioSesion : public QDialog {
    Q_OBJECT
public:
    // A program that a session may be added to, and its price per hour.
    struct Programa {
        std::string nombre;
        double precioHora = 0;
    };

    // `elegido`: the program chosen to begin with (the first when it is not among `programas`).
    // The start is an hour before now, the end now.
    FormularioSesion(Dialogos& dialogos, const std::vector<Programa>& programas, const std::string& elegido,
                     QWidget* padre = nullptr);

    // What the add answered, once the form was accepted.
    const Respuesta& respuesta() const { return respuesta_; }

private:
    // The start and the end as local date-time values.
    double inicioLocal() const;
    double finLocal() const;
    std::optional<double> precio() const;
    // Checks the values, enables "Aceptar" and writes the line under the fields.
    void comprobar();
    void alCambiarInicio();
    void alCambiarFin();
    void alCambiarDuracion();
    void alCambiarPrograma();
    void aceptar();

    Dialogos& dialogos_;
    std::vector<Programa> programas_;
    QComboBox* programa_;
    CampoFecha* fecha_;
    QTimeEdit* inicio_;
    QTimeEdit* fin_;
    QTimeEdit* duracion_;
    QLineEdit* precio_;
    QLabel* resumen_;
    QPushButton* aceptar_;
    Respuesta respuesta_;
};
