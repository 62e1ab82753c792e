#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "OperacionesPrograma.h"

class QComboBox;
class CampoFecha;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class ModeloSesiones;
class QTimer;
class VigilanteArchivo;
class Dialogos;
class DialogoGuardar;

// "Historial": the sessions of a period and a program (or all), in a table that sorts by any
// column, with the totals of each program and overall below it. "Añadir sesión…" records work
// done away from the computer through one form (FormularioSesion.h), "Quitar sesión" removes the
// selected one (after asking; Supr does the same), and "Exportar…" saves the shown sessions as
// CSV. Every change goes through the operations, which read the record afresh under the lock, and
// the dialog then reads the file again; a change of the file by anyone else (the main window, the
// command line, another copy) is read within a second, as the main window reads it.
class DialogoHistorial : public QDialog {
    Q_OBJECT
public:
    // `dialogos` asks and answers on the dialog's behalf (queued answers in tests).
    DialogoHistorial(Dialogos& dialogos, const std::string& programa, QWidget* padre = nullptr);

    // Reads the file, then shows what it holds (mostrar).
    void leer();
    // Fills the table and the totals for the period and program chosen, from the last read.
    void mostrar();
    // mostrar() when what was read holds the period chosen, leer() when it does not.
    void mostrarOLeer();

    void anadirSesionClick();
    void quitarSesionClick();
    void exportarClick();

    // The sessions shown, in the table's present order.
    std::vector<Sesion> sesionesMostradas() const;

    // The time from a change of the file to its new reading, as the main window takes it.
    static constexpr int kCalmaMs = 300;

private:
    Periodo periodo() const;
    // The whole history, read on a thread of its own (see the .cpp).
    std::vector<HistorialPrograma> leerSinBloquear();
    // The session of the row chosen; nullptr for none or for a damaged line.
    const Sesion* sesionElegida() const;
    // The dates of the period chosen in Desde and Hasta (for "Todo", the first and the last
    // session's days), without a change of theirs counting as the user's.
    void fijarFechas();
    // The dialog wide enough for every column and high enough for ten rows, within the screen.
    void ajustarTamano();
    // Runs a button's action; an error is shown in the error box and the dialog goes on.
    template <typename F>
    void protegido(F&& accion);

    Dialogos& dialogos_;
    DialogoGuardar* dlgExportar_;
    QComboBox* periodo_;
    CampoFecha* desde_;
    CampoFecha* hasta_;
    QComboBox* programa_;
    QTableView* tabla_;
    ModeloSesiones* modelo_;
    QLabel* totales_;
    QPushButton* quitar_;
    QScrollArea* marcoTotales_;
    VigilanteArchivo* vigilante_;
    QTimer* relectura_;
    bool leyendo_ = false;
    std::vector<HistorialPrograma> historial_;
    Periodo alcance_;  // the period whose year files historial_ was read from
};
