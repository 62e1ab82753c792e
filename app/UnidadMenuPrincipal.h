#pragma once

#include <QWidget>
#include <string>

#include "Dialogos.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QTimer;
class DialogoGuardar;

// The main window. Its components carry their layout names as object names; the handlers read
// the program name from `txtProgramas` at each use and keep nothing between events.
class TformMenuPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TformMenuPrincipal(QWidget* parent = nullptr);

    // Client heights: at creation (combo, both rows of buttons, the clock and the two labels
    // below), with the report area in view, and after the report is hidden again (the labels
    // below the buttons are cut off too).
    static constexpr int kAncho = 263;
    static constexpr int kAlturaCompacta = 68;
    static constexpr int kAlturaInforme = 176;
    static constexpr int kAlturaSinInforme = 48;
    static constexpr int kAlturaDisenada = 174;

    QComboBox* txtProgramas = nullptr;
    QPushButton* BNuevo = nullptr;
    QPushButton* BIniciar = nullptr;
    QPushButton* BParar = nullptr;
    QPushButton* BInforme = nullptr;
    QTimer* THora = nullptr;
    QPushButton* BEliminar = nullptr;
    QPushButton* BCerrar = nullptr;
    QLabel* LHora = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnuPonerEncima = nullptr;
    QAction* mnuOcultar = nullptr;
    QAction* mnuMostrar = nullptr;
    QPushButton* BPrecio = nullptr;
    QPlainTextEdit* txtInforme = nullptr;
    QPushButton* BOcultar = nullptr;
    QPushButton* BGuardar = nullptr;
    DialogoGuardar* dlgGuardar = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LWEB = nullptr;

    // The message, input, error and save dialogs that every handler talks through.
    Dialogos& dialogos() { return dialogos_; }

    // Empties the combo box's text and list, then lists every section header of the settings
    // file in the combo's order (alphabetical without regard to case, equal names all kept).
    // A missing file leaves the list empty. Throws EInOutError when the file cannot be read;
    // the names read before the failure are listed.
    void insertarElementosLista();

    // True when the program's "Activo" reads as the empty text: never added, or deleted.
    // Throws nothing of its own; reads only.
    bool eliminado(const std::string& nombre) const;

    // Sets the height of the client area; the width stays fixed and the user cannot resize.
    void fijarAlturaCliente(int alto);

    // Runs one handler; an exception that escapes it is shown in the error box and the window
    // goes on. Every event reaches its handler through here.
    void guarded(void (TformMenuPrincipal::*manejador)());

    void FormCreate();
    void THoraTimer();
    void LWEBClick2();
    void BCerrarClick();
    void BNuevoClick();
    void BPrecioClick();
    void BEliminarClick();
    void BIniciarClick();
    void BPararClick();
    void BInformeClick();
    void BOcultarClick();
    void BGuardarClick();
    void mnuPonerEncimaClick();
    void mnuOcultarClick();
    void mnuMostrarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void crearComponentes();
    void conectarManejadores();
    std::string nombrePrograma() const;
    void mensaje(const char* texto);

    Dialogos dialogos_;
    QStringListModel* listaProgramas_ = nullptr;  // the entries of txtProgramas
    int mensajeBandeja = 0;
};
