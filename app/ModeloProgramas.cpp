#include "ModeloProgramas.h"

#include <QPixmap>

#include "Recursos.h"

ModeloProgramas::ModeloProgramas(QObject* padre) : QStringListModel(padre) {}

QIcon ModeloProgramas::iconoEnMarcha() {
    cargarRecursos();
    static const QIcon icono(QStringLiteral(":/en_marcha.xpm"));
    return icono;
}

QVariant ModeloProgramas::data(const QModelIndex& indice, int rol) const {
    if (rol == kRolEnMarcha) {
        if (!indice.isValid() || indice.row() >= rowCount()) return false;
        return enMarcha_.contains(stringList().at(indice.row()).toCaseFolded());
    }
    return QStringListModel::data(indice, rol);
}

void ModeloProgramas::marcarEnMarcha(const std::vector<ProgramaEnMarcha>& enMarcha) {
    QSet<QString> nuevos;
    for (const ProgramaEnMarcha& p : enMarcha) nuevos.insert(QString::fromStdString(p.nombre).toCaseFolded());
    if (nuevos == enMarcha_) return;
    const QStringList nombres = stringList();
    std::vector<int> cambiadas;
    for (int fila = 0; fila < nombres.size(); ++fila) {
        const QString clave = nombres[fila].toCaseFolded();
        if (enMarcha_.contains(clave) != nuevos.contains(clave)) cambiadas.push_back(fila);
    }
    enMarcha_ = std::move(nuevos);
    for (const int fila : cambiadas) emit dataChanged(index(fila), index(fila), {kRolEnMarcha});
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
