#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dialogos.h"
#include "GuardiaInactividad.h"
#include "InactividadEscritorio.h"
#include "OperacionesPrograma.h"

class QAction;
class QComboBox;
class VigilanteArchivo;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QTimer;
class DialogoGuardar;
class IconoBandeja;
class ModeloProgramas;

// The main window. Its components carry their layout names as object names; the handlers read
// the program name from `txtProgramas` at each use and keep nothing between events.
class TformMenuPrincipal : public QWidget {
    Q_OBJECT
    friend struct DisposicionVentana;

public:
    explicit TformMenuPrincipal(QWidget* parent = nullptr);
    // Runs FormDestroy: the notification-area icon goes with the window.
    ~TformMenuPrincipal() override;

    // Client heights: at creation (combo, both rows of buttons, the clock and the two labels
    // below), with the report area in view, and after the report is hidden again (the labels
    // below the buttons are cut off too).
    static constexpr int kAncho = 263;
    static constexpr int kAlturaCompacta = 68;
    static constexpr int kAlturaInforme = 176;
    // With the report, the line under its buttons that gives the sessions' own amount, when
    // they carry other prices than today's (the report bills every minute at today's).
    static constexpr int kAlturaInformeConNota = 191;
    static constexpr int kYNotaInforme = 176;
    static constexpr int kAlturaSinInforme = 48;
    static constexpr int kAlturaDisenada = 174;
    // The bottom of the report area's buttons, and of the labels' row: a height from there on
    // shows the report area, or the labels.
    static constexpr int kFondoInforme = 173;
    static constexpr int kFondoEtiquetas = 65;

    // The layout is drawn for a desktop font of 8 points. The window's factor: the desktop's
    // general font over those 8 points, never below 1, raised a little further where no family
    // fits every caption at the desktop's size (see elegirFuente). Every position, size and
    // font of the layout is multiplied by it.
    static constexpr double kPuntosDisenados = 8.0;
    double escala() const { return escala_; }
    // The factor for the application's font as it stands, before any caption is measured.
    static double escalaDelEscritorio();

    // The message, input, error and save dialogs that every handler talks through.
    Dialogos& dialogos() { return dialogos_; }

    // Empties the combo box's text and list, then lists every section header of the settings
    // file in the combo's order (alphabetical without regard to case, equal names all kept),
    // the running programs marked with an icon in the drop-down list. A missing file leaves
    // the list empty. Throws EInOutError when the file cannot be read; the names read before
    // the failure are listed.
    void insertarElementosLista();

    // True when the program's "Activo" reads as the empty text: never added, or deleted.
    // Reads only; throws EInOutError when the settings file cannot be read.
    bool eliminado(const std::string& nombre) const;

    // Sets the height of the client area to `alto` of the layout (so times escala()); the width
    // stays fixed and the user cannot resize.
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
    // "Parar a las…": stops the program's meter at a date and time that the user gives (today's
    // date and the start's offered), for a meter that was forgotten.
    void mnuPararAClick();
    // "Historial…" (Ctrl+H): the sessions of a period, their totals, sessions added or removed
    // by hand, and their export (DialogoHistorial.h).
    void mnuHistorialClick();
    // The notification-area icon's menu, while the window is hidden: "Parar «<name>»" stops
    // that program's meter as "&Parar" does for the name (the same question for a long span,
    // the same messages), leaving the name in the combo box as it is; "Salir" does what
    // "&Salir" does, and the meters go on.
    void mnuPararBandejaClick();
    void mnuSalirClick();
    void FormDestroy();
    // "Preguntar tras inactividad": "Nunca", "5 min", "10 min", "15 min", "30 min", kept in the
    // user's configuration file (ConfiguracionVentana.h). Where the desktop tells no idle time,
    // the submenu says so and its items are off.
    void mnuUmbralInactividadClick();
    // Every second while a meter runs: when the desk has had no input for the threshold, at the
    // next input the window asks what to do with that time ("Quitar ese tiempo y seguir",
    // "Quitar ese tiempo y parar", "Contarlo"), one question for all the meters that ran, and
    // applies the answer through the operations (responderInactividad). Only the copy of the
    // window that holds the watch asks (GuardiaInactividad.h).
    void TInactividadTimer();
    static constexpr int kUmbralesInactividad[] = {0, 5 * 60, 10 * 60, 15 * 60, 30 * 60};

