#pragma once

#include <QIcon>
#include <QSet>
#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

#include "NombresLista.h"
#include "OperacionesPrograma.h"

// The program names of the window's combo box, each marked whether its meter runs. The mark is
// a role of its own, not the decoration: the combo box would show a decoration beside the
// typed name too, and keep showing it while another name is typed over the chosen one. The
// text is the name alone, so that choosing an entry puts exactly the name in the box. The names
// are kept as NombresLista keeps them; each entry's text is made when it is asked for.
class ModeloProgramas : public QAbstractListModel {
    Q_OBJECT
public:
    // true for an entry whose program runs. Such an entry's accessible description says so,
    // "en marcha desde las <time of its start>"; the others have none.
    static constexpr int kRolEnMarcha = Qt::UserRole + 1;

    explicit ModeloProgramas(QObject* padre = nullptr);

    int rowCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol) const override;

    // The entries, in the list's order.
    const NombresLista& nombres() const { return nombres_; }
    void ponerNombres(NombresLista nombres);

    // Marks the entries named as `enMarcha` names them, without regard to case as the settings
    // file finds a name, and clears the others' marks. Only the entries whose mark changes are
    // reported as changed; the list itself is left as it is.
    void marcarEnMarcha(const std::vector<ProgramaEnMarcha>& enMarcha);

    // Marks or clears one program, as a start or a stop of it leaves it, the others as they
    // are. A program that the list holds is named as the list spells it.
    void marcarUno(const ProgramaEnMarcha& programa, bool enMarcha);

    // The programs marked running: in the file's order as last read, then those started since.
    const std::vector<ProgramaEnMarcha>& enMarcha() const { return enMarcha_; }

    // The icon of a running program (":/en_marcha.xpm").
    static QIcon iconoEnMarcha();

private:
    // Reports the entries named by `claves` (case-folded) as changed.
    void avisarCambio(const QSet<QString>& claves);

    // The entry's text: the last one made is kept, as the view and the combo box ask for the same
    // entry again and again.
    QString texto(int fila) const;
    // The entry's name, case-folded.
    QString clave(int fila) const { return texto(fila).toCaseFolded(); }

    NombresLista nombres_;
    mutable int filaHecha_ = -1;
    mutable QString textoHecho_;
    std::vector<ProgramaEnMarcha> enMarcha_;
    QSet<QString> claves_;  // their case-folded names
};

// Draws the combo box's drop-down list: a running program's entry with iconoEnMarcha() before
// its name, the others with the same room left empty, so that the names line up.
class DelegadoProgramas : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override;
};
