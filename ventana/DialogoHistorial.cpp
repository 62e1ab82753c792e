#include "DialogoHistorial.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <cmath>

#include "ArchivoInforme.h"
#include "CampoFecha.h"
#include "DialogoGuardar.h"
#include "Dialogos.h"
#include "SesionesAnuales.h"
#include "FormularioSesion.h"
#include "ModeloSesiones.h"
#include "FormasSesiones.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "Reloj.h"
#include "VigilanteArchivo.h"

namespace {

// The period list, in the order shown; the last entry takes the two dates.
const std::pair<const char*, PeriodoNombrado> kPeriodos[] = {
    {"Hoy", PeriodoNombrado::hoy},          {"Ayer", PeriodoNombrado::ayer},
    {"Esta semana", PeriodoNombrado::estaSemana}, {"Semana pasada", PeriodoNombrado::semanaPasada},
    {"Este mes", PeriodoNombrado::esteMes}, {"Mes pasado", PeriodoNombrado::mesPasado},
    {"Este año", PeriodoNombrado::esteAnio}, {"Todo", PeriodoNombrado::todo},
};
constexpr int kDesdeHasta = 8;
constexpr char kTodos[] = "Todos";

// A date-time value as a QDate, and back.
QDate aQDate(double dia) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dia))); }
double deQDate(const QDate& d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }

// A table cell that sorts by `clave` rather than by its text.

}  // namespace

