#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "OperacionesPrograma.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class Dialogos;
class DialogoGuardar;

// "Historial": the sessions of a period and a program (or all), in a table that sorts by any
// column, with the totals of each program and overall below it. "Añadir sesión…" records work
// done away from the computer through one form (FormularioSesion.h), "Quitar sesión" removes the
// selected one (after asking), and "Exportar…" saves the shown sessions as CSV. Every change
// goes through the operations, which read the record afresh under the lock, and the dialog then
// reads the file again.
class DialogoHistorial : public QDialog {
    Q_OBJECT
public:
    // `dialogos` asks and answers on the dialog's behalf (queued answers in tests).
    DialogoHistorial(Dialogos& dialogos, const std::string& programa, QWidget* padre = nullptr);

    // Reads the file, then shows what it holds (mostrar).
    void leer();
    // Fills the table and the totals for the period and program chosen, from the last read.
    void mostrar();

    void anadirSesionClick();
    void quitarSesionClick();
    void exportarClick();

    // The sessions shown, in the table's present order.
    std::vector<Sesion> sesionesMostradas() const;

private:
    Periodo periodo() const;
    // Runs a button's action; an error is shown in the error box and the dialog goes on.
    template <typename F>
    void protegido(F&& accion);

    Dialogos& dialogos_;
    DialogoGuardar* dlgExportar_;
    QComboBox* periodo_;
    QDateEdit* desde_;
    QDateEdit* hasta_;
    QComboBox* programa_;
    QTableWidget* tabla_;
    QLabel* totales_;
    QPushButton* quitar_;
    std::vector<HistorialPrograma> historial_;
    std::vector<Sesion> filas_;  // the table's rows, by the index kept in each row's first cell
};
