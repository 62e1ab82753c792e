/*
 * Shows sessions and damaged lines as one table without copying them. Each has an entry number,
 * the sessions first and the damaged lines after them, and filas_ gives the entry behind each row,
 * so that a sort rearranges these numbers alone. fijar refills filas_ and orders it within a model
 * reset; sort orders it within a layout change and moves the persistent indexes to the new rows.
 * data, sesion and filaDe find what a row shows through filas_.
 */
#include "ModeloSesiones.h"

#include <QCollator>
#include <QFont>
#include <algorithm>
#include <cmath>
#include <map>

#include "FormasSesiones.h"
#include "FormatoFechaHora.h"
#include "FormatoReal.h"
#include "Medidor.h"

namespace {

// A title's position is the column number that data and ordenar switch on, so a new or moved
// column changes all three.
constexpr int kColumnas = 7;
const char* const kTitulos[kColumnas] = {"Programa", "Fecha", "Inicio", "Fin", "Duración", "Precio hora", "Importe"};

}  // namespace

ModeloSesiones::ModeloSesiones(QObject* padre) : QAbstractTableModel(padre) {}

void ModeloSesiones::fijar(std::vector<const Sesion*> sesiones, std::vector<const SesionDanada*> danadas) {
    beginResetModel();
    sesiones_ = std::move(sesiones);
    danadas_ = std::move(danadas);
    // With 3 sessions and 2 damaged lines, entries 0 to 2 are sessions and entry 4 is danadas_[4 -
    // 3]. Each entry must be in filas_ exactly once before ordenar, which only permutes them.
    filas_.resize(sesiones_.size() + danadas_.size());
    for (std::size_t i = 0; i < filas_.size(); ++i) filas_[i] = i;
    ordenar();
    endResetModel();
}

int ModeloSesiones::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : static_cast<int>(filas_.size());
}

int ModeloSesiones::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : kColumnas; }

const Sesion* ModeloSesiones::sesion(int fila) const {
    if (fila < 0 || static_cast<std::size_t>(fila) >= filas_.size()) return nullptr;
    const std::size_t i = filas_[static_cast<std::size_t>(fila)];
    return i < sesiones_.size() ? sesiones_[i] : nullptr;
}

// Searches row by row, by key and program together; damaged lines never match, as sesion gives
// nullptr for them.
std::optional<int> ModeloSesiones::filaDe(const std::string& programa, std::int64_t clave) const {
    for (std::size_t f = 0; f < filas_.size(); ++f)
        if (const Sesion* s = sesion(static_cast<int>(f)); s && s->clave == clave && *s->programa == programa)
            return static_cast<int>(f);
    return std::nullopt;
}

QVariant ModeloSesiones::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    const int c = indice.column();
    const std::size_t i = filas_[static_cast<std::size_t>(indice.row())];
    if (i >= sesiones_.size()) {
        // A damaged line: its program and the mark, in italics, what the file holds in the tip.
        const SesionDanada& d = *danadas_[i - sesiones_.size()];
        switch (rol) {
        case Qt::DisplayRole:
            if (c == 0) return QString::fromStdString(*d.programa);
            if (c == 1) return QStringLiteral("Dañada");
            return QString();
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: return QString::fromStdString(mensajeSesionDanada(d));
        case Qt::FontRole: {
            QFont cursiva;
            cursiva.setItalic(true);
            return cursiva;
        }
        default: return {};
        }
    }
    const Sesion& s = *sesiones_[i];
    if (rol == Qt::TextAlignmentRole)
        return c >= 4 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // A span longer than its minutes says by how much, so that the two are told apart.
    const double sinSumar = c == 4 ? segundosSinSumar(s) : 0;
    // sinSumar stays 0 outside the duration column, so only that column has this tip. Both lengths
    // are passed in seconds: an interval of 5400000 milliseconds gives 5400, and 80 minutes give
    // 4800.
    if (rol == Qt::ToolTipRole && sinSumar > 0)
        return QStringLiteral("De %1 de intervalo se sumaron %2; %3 no se sumaron (el tiempo que el equipo estuvo "
                              "suspendido, si se paró sin sumarlo).")
            .arg(QString::fromStdString(duracionEnTexto(static_cast<double>(s.fin - s.inicio) / 1000)),
                 QString::fromStdString(duracionEnTexto(s.minutos * 60)), QString::fromStdString(duracionEnTexto(sinSumar)));
    if (rol != Qt::DisplayRole && rol != Qt::AccessibleTextRole) return {};
    // The start and the end are each converted with their own offset, which may differ within one
    // session.
    const double inicio = fechaHoraDeSesion(s.inicio, s.desfaseInicio);
    switch (c) {
    case 0: return QString::fromStdString(*s.programa);
    case 1: return QString::fromStdString(fechaATexto(inicio));
    case 2: return QString::fromStdString(horaATexto(inicio));
    case 3: return QString::fromStdString(horaATexto(fechaHoraDeSesion(s.fin, s.desfaseFin)));
    case 4:
        return QString::fromStdString(duracionHorasMinutos(s.minutos) +
                                      (sinSumar > 0 ? " (" + duracionEnTexto(sinSumar) + " sin sumar)" : ""));
    case 5: return QString::fromStdString(realATexto(s.precioHora));
    case 6: return QString::fromStdString(importeRegional(s.importe()));
    default: return {};
    }
}

