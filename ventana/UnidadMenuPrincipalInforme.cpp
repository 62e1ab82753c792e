// The report: four lines in the memo, hiding the report area again, and saving the memo.

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "ArchivoInforme.h"
#include "DialogoHistorial.h"
#include "FormasSesiones.h"
#include "UnidadMenuPrincipal.h"

namespace {

// Adds one line to the memo, ending it, so that the memo's text then ends in a line break.
void anadirLinea(QPlainTextEdit* memo, const QString& linea) {
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(linea + u'\n');
}

}  // namespace

void TformMenuPrincipal::BInformeClick() {
    txtInforme->clear();
    LNotaInforme->clear();
    const std::string nombre = nombrePrograma();
    const Respuesta informe = sinBloquear([&] { return informePrograma(nombre); });
    mostrar(informe);
    if (informe.informe.empty()) return;
    for (const std::string& linea : informe.informe) anadirLinea(txtInforme, QString::fromStdString(linea));
    // The report bills every minute at today's price; sessions at other prices get their own
    // amount said on a line under the buttons, and where to see them.
    LNotaInforme->setText(informe.importeSesiones
                              ? QStringLiteral("A su precio, las sesiones suman %1 (Ctrl+H).")
                                    .arg(QString::fromStdString(importeRegional(*informe.importeSesiones)))
                              : QString());
    LNotaInforme->setToolTip(informe.importeSesiones ? QStringLiteral("El informe cuenta todos los minutos al precio de "
                                                                      "hoy; el historial muestra cada sesión a su precio.")
                                                     : QString());
    fijarAlturaCliente(informe.importeSesiones ? kAlturaInformeConNota : kAlturaInforme);
    // The focus goes to the report's first line, so that a screen reader reads it out.
    txtInforme->moveCursor(QTextCursor::Start);
    txtInforme->setFocus(Qt::OtherFocusReason);
}

void TformMenuPrincipal::BOcultarClick() { fijarAlturaCliente(kAlturaSinInforme); }

void TformMenuPrincipal::BGuardarClick() {
    const std::optional<QString> ruta = dialogos_.guardar(this, *dlgGuardar);
    if (!ruta) return;
    // Every line break of the memo, the last one included, is written as CR LF; the rest of
    // the text goes out unchanged in UTF-8, with no byte-order mark.
    QString contenido = txtInforme->document()->toRawText();
    contenido.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    contenido.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    guardarArchivoInforme(*ruta, contenido.toUtf8());
}

void TformMenuPrincipal::mnuHistorialClick() {
    DialogoHistorial historial(dialogos_, nombrePrograma(), this);
    historial.exec();
}
