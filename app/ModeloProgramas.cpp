/*
 * Keeps track of which listed programs are running and draws an icon beside them. The model holds
 * the running programs' records in enMarcha_ and their case-folded names in claves_;
 * marcarEnMarcha replaces both and marcarUno adjusts one program, and the rows whose mark changed
 * are then announced through avisarCambio. Painting goes the other way: the delegate asks data()
 * for kRolEnMarcha and picks the icon from the answer.
 */
#include "ModeloProgramas.h"

#include <QPixmap>
#include <utility>

#include "Recursos.h"

ModeloProgramas::ModeloProgramas(QObject* padre) : QStringListModel(padre) {}

QIcon ModeloProgramas::iconoEnMarcha() {
    cargarRecursos();
    static const QIcon icono(QStringLiteral(":/en_marcha.xpm"));
    return icono;
}

namespace {
// Both sides of a comparison must be folded alike, so that "Velora" and "VELORA" count as one
// program.
QString claveDe(const std::string& nombre) { return QString::fromStdString(nombre).toCaseFolded(); }
}  // namespace

QVariant ModeloProgramas::data(const QModelIndex& indice, int rol) const {
    if (rol == kRolEnMarcha) {
        if (!indice.isValid() || indice.row() >= rowCount()) return false;
        return claves_.contains(stringList().at(indice.row()).toCaseFolded());
    }
    if (rol == Qt::AccessibleDescriptionRole) {
        // What the green mark shows, for a screen reader.
        if (!indice.isValid() || indice.row() >= rowCount()) return {};
        const QString clave = stringList().at(indice.row()).toCaseFolded();
        for (const ProgramaEnMarcha& p : enMarcha_)
            if (claveDe(p.nombre) == clave) return QStringLiteral("en marcha desde ") + QString::fromStdString(desdeEnTexto(p));
        return {};
    }
    return QStringListModel::data(indice, rol);
}

void ModeloProgramas::marcarEnMarcha(const std::vector<ProgramaEnMarcha>& enMarcha) {
    QSet<QString> nuevas;
    for (const ProgramaEnMarcha& p : enMarcha) nuevas.insert(claveDe(p.nombre));
    // Stored before the comparison below: the same names may come with other start times, which
    // the accessible description reads.
    enMarcha_ = enMarcha;
    if (nuevas == claves_) return;
    const QSet<QString> antes = std::exchange(claves_, std::move(nuevas));
    // The names in just one of the two sets: going from {uno, dos} to {dos, tres} announces uno
    // and tres.
    avisarCambio((antes - claves_) + (claves_ - antes));
}

void ModeloProgramas::marcarUno(const ProgramaEnMarcha& programa, bool enMarcha) {
    const QString clave = claveDe(programa.nombre);
    // Any earlier record goes first, so a program started again has one record, with its new
    // start.
    std::erase_if(enMarcha_, [&](const ProgramaEnMarcha& p) { return claveDe(p.nombre) == clave; });
    if (enMarcha) {
        ProgramaEnMarcha marcado = programa;
        // The record takes the spelling of the first matching entry; with no match it keeps the
        // caller's.
        for (const QString& nombre : stringList())
            if (nombre.toCaseFolded() == clave) {
                marcado.nombre = nombre.toStdString();
                break;
            }
        enMarcha_.push_back(std::move(marcado));
    }
    if (claves_.contains(clave) == enMarcha) return;
    if (enMarcha) claves_.insert(clave);
    else claves_.remove(clave);
    avisarCambio({clave});
}

void ModeloProgramas::avisarCambio(const QSet<QString>& claves) {
    const QStringList nombres = stringList();
    // Entries that differ only in case share a key, so one change can announce several rows.
    for (int fila = 0; fila < nombres.size(); ++fila)
        if (claves.contains(nombres[fila].toCaseFolded()))
            emit dataChanged(index(fila), index(fila), {kRolEnMarcha, Qt::AccessibleDescriptionRole});
}

void DelegadoProgramas::initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const {
    QStyledItemDelegate::initStyleOption(opcion, indice);
    opcion->features |= QStyleOptionViewItem::HasDecoration;
    opcion->decorationSize = QSize(16, 16);
    // A null icon leaves no room under some styles (the combo box's current entry under X11):
    // the others get a transparent one of the same size.
    static const QIcon vacio = [] {
        QPixmap transparente(16, 16);
        transparente.fill(Qt::transparent);
        return QIcon(transparente);
    }();
    opcion->icon = indice.data(ModeloProgramas::kRolEnMarcha).toBool() ? ModeloProgramas::iconoEnMarcha() : vacio;
}
