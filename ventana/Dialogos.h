#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QWidget;
class DialogoGuardar;

// The application's message box, input box, error box and save dialog. Every text shown is
// recorded in `mostrados()`. Tests may queue answers (`encolar...`): a queued answer is used
// instead of opening the dialog; without one the real dialog opens, unless `sinVentanas` is on,
// in which case every dialog is answered as if closed with its close box.
class Dialogos {
public:
    enum class Clase { Mensaje, Pregunta, Entrada, FechaHora, Error, Guardar, Formulario };

    struct Mostrado {
        Clase clase;
        QString titulo;
        QString texto;           // message, prompt, or the save dialog's title
        QString predeterminado;  // the input box's preset text; a question's default button
        QString detalle;         // the error box's sentence on what the failure left as it was
    };

    // The title of every message box and error box.
    static inline const QString kTituloAplicacion = QStringLiteral("Velora");

    // Modal message box centred on the screen: no icon, one "Aceptar" button that Enter, Esc
    // and the close box all press; the text is wrapped at half the screen's width.
    void mensaje(QWidget* padre, const QString& texto);

    // Modal question box centred on the screen, as the message box, with one button for each of
    // `botones` ("Sí", "No"); `predeterminado` is the one Enter presses. Returns the index of the
    // button pressed, or -1 after Esc or the close box. In tests a queued answer names the button
    // by its caption; a queued cancel is the close box.
    int pregunta(QWidget* padre, const QString& texto, const QStringList& botones, int predeterminado);

    // Modal box asking a date and a time of day, centred on the screen: the date in an editable
    // list that offers `fechas` (the first chosen), the time in a field preset with `hora`.
    // Returns the two texts as typed after "Aceptar", std::nullopt after "Cancelar", Esc or the
    // close box. In tests a queued answer is "<date>\n<time>".
    std::optional<std::pair<QString, QString>> fechaHora(QWidget* padre, const QString& titulo, const QString& indicacion,
                                                         const QStringList& fechas, const QString& hora);

    // Modal input box centred on the screen, with a field of at most 255 characters preset
    // with `predeterminado`, all of it selected. Returns the edited text after "Aceptar", and
    // `predeterminado` unchanged after "Cancelar", Esc or the close box.
    QString entrada(QWidget* padre, const QString& titulo, const QString& indicacion, const QString& predeterminado);

    // A form of the window's own (the history's session form), run modally and centred on the
    // screen; true when it was accepted. In tests a queued cancel, or `sinVentanas` with nothing
    // queued, answers it as closed by its close box without opening it; a form is filled by
    // driving its widgets, and a queued answer is left for the dialogs that it opens itself.
    bool formulario(QWidget* padre, QDialog& dialogo);

    // Error box: stop icon, the application title and an OK button. A full stop is appended
    // when the message's last character has a code above that of the full stop. `detalle`,
    // when given, follows the message as a paragraph of its own.
    void error(QWidget* padre, const QString& mensaje, const QString& detalle = {});

    // Opens the save dialog with the settings of `dialogo`, in the folder of the path last
    // confirmed (the home folder instead of one that no longer exists or lies on a kernel file
    // system such as /proc). Returns the confirmed path, or std::nullopt when the user cancels.
    // A confirmed path and filter are stored back.
    std::optional<QString> guardar(QWidget* padre, DialogoGuardar& dialogo);

    // The message with the error box's full-stop rule applied ("Disco lleno" -> "Disco lleno.",
    // "Error." stays, "(x)" stays since ")" comes before "." in the character table).
    static QString conPuntoFinal(const QString& mensaje);

    // Tests: the next dialog is answered with `texto` (an input box returns it, a save dialog
    // takes it as the chosen path) or, for encolarCancelar, as if closed without accepting.
    void encolarRespuesta(const QString& texto);
    void encolarCancelar();
    void sinVentanas(bool activo) { sinVentanas_ = activo; }

    const std::vector<Mostrado>& mostrados() const { return mostrados_; }
    void olvidarMostrados() { mostrados_.clear(); }

private:
    struct Respuesta {
        bool aceptada;
        QString texto;
    };
    enum class Turno { Abrir, Aceptada, Cancelada };

    // Whether the next dialog is to open, or is answered by a queued answer (its text in
    // `texto`) or by `sinVentanas`.
    Turno siguienteRespuesta(QString& texto);

    std::deque<Respuesta> respuestas_;
    std::vector<Mostrado> mostrados_;
    // Starts on where a test's stand-ins say so (Entorno.h), so that a dialog during the
    // window's creation does not open either.
    bool sinVentanas_ = sinVentanasDelEntorno();
    static bool sinVentanasDelEntorno();
};
