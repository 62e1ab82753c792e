#pragma once

#include <QIcon>
#include <QSet>
#include <QStringListModel>
#include <vector>

#include "OperacionesPrograma.h"

// The program names of the window's combo box. A program whose meter runs carries the
// "running" icon in the drop-down list; its text stays the name alone, so that choosing it
// puts exactly the name in the box.
class ModeloProgramas : public QStringListModel {
    Q_OBJECT
public:
    explicit ModeloProgramas(QObject* padre = nullptr);

    QVariant data(const QModelIndex& indice, int rol) const override;

    // Marks the entries named as `enMarcha` names them, without regard to case as the settings
    // file finds a name, and clears the others' marks. Only the entries whose mark changes are
    // reported as changed; the list itself is left as it is.
    void marcarEnMarcha(const std::vector<ProgramaEnMarcha>& enMarcha);

    // Whether the entry in `fila` carries the mark.
    bool enMarcha(int fila) const;

    // The icon of a running program (":/en_marcha.xpm").
    static QIcon iconoEnMarcha();

private:
    QSet<QString> enMarcha_;  // case-folded names
};
