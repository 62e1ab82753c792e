// The report: four lines in the memo, hiding the report area again, and saving the memo.

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "ArchivoInforme.h"
#include "FormatoReal.h"
#include "UnidadMenuPrincipal.h"
#include "UnidadProcedimientos.h"

namespace {

// Adds one line to the memo, ending it, so that the memo's text then ends in a line break.
void anadirLinea(QPlainTextEdit* memo, const QString& linea) {
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(linea + u'\n');
}

QString texto(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TformMenuPrincipal::BInformeClick() {
    txtInforme->clear();
    if (nombrePrograma().empty()) {
        mensaje("Debe seleccionar un programa.");
        return;
    }
    if (eliminado(nombrePrograma())) {
        mensaje("El programa no existe o ha sido eliminado.");
        return;
    }
    const double precio = leerRealIni(nombrePrograma(), "Precio Hora", 0);
    anadirLinea(txtInforme, QStringLiteral("Programa: ") + txtProgramas->currentText());
    anadirLinea(txtInforme, QStringLiteral("Precio Hora: ") + texto(realATexto(precio)));
    const double minutos = leerRealIni(nombrePrograma(), "Minutos", 0);
    const double horas = minutos / 60;
    // Exactly 60 minutes already shows as hours.
    if (horas >= 1) anadirLinea(txtInforme, QStringLiteral("Horas: ") + texto(realATexto(horas)));
    else anadirLinea(txtInforme, QStringLiteral("Minutos: ") + texto(realATexto(minutos)));
    // The amount uses the hours in both cases, and is not rounded to a double before it is
    // written.
    const long double importe = static_cast<long double>(precio) * horas;
    anadirLinea(txtInforme, QStringLiteral("Importe: ") + texto(extendidoATexto(importe)));
    fijarAlturaCliente(kAlturaInforme);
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