DialogoHistorial::DialogoHistorial(Dialogos& dialogos, const std::string& programa, QWidget* padre)
    : QDialog(padre), dialogos_(dialogos) {
    setObjectName(QStringLiteral("dlgHistorial"));
    setWindowTitle(QStringLiteral("Historial - Velora"));
    setAccessibleName(QStringLiteral("Historial de sesiones"));

    periodo_ = new QComboBox(this);
    periodo_->setObjectName(QStringLiteral("periodo"));
    for (const auto& p : kPeriodos) periodo_->addItem(QString::fromUtf8(p.first));
    periodo_->addItem(QStringLiteral("Desde–Hasta"));
    periodo_->setCurrentIndex(4);  // this month: what is billed next
    const QDate hoy = aQDate(ahoraFechaHora());
    desde_ = new CampoFecha(hoy.addDays(1 - hoy.day()), this);
    desde_->setObjectName(QStringLiteral("desde"));
    hasta_ = new CampoFecha(hoy, this);
    hasta_->setObjectName(QStringLiteral("hasta"));
    for (CampoFecha* e : {desde_, hasta_}) e->setEnabled(false);
    programa_ = new QComboBox(this);
    programa_->setObjectName(QStringLiteral("programa"));

    // A model over the sessions, each cell's text made when it is drawn: a month or years of
    // sessions show and sort at once.
    modelo_ = new ModeloSesiones(this);
    tabla_ = new QTableView(this);
    tabla_->setObjectName(QStringLiteral("tabla"));
    tabla_->setModel(modelo_);
    tabla_->setWordWrap(false);
    tabla_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla_->setSortingEnabled(true);
    tabla_->sortByColumn(1, Qt::AscendingOrder);  // by date and time until the user picks a column
    tabla_->verticalHeader()->setVisible(false);
    tabla_->horizontalHeader()->setStretchLastSection(false);  // each column as wide as its contents
    tabla_->setTabKeyNavigation(false);  // Tab leaves the table, as in every other list
    totales_ = new QLabel(this);
    totales_->setObjectName(QStringLiteral("totales"));
    totales_->setTextFormat(Qt::PlainText);
    totales_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    totales_->setFocusPolicy(Qt::StrongFocus);  // screen readers reach the totals by Tab

    auto* anadir = new QPushButton(QStringLiteral("&Añadir sesión…"), this);
    anadir->setObjectName(QStringLiteral("BAnadirSesion"));
    quitar_ = new QPushButton(QStringLiteral("&Quitar sesión"), this);
    quitar_->setObjectName(QStringLiteral("BQuitarSesion"));
    auto* exportar = new QPushButton(QStringLiteral("&Exportar…"), this);
    exportar->setObjectName(QStringLiteral("BExportar"));
    auto* cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BCerrarHistorial"));

    // Enter in the table or a field writes nothing: no button is the default one.
    for (QPushButton* b : {anadir, quitar_, exportar, cerrar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The totals scroll within a few lines of their own, so that many programs leave the table
    // its rows.
    marcoTotales_ = new QScrollArea(this);
    marcoTotales_->setObjectName(QStringLiteral("marcoTotales"));
    marcoTotales_->setWidget(totales_);
    marcoTotales_->setWidgetResizable(true);
    marcoTotales_->setFrameShape(QFrame::NoFrame);
    marcoTotales_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const auto etiqueta = [this](const char* texto, QWidget* de) {
        auto* l = new QLabel(QString::fromUtf8(texto), this);
        l->setBuddy(de);
        return l;
    };
    auto* filtros = new QGridLayout;
    filtros->addWidget(etiqueta("&Periodo:", periodo_), 0, 0);
    filtros->addWidget(periodo_, 0, 1);
    filtros->addWidget(etiqueta("&Desde:", desde_), 0, 2);
    filtros->addWidget(desde_, 0, 3);
    filtros->addWidget(etiqueta("&Hasta:", hasta_), 0, 4);
    filtros->addWidget(hasta_, 0, 5);
    filtros->addWidget(etiqueta("P&rograma:", programa_), 1, 0);
    filtros->addWidget(programa_, 1, 1, 1, 5);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {anadir, quitar_, exportar}) botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(cerrar);
    // Which period a session that runs past midnight falls in.
    auto* diaDeSesion = new QLabel(QStringLiteral("Cada sesión cuenta entera en el día en que empieza."), this);
    diaDeSesion->setObjectName(QStringLiteral("diaDeSesion"));
    auto* disposicion = new QVBoxLayout(this);
    disposicion->addLayout(filtros);
    disposicion->addWidget(diaDeSesion);
    disposicion->addWidget(tabla_, 1);
    disposicion->addWidget(marcoTotales_);
    disposicion->addLayout(botones);

    // Names and descriptions for screen readers.
    periodo_->setAccessibleName(QStringLiteral("Periodo"));
    desde_->setAccessibleName(QStringLiteral("Desde"));
    hasta_->setAccessibleName(QStringLiteral("Hasta"));
    desde_->texto()->setAccessibleName(QStringLiteral("Desde"));
    hasta_->texto()->setAccessibleName(QStringLiteral("Hasta"));
    programa_->setAccessibleName(QStringLiteral("Programa"));
    tabla_->setAccessibleName(QStringLiteral("Sesiones"));
    tabla_->setAccessibleDescription(
        QStringLiteral("Una fila por sesión; se ordena por la columna cuyo encabezado se pulse"));
    totales_->setAccessibleName(QStringLiteral("Totales"));
    anadir->setAccessibleDescription(QStringLiteral("Añade una sesión de trabajo hecho fuera del ordenador"));
    quitar_->setAccessibleDescription(QStringLiteral("Quita la sesión elegida y resta sus minutos del total"));
    exportar->setAccessibleDescription(QStringLiteral("Guarda las sesiones mostradas en un archivo CSV"));

    dlgExportar_ = new DialogoGuardar(this);
    dlgExportar_->setObjectName(QStringLiteral("dlgExportar"));
    dlgExportar_->titulo = QStringLiteral("Exportar sesiones…");
    dlgExportar_->nombreArchivo = QStringLiteral("sesiones");
    dlgExportar_->extensionPorDefecto = QStringLiteral("csv");
    dlgExportar_->filtro = QStringLiteral("Archivos CSV|*.csv|Todos los ficheros|*.*");

    connect(periodo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        desde_->setEnabled(i == kDesdeHasta);
        hasta_->setEnabled(i == kDesdeHasta);
        fijarFechas();
        protegido([this] { mostrarOLeer(); });
    });
    // Supr on the table removes the session chosen, after the same question as the button.
    auto* suprimir = new QShortcut(QKeySequence::Delete, tabla_);
    suprimir->setContext(Qt::WidgetWithChildrenShortcut);
    connect(suprimir, &QShortcut::activated, this, [this] { protegido([this] { quitarSesionClick(); }); });
    // The file followed as the main window follows it: a change read once it has settled.
    relectura_ = new QTimer(this);
    relectura_->setSingleShot(true);
    relectura_->setInterval(kCalmaMs);
    connect(relectura_, &QTimer::timeout, this, [this] { protegido([this] { leer(); }); });
    vigilante_ = new VigilanteArchivo(this);
    connect(vigilante_, &VigilanteArchivo::cambio, relectura_, qOverload<>(&QTimer::start));
    // A choice of period or program shows what was read; a change of the file reads again, and
    // so does a period that reaches a year whose file was not read.
    const auto alElegir = [this] { protegido([this] { mostrarOLeer(); }); };
    for (CampoFecha* e : {desde_, hasta_}) {
        connect(e, &CampoFecha::elegida, this, alElegir);
        connect(e, &CampoFecha::rechazada, this, [this](const QString& mensaje) { dialogos_.mensaje(this, mensaje); });
    }
    connect(programa_, &QComboBox::currentIndexChanged, this, alElegir);
    connect(anadir, &QPushButton::clicked, this, [this] { protegido([this] { anadirSesionClick(); }); });
    connect(quitar_, &QPushButton::clicked, this, [this] { protegido([this] { quitarSesionClick(); }); });
    connect(exportar, &QPushButton::clicked, this, [this] { protegido([this] { exportarClick(); }); });
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);

    protegido([this] { leer(); });
    const int i = programa_->findText(QString::fromStdString(programa), Qt::MatchFixedString);
    if (i > 0) programa_->setCurrentIndex(i);

    fijarFechas();
    ajustarTamano();
}

