/*
 * Collects a past session's program, date, times and hourly price, and adds it once they hold
 * together. The date, the start and the duration define the session: both ends are computed from
 * them, while the end field only mirrors or sets the duration. Edits lead to comprobar, which
 * shows either a reason, with the accept button disabled, or a summary. aceptar checks again,
 * turns the local times into instants, asking where one is ambiguous, and closes the form only if
 * anadirSesion returns no message. Local times are doubles: whole days from 30 December 1899 plus
 * the fraction of the day.
 */
#include "FormularioSesion.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

#include "CampoFecha.h"
#include "Dialogos.h"
#include "EleccionInstante.h"
#include "FormasSesiones.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "HoraLocal.h"
#include "Reloj.h"

namespace {

QDate aQDate(double dia) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dia))); }
double deQDate(const QDate& d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }
// Rounding keeps a time such as 5:46 from falling a millisecond short when its fraction is not
// exact in binary. A fraction that rounds up to a full day wraps to 0:00 instead of giving an
// invalid QTime.
QTime aQTime(double fechaHora) {
    const auto ms = std::llround((fechaHora - std::floor(fechaHora)) * 86400000.0);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % 86400000));
}
constexpr int kSegundosPorDia = 86400;

// The seconds of a time of day, and a time of day of seconds (modulo a day).
int segundosDe(const QTime& t) { return t.msecsSinceStartOfDay() / 1000; }
// The remainder is taken twice because % keeps the sign in C++: -82800 becomes 3600, that is 1:00.
QTime deSegundos(int segundos) {
    return QTime::fromMSecsSinceStartOfDay(((segundos % kSegundosPorDia + kSegundosPorDia) % kSegundosPorDia) * 1000);
}

// "el 12/12/26 a las 5:46:00 pm".
std::string enTexto(double local) { return "el " + fechaATexto(local) + " a las " + horaATexto(local); }

}  // namespace

// The signals are connected after the fields have their first values, so no handler runs on a
// half-built form; the closing alCambiarPrograma then fills in the price and makes the first
// check.
FormularioSesion::FormularioSesion(Dialogos& dialogos, const std::vector<Programa>& programas,
                                   const std::string& elegido, QWidget* padre)
    : QDialog(padre), dialogos_(dialogos), programas_(programas) {
    setObjectName(QStringLiteral("dlgSesion"));
    setWindowTitle(QStringLiteral("Añadir sesión - Velora"));

    programa_ = new QComboBox(this);
    programa_->setObjectName(QStringLiteral("programa"));
    for (const Programa& p : programas_) programa_->addItem(QString::fromStdString(p.nombre));
    // MatchFixedString compares the whole name without regard to case. Without a match the first
    // program is chosen; an empty list stays without a selection, which comprobar reports.
    const int i = programa_->findText(QString::fromStdString(elegido), Qt::MatchFixedString);
    programa_->setCurrentIndex(i >= 0 ? i : 0);

    // An hour up to now, to the minute.
    const double ahora = std::floor(ahoraFechaHora() * 1440) / 1440;
    // Computed on the full date and time: at 0:20 the start is 23:20 of the day before, and the
    // date field takes that day.
    const double haceUnaHora = ahora - 1.0 / 24;
    const QLocale region = QLocale::system();
    // A date typed is taken whole or refused (CampoFecha.h), never moved to a day within some
    // bound; a day still to come is refused by the check, which says so.
    fecha_ = new CampoFecha(aQDate(haceUnaHora), this);
    fecha_->setObjectName(QStringLiteral("fecha"));
    inicio_ = new QTimeEdit(aQTime(haceUnaHora), this);
    inicio_->setObjectName(QStringLiteral("inicio"));
    fin_ = new QTimeEdit(aQTime(ahora), this);
    fin_->setObjectName(QStringLiteral("fin"));
    // The times as the regional settings write them; the duration with seconds when they have them.
    const QString formatoHora = region.timeFormat(QLocale::ShortFormat);
    for (QTimeEdit* t : {inicio_, fin_}) {
        t->setDisplayFormat(formatoHora);
        t->setWrapping(true);
    }
    duracion_ = new QTimeEdit(QTime(1, 0), this);
    duracion_->setObjectName(QStringLiteral("duracion"));
    // H without an am/pm mark, since this is a length of time and not a clock reading.
    duracion_->setDisplayFormat(formatoHora.contains(u's') ? QStringLiteral("H:mm:ss") : QStringLiteral("H:mm"));
    precio_ = new QLineEdit(this);
    precio_->setObjectName(QStringLiteral("precio"));
    resumen_ = new QLabel(this);
    resumen_->setObjectName(QStringLiteral("resumen"));
    resumen_->setTextFormat(Qt::PlainText);
    resumen_->setWordWrap(true);

    auto* botones = new QDialogButtonBox(Qt::Horizontal, this);
    aceptar_ = botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar_->setObjectName(QStringLiteral("aceptar"));
    aceptar_->setDefault(true);
    QPushButton* cancelar = botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("cancelar"));

    auto* campos = new QFormLayout;
    const auto fila = [&](const char* texto, QWidget* campo, const char* nombre) {
        auto* etiqueta = new QLabel(QString::fromUtf8(texto), this);
        etiqueta->setBuddy(campo);
        campo->setAccessibleName(QString::fromUtf8(nombre));
        campos->addRow(etiqueta, campo);
    };
    fila("&Programa:", programa_, "Programa");
    fila("&Fecha:", fecha_, "Fecha");
    fecha_->texto()->setAccessibleName(QStringLiteral("Fecha"));
    fila("&Inicio:", inicio_, "Inicio");
    fila("F&in:", fin_, "Fin");
    fila("&Duración:", duracion_, "Duración");
    fila("P&recio hora:", precio_, "Precio hora");
    auto* disposicion = new QVBoxLayout(this);
    disposicion->addLayout(campos);
    disposicion->addWidget(resumen_);
    disposicion->addWidget(botones);
    // The dialog keeps to its size hint, so it follows the summary as its text wraps onto more or
    // fewer lines; the minimum width below keeps the label from becoming a narrow column.
    disposicion->setSizeConstraint(QLayout::SetFixedSize);
    resumen_->setMinimumWidth(fontMetrics().averageCharWidth() * 50);

    connect(programa_, &QComboBox::currentIndexChanged, this, [this] { alCambiarPrograma(); });
    connect(fecha_, &CampoFecha::elegida, this, [this] { comprobar(); });
    connect(fecha_, &CampoFecha::rechazada, this, [this](const QString& mensaje) { dialogos_.mensaje(this, mensaje); });
    connect(inicio_, &QTimeEdit::timeChanged, this, [this] { alCambiarInicio(); });
    connect(fin_, &QTimeEdit::timeChanged, this, [this] { alCambiarFin(); });
    connect(duracion_, &QTimeEdit::timeChanged, this, [this] { alCambiarDuracion(); });
    connect(precio_, &QLineEdit::textChanged, this, [this] { comprobar(); });
    connect(aceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    alCambiarPrograma();
}

