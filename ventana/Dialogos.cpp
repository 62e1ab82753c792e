#include "Dialogos.h"

#include <QDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "DialogoGuardar.h"
#include "EntornoVentana.h"
#include "SistemaArchivos.h"

namespace {

QScreen* pantallaDe(QWidget* padre) {
    if (padre && padre->screen()) return padre->screen();
    return QGuiApplication::primaryScreen();
}

// Runs a dialog modally, centred on the screen rather than over its parent.
int ejecutarCentrado(QDialog& dialogo, QWidget* padre) {
    dialogo.adjustSize();
    if (QScreen* pantalla = pantallaDe(padre)) {
        QRect marco = dialogo.frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        dialogo.move(marco.topLeft());
    }
    return dialogo.exec();
}

// The save dialog's file types and icons, told by the names alone. Qt's own provider reads the
// start of every file whose name says nothing, on the window's thread, and reading some files
// of /proc or /dev blocks for ever: the dialog would freeze the window in such a folder.
class IconosPorNombre : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QFileIconProvider::type(info);
        const QMimeType tipo = tipos_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return tipo.comment().isEmpty() ? tipo.name() : tipo.comment();
    }

private:
    QMimeDatabase tipos_;
};

}  // namespace

Dialogos::Turno Dialogos::siguienteRespuesta(QString& texto) {
    if (!respuestas_.empty()) {
        const Respuesta respuesta = respuestas_.front();
        respuestas_.pop_front();
        texto = respuesta.texto;
        return respuesta.aceptada ? Turno::Aceptada : Turno::Cancelada;
    }
    return sinVentanas_ ? Turno::Cancelada : Turno::Abrir;
}

void Dialogos::encolarRespuesta(const QString& texto) { respuestas_.push_back({true, texto}); }
void Dialogos::encolarCancelar() { respuestas_.push_back({false, QString()}); }

namespace {

// The message box's text label, wrapped at half the screen's width; shorter texts keep their
// own width.
QLabel* etiquetaDeMensaje(QDialog& caja, QWidget* padre, const QString& texto) {
    auto* etiqueta = new QLabel(texto, &caja);
    etiqueta->setObjectName(QStringLiteral("texto"));
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setWordWrap(true);
    int mitad = 400;
    if (QScreen* pantalla = pantallaDe(padre)) mitad = pantalla->availableGeometry().width() / 2;
    const QRect necesario = etiqueta->fontMetrics().boundingRect(QRect(0, 0, mitad, 0), Qt::TextWordWrap, texto);
    etiqueta->setFixedWidth(qMin(mitad, necesario.width() + 1));
    return etiqueta;
}

// The message box and the question box: the text, and a centred row of `botones` of which
// `predeterminado` is the one Enter presses. The index of the button pressed, or -1 after Esc
// or the close box.
int cajaConBotones(QWidget* padre, const QString& nombre, const QString& texto, const QStringList& botones,
                   int predeterminado) {
    QDialog caja(padre);
    caja.setObjectName(nombre);
    caja.setWindowTitle(Dialogos::kTituloAplicacion);
    QLabel* etiqueta = etiquetaDeMensaje(caja, padre, texto);
    auto* fila = new QDialogButtonBox(Qt::Horizontal, &caja);
    fila->setCenterButtons(true);
    for (qsizetype i = 0; i < botones.size(); ++i) {
        // Each button in its own role keeps the given order whatever the style's button layout.
        QPushButton* boton = fila->addButton(botones[i], QDialogButtonBox::ActionRole);
        boton->setObjectName(QStringLiteral("boton%1").arg(i));
        boton->setDefault(i == predeterminado);
        QObject::connect(boton, &QPushButton::clicked, &caja, [&caja, i] { caja.done(static_cast<int>(i) + 1); });
    }
    auto* disposicion = new QVBoxLayout(&caja);
    disposicion->addWidget(etiqueta);
    disposicion->addWidget(fila);
    disposicion->setSizeConstraint(QLayout::SetFixedSize);
    // Esc and the close box reject: 0, which is -1 once the buttons' + 1 is taken off.
    return ejecutarCentrado(caja, padre) - 1;
}

// "Aceptar" (the default) and "Cancelar" for `caja`, accepting and rejecting it.
QDialogButtonBox* botonesAceptarCancelar(QDialog& caja) {
    auto* botones = new QDialogButtonBox(Qt::Horizontal, &caja);
    QPushButton* aceptar = botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    aceptar->setDefault(true);
    QObject::connect(botones, &QDialogButtonBox::accepted, &caja, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &caja, &QDialog::reject);
    return botones;
}

}  // namespace