void DialogoHistorial::ajustarTamano() {
    // Every column whole (the amounts are the last one) and ten rows at least; the totals take
    // up to six lines before they scroll.
    const QFontMetrics medida = fontMetrics();
    const int marco = 2 * tabla_->frameWidth() + tabla_->verticalScrollBar()->sizeHint().width();
    const int margenes = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const int fila = std::max(tabla_->verticalHeader()->defaultSectionSize(), medida.height());
    tabla_->setMinimumHeight(tabla_->horizontalHeader()->sizeHint().height() + 10 * fila + 2 * tabla_->frameWidth() +
                             tabla_->horizontalScrollBar()->sizeHint().height());
    const int lineas = std::max<int>(1, static_cast<int>(totales_->text().count(u'\n')) + 1);
    marcoTotales_->setFixedHeight(std::min(lineas, 6) * totales_->fontMetrics().lineSpacing() +
                                  totales_->contentsMargins().top() + totales_->contentsMargins().bottom() + 2);
    // The columns as their contents sized them (mostrar), none stretched.
    const int ancho = tabla_->horizontalHeader()->length();
    QSize tamano(std::max(ancho, medida.averageCharWidth() * 80) + marco + margenes, medida.height() * 24);
    tamano = tamano.expandedTo(minimumSizeHint()).expandedTo(size());
    if (const QScreen* pantalla = screen()) tamano = tamano.boundedTo(pantalla->availableGeometry().size() * 9 / 10);
    if (tamano != size()) resize(tamano);
}

void DialogoHistorial::fijarFechas() {
    const int i = periodo_->currentIndex();
    if (i == kDesdeHasta) return;
    Periodo p = periodo();
    if (!p.desde || !p.hasta) {
        // "Todo": from the first session's day to the last one's (today without sessions).
        const double hoy = std::floor(ahoraFechaHora());
        std::optional<double> primero, ultimo;
        for (const HistorialPrograma& h : historial_)
            for (const Sesion& s : h.sesiones) {
                const double dia = diaLocal(s.inicio, s.desfaseInicio);
                primero = std::min(primero.value_or(dia), dia);
                ultimo = std::max(ultimo.value_or(dia), dia);
            }
        p.desde = p.desde.value_or(primero.value_or(hoy));
        p.hasta = p.hasta.value_or(std::max(ultimo.value_or(hoy), *p.desde));
    }
    desde_->fijarFecha(aQDate(*p.desde));
    hasta_->fijarFecha(aQDate(*p.hasta));
}

template <typename F>
void DialogoHistorial::protegido(F&& accion) {
    try {
        accion();
    } catch (const std::exception& e) {
        dialogos_.error(this, QString::fromStdString(e.what()));
    }
}

Periodo DialogoHistorial::periodo() const {
    const int i = periodo_->currentIndex();
    if (i == kDesdeHasta) return {deQDate(desde_->fecha()), deQDate(hasta_->fecha())};
    return periodoNombrado(kPeriodos[i].second, ahoraFechaHora());
}

