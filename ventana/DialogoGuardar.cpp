/*
 * Splits the save dialog's filter text at each bar into Qt name filters.
 */
#include "DialogoGuardar.h"

DialogoGuardar::DialogoGuardar(QObject* parent) : QObject(parent) {}

QStringList DialogoGuardar::filtrosQt() const {
    const QStringList partes = filtro.split(u'|');
    QStringList filtros;
    // A last description without a pattern is dropped; empty text gives no filters.
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        QString patron = partes[i + 1];
        if (patron == u"*.*") patron = QStringLiteral("*");
        filtros << partes[i] + QStringLiteral(" (") + patron.replace(u';', u' ') + u')';
    }
    return filtros;
}