double FormularioSesion::inicioLocal() const {
    return deQDate(fecha_->fecha()) + static_cast<double>(segundosDe(inicio_->time())) / kSegundosPorDia;
}

// Adds the duration instead of reading the end field, which has no day: 23:30 plus 1:00 falls at
// 0:30 of the next day. The duration field stops short of 24 hours, and so does a session.
double FormularioSesion::finLocal() const {
    return inicioLocal() + static_cast<double>(segundosDe(duracion_->time())) / kSegundosPorDia;
}

// Gives nothing for text that is not a number, for a negative one and for one that is not finite;
// 0 is a valid price.
std::optional<double> FormularioSesion::precio() const {
    try {
        const double p = textoAReal(precio_->text().trimmed().toStdString());
        if (std::isfinite(p) && p >= 0) return p;
    } catch (const std::exception&) {  // not a number in the regional form
    }
    return std::nullopt;
}

void FormularioSesion::alCambiarPrograma() {
    const int i = programa_->currentIndex();
    // Replaces a price typed by hand. If the new program has the same price, textChanged is not
    // emitted, hence the explicit check that follows.
    if (i >= 0) precio_->setText(QString::fromStdString(realATexto(programas_.at(static_cast<std::size_t>(i)).precioHora)));
    comprobar();
}

// The end follows the start, keeping the duration.
void FormularioSesion::alCambiarInicio() { alCambiarDuracion(); }

// An end at or before the start's time of day is on the next day.
void FormularioSesion::alCambiarFin() {
    // Without the blocker the new duration would call alCambiarDuracion, which sets the end again.
    const QSignalBlocker bloqueo(duracion_);
    // From 23:30 to 0:30 is 1800 - 84600 = -82800 seconds, which wraps to 1:00. Equal times give
    // 0:00, which comprobar refuses.
    duracion_->setTime(deSegundos(segundosDe(fin_->time()) - segundosDe(inicio_->time())));
    comprobar();
}

