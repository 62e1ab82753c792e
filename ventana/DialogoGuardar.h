#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The settings of the window's save dialog (`dlgGuardar`). The object lives among the window's
// components under its name; the file dialog itself is built only when it is opened, and what
// the user confirms there (path and filter) is kept here for the next time.
class DialogoGuardar : public QObject {
    Q_OBJECT
public:
    explicit DialogoGuardar(QObject* parent = nullptr);

    QString titulo;
    QString nombreArchivo;           // offered name; after a confirmed save, the full path chosen
    QString extensionPorDefecto;     // added to a typed name without extension, without the dot
    QString filtro;                  // "Ficheros de texto|*.txt|Todos los ficheros|*.*"
    int indiceFiltro = 1;            // 1-based entry of `filtro` selected when the dialog opens
    bool preguntarSiExiste = true;   // ask before replacing an existing file

    // `filtro` as Qt name filters, one per description and pattern pair:
    // "Ficheros de texto (*.txt)". "*.*" becomes "*", since on Linux many files have no dot.
    QStringList filtrosQt() const;
};
