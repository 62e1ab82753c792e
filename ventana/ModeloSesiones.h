#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Sesiones.h"

// The history's table: one row per session of the period shown, then one per damaged line, each
// cell's text made only when the view asks for it, and a sort by any column that orders row
// numbers by keys worked out once per sort. Columns: Programa, Fecha, Inicio, Fin, Duración,
// Precio hora, Importe.
class ModeloSesiones : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloSesiones(QObject* padre);

    // The rows anew, in the order of the last sort. The model keeps the pointers, not copies:
    // what they point to must outlive the next fijar.
    void fijar(std::vector<const Sesion*> sesiones, std::vector<const SesionDanada*> danadas);

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    void sort(int columna, Qt::SortOrder orden) override;

    // The session of a row, nullptr for a damaged line's.
    const Sesion* sesion(int fila) const;
    // The row of a program's session by its key, if shown.
    std::optional<int> filaDe(const std::string& programa, std::int64_t clave) const;

private:
    void ordenar();

    std::vector<const Sesion*> sesiones_;
    std::vector<const SesionDanada*> danadas_;
    // Row to entry: below sesiones_.size() a session, from there a damaged line.
    std::vector<std::size_t> filas_;
    int columna_ = 1;
    Qt::SortOrder orden_ = Qt::AscendingOrder;
};