bool Dialogos::formulario(QWidget* padre, QDialog& dialogo) {
    mostrados_.push_back({Clase::Formulario, dialogo.windowTitle(), dialogo.windowTitle(), {}, {}});
    if (!respuestas_.empty() && !respuestas_.front().aceptada) {
        respuestas_.pop_front();
        return false;
    }
    if (respuestas_.empty() && sinVentanas_) return false;
    return ejecutarCentrado(dialogo, padre) == QDialog::Accepted;
}

void Dialogos::mensaje(QWidget* padre, const QString& texto) {
    mostrados_.push_back({Clase::Mensaje, kTituloAplicacion, texto, {}});
    QString respuesta;
    if (siguienteRespuesta(respuesta) != Turno::Abrir) return;
    cajaConBotones(padre, QStringLiteral("cajaMensaje"), texto, {QStringLiteral("Aceptar")}, 0);
}

namespace {

// A caption as it reads, without the marks of its access letter: "Parar a &otra hora…" is
// "Parar a otra hora…" ("&&" stands for "&").
QString sinMarcaDeAcceso(const QString& rotulo) {
    QString texto;
    for (qsizetype i = 0; i < rotulo.size(); ++i) {
        if (rotulo[i] == u'&' && i + 1 < rotulo.size()) ++i;
        texto += rotulo[i];
    }
    return texto;
}

}  // namespace

int Dialogos::pregunta(QWidget* padre, const QString& texto, const QStringList& botones, int predeterminado) {
    QStringList rotulos;
    for (const QString& b : botones) rotulos << sinMarcaDeAcceso(b);
    mostrados_.push_back({Clase::Pregunta, kTituloAplicacion, texto, rotulos.value(predeterminado)});
    QString respuesta;
    switch (siguienteRespuesta(respuesta)) {
    case Turno::Aceptada: return static_cast<int>(rotulos.indexOf(respuesta));
    case Turno::Cancelada: return -1;
    case Turno::Abrir: break;
    }
    return cajaConBotones(padre, QStringLiteral("cajaPregunta"), texto, botones, predeterminado);
}

std::optional<std::pair<QString, QString>> Dialogos::fechaHora(QWidget* padre, const QString& titulo,
                                                               const QString& indicacion, const QStringList& fechas,
                                                               const QString& hora) {
    mostrados_.push_back({Clase::FechaHora, titulo, indicacion, fechas.join(u'|') + u' ' + hora});
    QString respuesta;
    switch (siguienteRespuesta(respuesta)) {
    case Turno::Aceptada: return std::pair(respuesta.section(u'\n', 0, 0), respuesta.section(u'\n', 1));
    case Turno::Cancelada: return std::nullopt;
    case Turno::Abrir: break;
    }

    QDialog caja(padre);
    caja.setObjectName(QStringLiteral("cajaFechaHora"));
    caja.setWindowTitle(titulo);
    auto* etiqueta = new QLabel(indicacion, &caja);
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setWordWrap(true);
    auto* fecha = new QComboBox(&caja);
    fecha->setObjectName(QStringLiteral("fecha"));
    fecha->setEditable(true);
    fecha->addItems(fechas);
    fecha->setAccessibleName(QStringLiteral("Fecha"));
    auto* campoHora = new QLineEdit(hora, &caja);
    campoHora->setObjectName(QStringLiteral("hora"));
    campoHora->setAccessibleName(QStringLiteral("Hora"));
    auto* etiquetaFecha = new QLabel(QStringLiteral("&Fecha:"), &caja);
    etiquetaFecha->setBuddy(fecha);
    auto* etiquetaHora = new QLabel(QStringLiteral("&Hora:"), &caja);
    etiquetaHora->setBuddy(campoHora);

    QDialogButtonBox* botones = botonesAceptarCancelar(caja);

    auto* rejilla = new QGridLayout;
    rejilla->addWidget(etiquetaFecha, 0, 0);
    rejilla->addWidget(fecha, 0, 1);
    rejilla->addWidget(etiquetaHora, 1, 0);
    rejilla->addWidget(campoHora, 1, 1);
    auto* disposicion = new QVBoxLayout(&caja);
    disposicion->addWidget(etiqueta);
    disposicion->addLayout(rejilla);
    disposicion->addWidget(botones);
    disposicion->setSizeConstraint(QLayout::SetFixedSize);
    campoHora->setFocus();
    campoHora->selectAll();
    if (ejecutarCentrado(caja, padre) != QDialog::Accepted) return std::nullopt;
    return std::pair(fecha->currentText(), campoHora->text());
}