void DialogoHistorial::leer() {
    // The session chosen stays chosen when it is still there.
    std::optional<std::pair<std::string, std::int64_t>> elegida;
    if (const Sesion* s = sesionElegida()) elegida = {*s->programa, s->clave};
    if (leyendo_) {  // a change during a read: read again once it is over
        relectura_->start();
        return;
    }
    vigilante_->vigilar();
    std::vector<HistorialPrograma> leido = leerSinBloquear();
    modelo_->fijar({}, {});  // the rows point into the history that is replaced
    historial_ = std::move(leido);
    // The program list, keeping the choice.
    const QString elegido = programa_->currentText();
    {
        const QSignalBlocker bloqueo(programa_);
        programa_->clear();
        programa_->addItem(QString::fromUtf8(kTodos));
        for (const HistorialPrograma& h : historial_)
            programa_->addItem(QString::fromStdString(h.programa) +
                               (h.eliminado ? QString::fromUtf8(kMarcaEliminado) : QString()));
        const int i = programa_->findText(elegido);
        programa_->setCurrentIndex(std::max(i, 0));
    }
    mostrar();
    if (!elegida) return;
    if (const std::optional<int> fila = modelo_->filaDe(elegida->first, elegida->second)) tabla_->selectRow(*fila);
}

std::vector<HistorialPrograma> DialogoHistorial::leerSinBloquear() {
    // Years of sessions take a while to read: the read runs on a thread of its own while the
    // window's events go on (the main window's clock keeps ticking), no input taken meanwhile.
    // Closed months' sessions come from the year files that the period reaches.
    leyendo_ = true;
    const Periodo alcance = periodo();
    std::vector<HistorialPrograma> leido;
    std::exception_ptr fallo;
    QEventLoop bucle;
    std::thread hilo([&] {
        try {
            leido = leerHistorial(alcance);
        } catch (...) {
            fallo = std::current_exception();
        }
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bucle.exec(QEventLoop::ExcludeUserInputEvents);
    hilo.join();
    leyendo_ = false;
    if (fallo) std::rethrow_exception(fallo);
    alcance_ = alcance;
    return leido;
}

void DialogoHistorial::mostrarOLeer() {
    if (alcanceCubre(alcance_, periodo())) mostrar();
    else leer();
}

const Sesion* DialogoHistorial::sesionElegida() const {
    const QModelIndexList elegidas = tabla_->selectionModel()->selectedRows();
    return elegidas.isEmpty() ? nullptr : modelo_->sesion(elegidas.first().row());
}

void DialogoHistorial::mostrar() {
    const int programa = programa_->currentIndex() - 1;  // -1: all
    const Periodo p = periodo();
    std::vector<const Sesion*> filas;
    std::vector<const SesionDanada*> danadas;
    for (std::size_t n = 0; n < historial_.size(); ++n) {
        if (programa >= 0 && static_cast<std::size_t>(programa) != n) continue;
        const HistorialPrograma& h = historial_[n];
        for (const Sesion& s : h.sesiones)
            if (p.contiene(s)) filas.push_back(&s);
        // A damaged line has no day to tell its period by: it shows in every one.
        for (const SesionDanada& d : h.danadas) danadas.push_back(&d);
    }
    // The figures of the same rule as every other view of the history: each session's amount to
    // the cent, and their sum.
    const TotalesPeriodo t = totalesDe(filas);
    QStringList totales;
    if (!danadas.empty())
        totales << (danadas.size() == 1
                        ? QStringLiteral("1 sesión dañada no se ha sumado (marcada en la tabla).")
                        : QStringLiteral("%1 sesiones dañadas no se han sumado (marcadas en la tabla).").arg(danadas.size()));
    for (std::size_t n = 0; n < historial_.size(); ++n) {
        if (programa >= 0 && static_cast<std::size_t>(programa) != n) continue;
        const HistorialPrograma& h = historial_[n];
        const auto suyo = std::find_if(t.programas.begin(), t.programas.end(),
                                       [&](const auto& x) { return x.first == h.programa; });
        if (suyo == t.programas.end() && programa < 0) continue;
        const Totales del = suyo == t.programas.end() ? Totales{} : suyo->second;
        QString linea = QStringLiteral("%1: %2 h, %3")
                            .arg(QString::fromStdString(h.programa), QString::fromStdString(duracionHorasMinutos(del.minutos)),
                                 QString::fromStdString(importeRegional(del.importe())));
        // Minutes from before the history are in no period: said for "Todo" only.
        if (!p.desde && !p.hasta && std::fabs(h.sinDesglose) >= 0.5 / 60)
            linea += QStringLiteral(" (y %1 h sin desglose)").arg(QString::fromStdString(duracionHorasMinutos(h.sinDesglose)));
        totales << linea;
    }
    totales << QStringLiteral("Total: %1 h, %2")
                   .arg(QString::fromStdString(duracionHorasMinutos(t.total.minutos)),
                        QString::fromStdString(importeRegional(t.total.importe())));
    totales_->setText(totales.join(u'\n'));
    totales_->setAccessibleName(QStringLiteral("Totales: ") + totales.join(QStringLiteral("; ")));
    // With more lines than the totals show, the overall total (the last line) is the one in view.
    QTimer::singleShot(0, marcoTotales_, [this] {
        marcoTotales_->verticalScrollBar()->setValue(marcoTotales_->verticalScrollBar()->maximum());
    });

    const bool haySesiones = !filas.empty();
    modelo_->fijar(std::move(filas), std::move(danadas));
    tabla_->resizeColumnsToContents();
    quitar_->setEnabled(haySesiones);
    if (periodo_->currentIndex() != kDesdeHasta && !periodo().desde) fijarFechas();  // "Todo" spans what was read
    ajustarTamano();
}

std::vector<Sesion> DialogoHistorial::sesionesMostradas() const {
    std::vector<Sesion> r;
    for (int fila = 0; fila < modelo_->rowCount(); ++fila)
        if (const Sesion* s = modelo_->sesion(fila)) r.push_back(*s);
    return r;
}

void DialogoHistorial::anadirSesionClick() {
    std::vector<FormularioSesion::Programa> programas;
    for (const HistorialPrograma& h : historial_)
        if (!h.eliminado && h.legible) programas.push_back({h.programa, h.precioHora});
    FormularioSesion formulario(dialogos_, programas, programa_->currentText().toStdString(), this);
    if (dialogos_.formulario(this, formulario)) leer();
}

void DialogoHistorial::quitarSesionClick() {
    if (tabla_->selectionModel()->selectedRows().isEmpty()) {
        dialogos_.mensaje(this, QStringLiteral("Elija en la tabla la sesión que quiere quitar."));
        return;
    }
    const Sesion* elegida = sesionElegida();
    if (!elegida) {
        dialogos_.mensaje(this, QStringLiteral("Esa línea está dañada: no es una sesión que se pueda quitar. Corríjala en el "
                                               "archivo de configuración o quítela de él."));
        return;
    }
    const Sesion s = *elegida;
    const double inicio = fechaHoraDeSesion(s.inicio, s.desfaseInicio);
    const QString pregunta =
        QStringLiteral("¿Quitar la sesión de «%1» del %2 a las %3 (%4 h, %5) y restar sus minutos del total?")
            .arg(QString::fromStdString(*s.programa), QString::fromStdString(fechaATexto(inicio)),
                 QString::fromStdString(horaATexto(inicio)), QString::fromStdString(duracionHorasMinutos(s.minutos)),
                 QString::fromStdString(importeRegional(s.importe())));
    if (dialogos_.pregunta(this, pregunta, {QStringLiteral("Sí"), QStringLiteral("No")}, 1) != 0) return;
    const Respuesta r = quitarSesion(*s.programa, s.clave);
    if (!r.mensaje.empty()) dialogos_.mensaje(this, QString::fromStdString(r.mensaje));
    leer();
}

void DialogoHistorial::exportarClick() {
    // The name offered says the period (a month, a day, or both ends), in the folder of the last
    // export, or else in the user's documents.
    const Periodo p = periodo();
    QString nombre = QStringLiteral("velora-sesiones");
    if (p.desde && p.hasta) {
        const QDate desde = aQDate(*p.desde), hasta = aQDate(*p.hasta);
        if (desde == hasta) nombre += desde.toString(QStringLiteral("-yyyy-MM-dd"));
        else if (desde.day() == 1 && hasta == desde.addMonths(1).addDays(-1)) nombre += desde.toString(QStringLiteral("-yyyy-MM"));
        else nombre += desde.toString(QStringLiteral("-yyyy-MM-dd")) + hasta.toString(QStringLiteral("_yyyy-MM-dd"));
    }
    const QFileInfo anterior(dlgExportar_->nombreArchivo);
    const QString carpeta = anterior.isAbsolute() ? anterior.path()
                                                  : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dlgExportar_->nombreArchivo = carpeta + u'/' + nombre + QStringLiteral(".csv");
    const std::optional<QString> ruta = dialogos_.guardar(this, *dlgExportar_);
    if (!ruta) return;
    const std::string csv = sesionesParaHojaDeCalculo(sesionesMostradas());
    guardarArchivoInforme(*ruta, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
}