    // The notification-area icon's mouse actions: a right click opens PopupMenu1 at the
    // cursor; a double-click does what mnuMostrarClick does, and so does a StatusNotifier
    // host's activation (its click, as it reports no double-click). Other actions are ignored.
    void RButtonUp();
    void LButtonDblClk();
    // Reads the running programs once and puts them in the notification-area icon's tip and
    // menu and in the drop-down list's marks: when the window goes into the notification area
    // and comes back, after each start and stop, every minute while it is hidden, and as the
    // icon's menu opens. A file that cannot be read leaves all as it was.
    void TPistaTimer();
    // Reads the settings file again after another copy or the command line changed it (or
    // after a read that failed): the list's names, keeping the typed name as it stands, the
    // running marks and the tip. A read that fails leaves all as it was, reports nothing and
    // is tried again a little later.
    void TArchivoTimer();

    // While a click waits for the settings file (another program holding its lock), the text
    // shown in the window.
    // A failed read of the file (the list at creation, or TArchivoTimer) is tried again after
    // this long: the lock held past its wait, or the file being replaced.
    static constexpr int kReintentoArchivoMs = 1000;
    static inline const QString kTextoEspera = QStringLiteral("Esperando al archivo de configuración…");

    // The notification-area icon's tip: "Velora (por Quirvant)", then one line per running
    // program, "<name>: desde las <time>" (with "el <date> a las" for a start on another day).
    static QString textoPista(const std::vector<ProgramaEnMarcha>& enMarcha);