QString Dialogos::entrada(QWidget* padre, const QString& titulo, const QString& indicacion,
                          const QString& predeterminado) {
    mostrados_.push_back({Clase::Entrada, titulo, indicacion, predeterminado});
    QString respuesta;
    switch (siguienteRespuesta(respuesta)) {
    case Turno::Aceptada: return respuesta;
    case Turno::Cancelada: return predeterminado;
    case Turno::Abrir: break;
    }

    QDialog caja(padre);
    caja.setObjectName(QStringLiteral("cajaEntrada"));
    caja.setWindowTitle(titulo);
    auto* etiqueta = new QLabel(indicacion, &caja);
    etiqueta->setTextFormat(Qt::PlainText);
    auto* campo = new QLineEdit(&caja);
    campo->setObjectName(QStringLiteral("campo"));
    campo->setMaxLength(255);
    campo->setText(predeterminado);
    campo->selectAll();
    campo->setMinimumWidth(260);
    etiqueta->setBuddy(campo);

    QDialogButtonBox* botones = botonesAceptarCancelar(caja);

    auto* disposicion = new QVBoxLayout(&caja);
    disposicion->addWidget(etiqueta);
    disposicion->addWidget(campo);
    disposicion->addWidget(botones);
    disposicion->setSizeConstraint(QLayout::SetFixedSize);
    campo->setFocus();
    if (ejecutarCentrado(caja, padre) == QDialog::Accepted) return campo->text();
    return predeterminado;
}

QString Dialogos::conPuntoFinal(const QString& mensaje) {
    if (!mensaje.isEmpty() && mensaje.back().unicode() > u'.') return mensaje + u'.';
    return mensaje;
}

void Dialogos::error(QWidget* padre, const QString& mensaje, const QString& detalle) {
    const QString texto = conPuntoFinal(mensaje);
    mostrados_.push_back({Clase::Error, kTituloAplicacion, texto, {}, detalle});
    QString respuesta;
    if (siguienteRespuesta(respuesta) != Turno::Abrir) return;

    QMessageBox caja(QMessageBox::Critical, kTituloAplicacion, texto, QMessageBox::Ok, padre);
    caja.setObjectName(QStringLiteral("cajaError"));
    caja.setTextFormat(Qt::PlainText);
    caja.setInformativeText(detalle);
    caja.exec();
}

std::optional<QString> Dialogos::guardar(QWidget* padre, DialogoGuardar& dialogo) {
    mostrados_.push_back({Clase::Guardar, dialogo.titulo, dialogo.titulo, dialogo.nombreArchivo});
    const QStringList filtros = dialogo.filtrosQt();
    QString respuesta;
    switch (siguienteRespuesta(respuesta)) {
    case Turno::Aceptada: dialogo.nombreArchivo = respuesta; return respuesta;
    case Turno::Cancelada: return std::nullopt;
    case Turno::Abrir: break;
    }

    IconosPorNombre iconos;
    QFileDialog selector(padre, dialogo.titulo);
    // Qt's own dialog, also where the desktop offers one (set before anything else, as Qt
    // asks), so that the settings above hold everywhere: Qt adds the default suffix to a
    // desktop dialog's answer only after it has closed, so such a dialog would look for an
    // existing "informe" and not ask before replacing "informe.txt".
    selector.setOption(QFileDialog::DontUseNativeDialog, true);
    selector.setObjectName(QStringLiteral("selectorGuardar"));
    selector.setIconProvider(&iconos);
    selector.setAcceptMode(QFileDialog::AcceptSave);
    selector.setFileMode(QFileDialog::AnyFile);
    selector.setDefaultSuffix(dialogo.extensionPorDefecto);
    selector.setNameFilters(filtros);
    if (dialogo.indiceFiltro >= 1 && dialogo.indiceFiltro <= filtros.size())
        selector.selectNameFilter(filtros[dialogo.indiceFiltro - 1]);
    selector.setOption(QFileDialog::DontConfirmOverwrite, !dialogo.preguntarSiExiste);
    selector.setSizeGripEnabled(true);
    // The folder of the last path chosen, else the one Qt remembers from its last dialog (kept
    // in its settings between runs) or the working folder; but never a folder of the kernel's
    // own file systems, where a report cannot be saved (a failed save leaves its path behind),
    // nor one that is gone: the home folder instead.
    const QFileInfo elegido(dialogo.nombreArchivo);
    QString carpeta = elegido.isAbsolute() ? elegido.path() : selector.directory().absolutePath();
    if (enSistemaDeArchivosDelNucleo(carpeta) || !QFileInfo(carpeta).isDir()) carpeta = QDir::homePath();
    selector.setDirectory(carpeta);
    selector.selectFile(elegido.fileName());
    if (selector.exec() != QDialog::Accepted || selector.selectedFiles().isEmpty()) return std::nullopt;

    dialogo.nombreArchivo = selector.selectedFiles().constFirst();
    const qsizetype indice = filtros.indexOf(selector.selectedNameFilter());
    if (indice >= 0) dialogo.indiceFiltro = static_cast<int>(indice) + 1;
    return dialogo.nombreArchivo;
}

bool Dialogos::sinVentanasDelEntorno() {
    const auto* s = serviciosVentanaSimulados();
    return s && s->dialogosSinVentanas;
}
