#pragma once

#include <QObject>

class QFileSystemWatcher;

// Watches the settings file and its folder (a replace is a rename into the folder, which a watch
// of the file alone loses): `cambio` on any change of either. The paths are looked up again at
// each `vigilar`, so that a file that appears, or a folder made later, is watched from then on.
class VigilanteArchivo : public QObject {
    Q_OBJECT
public:
    explicit VigilanteArchivo(QObject* padre);
    void vigilar();

signals:
    void cambio();

private:
    QFileSystemWatcher* vigilante_;
};