QVariant ModeloSesiones::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion == Qt::Horizontal && rol == Qt::DisplayRole && seccion >= 0 && seccion < kColumnas)
        return QString::fromUtf8(kTitulos[seccion]);
    return QAbstractTableModel::headerData(seccion, orientacion, rol);
}

Qt::ItemFlags ModeloSesiones::flags(const QModelIndex& indice) const {
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ModeloSesiones::sort(int columna, Qt::SortOrder orden) {
    // Kept before ordenar, which reads them, and for the next fijar, which sorts the same way.
    columna_ = columna;
    orden_ = orden;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, since views may make persistent indexes in answer to it. The
    // entries behind them are noted while filas_ still has the old order.
    const QModelIndexList antes = persistentIndexList();
    std::vector<std::size_t> entradas;
    for (const QModelIndex& p : antes) entradas.push_back(filas_[static_cast<std::size_t>(p.row())]);
    ordenar();
    // The inverse of filas_: if rows 0, 1, 2 show entries 2, 0, 1, then entries 0, 1, 2 are in
    // rows 1, 2, 0. Through it a selected session stays selected in its new row.
    std::vector<int> filaDeEntrada(filas_.size());
    for (std::size_t f = 0; f < filas_.size(); ++f) filaDeEntrada[filas_[f]] = static_cast<int>(f);
    QModelIndexList despues;
    for (std::size_t k = 0; k < entradas.size(); ++k)
        despues << index(filaDeEntrada[entradas[k]], antes[static_cast<int>(k)].column());
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ModeloSesiones::ordenar() {
    // One key per entry: programs by their rank in the desktop's collation (worked out once per
    // name), the rest by their numbers; damaged lines before every session. Ties keep the
    // order by start.
    std::map<std::string, double> rangos;
    if (columna_ == 0) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::string> nombres;
        for (const Sesion* s : sesiones_) rangos.emplace(*s->programa, 0);
        for (const SesionDanada* d : danadas_) rangos.emplace(*d->programa, 0);
        // The map gives each name once, in byte order, and the stable sort keeps that order
        // between names that differ only in case. These still get ranks of their own, so their
        // sessions do not mix.
        for (const auto& [nombre, rango] : rangos) nombres.push_back(nombre);
        std::stable_sort(nombres.begin(), nombres.end(), [&](const std::string& a, const std::string& b) {
            return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
        });
        for (std::size_t i = 0; i < nombres.size(); ++i) rangos[nombres[i]] = static_cast<double>(i);
    }
    // Keeps only the fraction of the day, so that sessions of different dates compare by the
    // clock: 45000.75 gives 0.75 and 45001.25 gives 0.25, which sorts first.
    const auto horaDelDia = [](std::int64_t instante, int desfase) {
        const double t = fechaHoraDeSesion(instante, desfase);
        return t - std::floor(t);
    };
    std::vector<double> claves(filas_.size());
    // Here i is an entry, not a row: the keys stay in place while the sort below moves the numbers
    // in filas_.
    for (std::size_t i = 0; i < filas_.size(); ++i) {
        if (i >= sesiones_.size()) {
            // Under the program column, the damaged lines of a program of rank 3 get 2.5: after
            // all of rank 2 and just before its own sessions. Under the others they come first
            // when ascending and last when descending.
            claves[i] = columna_ == 0 ? rangos[*danadas_[i - sesiones_.size()]->programa] - 0.5 : -HUGE_VAL;
            continue;
        }
        const Sesion& s = *sesiones_[i];
        switch (columna_) {
        case 0: claves[i] = rangos[*s.programa]; break;
        case 1: claves[i] = static_cast<double>(s.inicio); break;
        case 2: claves[i] = horaDelDia(s.inicio, s.desfaseInicio); break;
        case 3: claves[i] = horaDelDia(s.fin, s.desfaseFin); break;
        case 4: claves[i] = s.minutos; break;
        case 5: claves[i] = s.precioHora; break;
        // Column 6, and any number outside 0 to 5, sorts by the amount.
        default: claves[i] = s.importe(); break;
        }
    }
    const auto inicio = [&](std::size_t i) {
        return i < sesiones_.size() ? sesiones_[i]->inicio : std::numeric_limits<std::int64_t>::min();
    };
    // The direction applies to the key alone; ties go by start, earliest first, in both
    // directions. The entry number settles what is left, so the result is fully determined
    // although std::sort is not stable.
    std::sort(filas_.begin(), filas_.end(), [&](std::size_t a, std::size_t b) {
        if (claves[a] != claves[b]) return orden_ == Qt::AscendingOrder ? claves[a] < claves[b] : claves[a] > claves[b];
        if (inicio(a) != inicio(b)) return inicio(a) < inicio(b);
        return a < b;
    });
}