    // The actions of iconoBandeja, with the shell's codes for them.
    static constexpr std::uint16_t NIM_ADD = 0;
    static constexpr std::uint16_t NIM_DELETE = 2;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    // Opens the popup menu beside `control` (the window itself when it is not one of its own).
    void abrirMenuDesde(QWidget* control);
    void changeEvent(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    // The components, under these names as object names too (tests find them by them).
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
    QAction* mnuPararA = nullptr;
    QAction* mnuHistorial = nullptr;
    QAction* separadorHistorial_ = nullptr;  // before "Parar a las…" and "Historial…"
    // The notification-area icon's items, shown only while the window is hidden: after
    // "Mostrar", a separator and "Parar «<name>»" for each running program (in the order of
    // ModeloProgramas::enMarcha), then a separator and "Salir", the last item.
    QAction* separadorParar_ = nullptr;
    std::vector<QAction*> mnuParar_;
    // Past kMaxPararBandeja running programs, one line says how many more (a menu of thousands
    // of entries would take minutes to build and could not be read).
    static constexpr std::size_t kMaxPararBandeja = 20;
    QAction* masEnMarcha_ = nullptr;
    QAction* separadorSalir_ = nullptr;
    QAction* mnuSalir = nullptr;
    std::string nombreBandeja_;  // the program of the "Parar «<name>»" chosen
    QPushButton* BPrecio = nullptr;
    QPlainTextEdit* txtInforme = nullptr;
    QPushButton* BOcultar = nullptr;
    QPushButton* BGuardar = nullptr;
    DialogoGuardar* dlgGuardar = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LWEB = nullptr;
    QTimer* TPista = nullptr;  // refreshes the icon's tip every minute while the window is hidden
    QTimer* TArchivo = nullptr;   // reads the file again a moment after it changed
    QTimer* TEspera = nullptr;    // shows LEspera when a click has waited a moment for the file
    QLabel* LNotaInforme = nullptr;  // the line under the report's buttons, see kAlturaInformeConNota
    QLabel* LEspera = nullptr;    // kTextoEspera, over the labels' row, while a click waits
    VigilanteArchivo* vigilante_ = nullptr;  // the settings file and its folder

    void crearComponentes();
    // Places every component at its layout position times escala_.
    void disponer();
    // A rectangle of the layout times escala_, its edges rounded, so that neighbours stay
    // neighbours.
    QRect escalado(int x, int y, int ancho, int alto) const;
    int escalado(int medida) const;
    // Accessible names and descriptions for every control, for screen readers.
    void nombrarParaAccesibilidad();
    // The font at which every button's caption fits (see FuenteVentana.h), for the window and,
    // smaller, for the clock.
    void elegirFuente();
    // The clock's and the link's colours, readable on the window's background (Colores.h).
    void colorearEtiquetas();
    // Chooses the list's entry for `nombre` (the text alone when there is none).
    void elegirPrograma(const QString& nombre);
    // The drop-down list's marks and the notification-area icon's tip for `enMarcha`.
    void marcarEnMarcha(const std::vector<ProgramaEnMarcha>& enMarcha);
    // The notification-area icon's tip for the list's running marks, where the icon has been
    // made, and its menu's "Parar «<name>»" items for them.
    void ponerPista();
    // Makes the notification-area icon's own items of PopupMenu1, hidden.
    void crearMenuBandeja();
    // Brings the "Parar «<name>»" items into line with the list's running marks, each program
    // keeping its item while it runs, and shows the icon's items in the hidden mode alone.
    void ponerItemsBandeja();
    // "&Parar" for `nombre`; "Parar a las…" for `nombre`.
    void parar(const std::string& nombre);
    void pararA(const std::string& nombre);
    void conectarManejadores();
    // Watches the settings file, where there is one, and its folder, where there is one (a
    // replace puts a new file there, which a watch on the old one does not see).
    void vigilarArchivo();
    // Runs `operacion` on a thread of its own while the window's event loop goes on: the clock
    // ticks and the window paints, while its clicks and keys are dropped until the operation
    // ends. After a moment the cursor turns busy and LEspera shows. Returns what the operation
    // returns and passes on what it throws. A callback through which the operation asks the
    // user something (a price, a confirmation) runs on that thread: it must open its dialog
    // through enHiloDeVentana, since widgets live on the window's thread alone.
    Respuesta sinBloquear(const std::function<Respuesta()>& operacion);
    // Runs `accion` (a dialog) on the window's thread, from the thread of sinBloquear or the
    // window's own, with the busy signs off meanwhile.
    void enHiloDeVentana(const std::function<void()>& accion);
    void mostrarEspera(bool activa);
    // Whether `evento` is the user's input to this window while a click's operation runs in
    // sinBloquear: dropped.
    bool entradaRetenida(QObject* destino, const QEvent* evento) const;
    // The watch on the settings file, and the timers of sinBloquear and TArchivoTimer.
    void crearVigilancia();
    // The combo box's text, as the program name.
    std::string nombrePrograma() const;
    void mensaje(const char* texto);
    // Shows what an operation on a program answered: its message, the focus, the list.
    void mostrar(const Respuesta& respuesta);
    // After a stop: the program's mark and the tip follow it, and its answer is shown.
    void trasParada(const std::string& nombre, const Respuesta& respuesta);
    // Asks what to do with the time the system slept while a meter ran (a stop's, a delete's),
    // from the operation's thread: "No sumarlo" is the default.
    AnteSuspension preguntarSuspension(const std::string& pregunta);
    // Asks for a price per hour in the input box (for the operations of add and reprice).
    std::string preguntarPrecio(const std::string& indicacion, const std::string& predeterminado);
    // Makes the notification-area icon (object name "bandeja", IconoBandeja.h), hidden, of
    // the StatusNotifier kind or the docked one, and connects its mouse actions. Run when the
    // window goes into the notification area: the icon talks to the session bus, which a
    // window that never hides has no need of.
    void crearIconoBandeja(bool statusNotifier);
    // NIM_ADD shows the icon, with the application's icon and `tip` as its tooltip; it is made
    // on first use, and made anew where the kind of notification area has changed. Adding
    // while it is shown leaves the one icon. NIM_DELETE removes it; with no icon shown it does
    // nothing. Reports nothing.
    void iconoBandeja(std::uint16_t accion, const QString& tip);

    Dialogos dialogos_;
    std::vector<QShortcut*> atajosInforme_;  // Alt+O and Alt+G while the report area is hidden
    double escala_ = 1.0;
    bool ocupado_ = false;  // a click's operation runs in sinBloquear
    bool esperaALaVista_ = false;
    int alturaCliente_ = kAlturaDisenada;  // of the layout, before escala_
    ModeloProgramas* listaProgramas_ = nullptr;  // the entries of txtProgramas
    IconoBandeja* bandeja_ = nullptr;  // made at the first hide, shown only while hidden
    QPointer<QWidget> focoAlOcultar_;     // where the focus was when the window went into the tray

    QMenu* mnuInactividad = nullptr;
    QAction* mnuSinInactividad = nullptr;   // says that the desktop tells no idle time
    std::vector<QAction*> mnuUmbrales_;     // in the order of kUmbralesInactividad
    QTimer* TInactividad = nullptr;
    InactividadEscritorio inactividad_;
    std::optional<GuardiaInactividad> guardiaInactividad_;  // made at the first tick
    int umbralInactividad_ = 0;             // seconds; 0: never asked
    int umbralElegido_ = 0;                 // the item that mnuUmbralInactividadClick stores
    std::optional<std::int64_t> inactivoDesde_;  // the idle time under way, past the threshold
    bool preguntandoInactividad_ = false;
    void crearMenuInactividad();
    // The submenu's marks and whether the desktop tells idle time, as the submenu opens.
    void ponerMenuInactividad();
    void preguntarInactividad(std::int64_t desde, std::int64_t hasta);
};