void FormularioSesion::alCambiarDuracion() {
    const QSignalBlocker bloqueo(fin_);
    // 23:30 plus 1:00 is 88200 seconds, shown as 0:30; the change of day is not lost, as finLocal
    // works from the duration.
    fin_->setTime(deSegundos(segundosDe(inicio_->time()) + segundosDe(duracion_->time())));
    comprobar();
}

void FormularioSesion::comprobar() {
    std::string motivo;
    const double inicio = inicioLocal(), fin = finLocal();
    // Each list holds the instants that a local time can stand for: none if the clocks skip it,
    // two if they show it twice. The tests below go in order, and the one for empty lists has to
    // precede the use of front().
    const std::vector<std::int64_t> desde = instantesDeFechaHoraLocal(inicio), hasta = instantesDeFechaHoraLocal(fin);
    const std::optional<double> p = precio();
    if (programa_->count() == 0) {
        motivo = "No hay ningún programa al que añadir la sesión: añádalo primero.";
    } else if (!p) {
        motivo = "El precio por hora ha de ser un número de 0 en adelante.";
    } else if (segundosDe(duracion_->time()) == 0) {
        motivo = "El fin ha de ser posterior al inicio.";
    } else if (desde.empty() || hasta.empty()) {
        const double local = desde.empty() ? inicio : fin;
        motivo = std::string(desde.empty() ? "El inicio es " : "El fin es ") + enTexto(local) + ". " +
                 instanteDeFechaHora(FechaHoraEscrita::deFechaHora(local)).motivo;
    } else if (hasta.front() > instanteUtc()) {
        motivo = "El fin de la sesión, " + enTexto(fin) + ", todavía no ha llegado.";
    }
    // aceptar reads the button's state as the result of this check.
    aceptar_->setEnabled(motivo.empty());
    if (!motivo.empty()) {
        resumen_->setText(QString::fromStdString(motivo));
        return;
    }
    std::string texto = fechaATexto(inicio) == fechaATexto(fin)
                            ? "El " + fechaATexto(inicio) + " de " + horaATexto(inicio) + " a " + horaATexto(fin)
                            : "Del " + fechaATexto(inicio) + " a las " + horaATexto(inicio) + " al " + fechaATexto(fin) +
                                  " a las " + horaATexto(fin);
    if (desde.size() == 1 && hasta.size() == 1) {
        // The difference is between real instants in milliseconds, so a clock change counts: from
        // 1:30 to 3:30, with 2:00 moved on to 3:00, is 3600000 / 60000 = 60 minutes.
        const double minutos = static_cast<double>(hasta.front() - desde.front()) / 60000;
        texto += ": " + duracionHorasMinutos(minutos) + " h, " + importeRegional(importeDe(minutos, *p)) + ".";
    } else {
        // No duration or amount is given while an end is ambiguous. If both are, the text names
        // the start.
        texto += ". " + horaATexto(desde.size() > 1 ? inicio : fin) +
                 " se da dos veces ese día: al aceptar se preguntará cuál de las dos es.";
    }
    resumen_->setText(QString::fromStdString(texto));
}

void FormularioSesion::aceptar() {
    // Checked anew, since the result also depends on the current time.
    comprobar();
    if (!aceptar_->isEnabled()) return;
    const EleccionInstante elegir = eleccionConPregunta(dialogos_, this);
    InstanteEscrito instantes[] = {instanteDeFechaHora(FechaHoraEscrita::deFechaHora(inicioLocal()), elegir), {}};
    // The end is resolved only once the start has an instant, so cancelling the first question
    // does not bring up a second.
    if (instantes[0].instante) instantes[1] = instanteDeFechaHora(FechaHoraEscrita::deFechaHora(finLocal()), elegir);
    for (const InstanteEscrito& i : instantes)
        if (!i.instante) {  // cancelled: the form stays as it is
            // A result with neither instant nor message leaves the form without a further box.
            if (!i.mensaje.empty()) dialogos_.mensaje(this, QString::fromStdString(i.mensaje));
            return;
        }
    const std::string nombre = programas_.at(static_cast<std::size_t>(programa_->currentIndex())).nombre;
    respuesta_ = anadirSesion(nombre, *instantes[0].instante, *instantes[1].instante, precio());
    // A message from anadirSesion is shown and the form stays open with its fields as typed.
    if (!respuesta_.mensaje.empty()) {
        dialogos_.mensaje(this, QString::fromStdString(respuesta_.mensaje));
        return;
    }
    accept();
}
