/*
 * Feeds the names of a list to a view, row by row, and keeps track of which programs run.
 * enMarcha_ holds the running programs and claves_ their case-folded names; both go by name and
 * not by row, so that they outlast a change of the list. data answers the mark from the set and
 * the description from the vector, and DelegadoProgramas turns the mark into an icon.
 */
#include "ModeloProgramas.h"

#include <QPixmap>
#include <utility>

#include "Recursos.h"

ModeloProgramas::ModeloProgramas(QObject* padre) : QAbstractListModel(padre) {}

int ModeloProgramas::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : static_cast<int>(nombres_.size());
}

// The row must already be checked against rowCount(); -1 stands for an empty cache.
QString ModeloProgramas::texto(int fila) const {
    if (fila != filaHecha_) {
        textoHecho_ = nombres_.texto(static_cast<std::size_t>(fila));
        filaHecha_ = fila;
    }
    return textoHecho_;
}

void ModeloProgramas::ponerNombres(NombresLista nombres) {
    beginResetModel();
    nombres_ = std::move(nombres);
    // The kept text goes by row number, so it is dropped with the old names: otherwise row 0 could
    // still give the former first name.
    filaHecha_ = -1;
    textoHecho_.clear();
    endResetModel();
}

QIcon ModeloProgramas::iconoEnMarcha() {
    cargarRecursos();
    static const QIcon icono(QStringLiteral(":/en_marcha.xpm"));
    return icono;
}

namespace {
QString claveDe(const std::string& nombre) { return QString::fromStdString(nombre).toCaseFolded(); }
}  // namespace

QVariant ModeloProgramas::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || indice.row() >= rowCount()) return rol == kRolEnMarcha ? QVariant(false) : QVariant();
    if (rol == Qt::DisplayRole || rol == Qt::EditRole) return texto(indice.row());
    // With nothing running, the empty set answers without making and folding the row's text.
    if (rol == kRolEnMarcha) return !claves_.isEmpty() && claves_.contains(clave(indice.row()));
    if (rol == Qt::AccessibleDescriptionRole) {
        // What the green mark shows, for a screen reader.
        if (enMarcha_.empty()) return {};
        const QString suya = clave(indice.row());
        for (const ProgramaEnMarcha& p : enMarcha_)
            if (claveDe(p.nombre) == suya) return QStringLiteral("en marcha desde ") + QString::fromStdString(desdeEnTexto(p));
        return {};
    }
    return {};
}

void ModeloProgramas::marcarEnMarcha(const std::vector<ProgramaEnMarcha>& enMarcha) {
    QSet<QString> nuevas;
    for (const ProgramaEnMarcha& p : enMarcha) nuevas.insert(claveDe(p.nombre));
    enMarcha_ = enMarcha;
    if (nuevas == claves_) return;
    // claves_ is already the new set when the views read the model back. From {a, b} to {b, c}, a
    // and c are announced and b is not.
    const QSet<QString> antes = std::exchange(claves_, std::move(nuevas));
    avisarCambio((antes - claves_) + (claves_ - antes));
}

void ModeloProgramas::marcarUno(const ProgramaEnMarcha& programa, bool enMarcha) {
    const QString clave = claveDe(programa.nombre);
    // An earlier entry of the program is taken out first, so that a new start replaces the old
    // time and the program is held once, at the end.
    std::erase_if(enMarcha_, [&](const ProgramaEnMarcha& p) { return claveDe(p.nombre) == clave; });
    if (enMarcha) {
        ProgramaEnMarcha marcado = programa;
        for (int fila = 0; fila < rowCount(); ++fila)
            if (this->clave(fila) == clave) {
                marcado.nombre = nombres_.nombre(static_cast<std::size_t>(fila));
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
    for (int fila = 0; fila < rowCount(); ++fila)
        if (claves.contains(clave(fila)))
            emit dataChanged(index(fila), index(fila), {kRolEnMarcha, Qt::AccessibleDescriptionRole});
}

void DelegadoProgramas::initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const {
    QStyledItemDelegate::initStyleOption(opcion, indice);
    // Set after the base class has filled the option: the model gives no Qt::DecorationRole, so
    // the base finds no icon.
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
