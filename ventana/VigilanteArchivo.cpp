/*
 * Watches the INI file and its directory, passing changes in either to cambio; each vigilar call
 * matches the watched paths to what exists then.
 */
#include "VigilanteArchivo.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <exception>

#include "UbicacionIni.h"

VigilanteArchivo::VigilanteArchivo(QObject* padre) : QObject(padre), vigilante_(new QFileSystemWatcher(this)) {
    connect(vigilante_, &QFileSystemWatcher::fileChanged, this, &VigilanteArchivo::cambio);
    connect(vigilante_, &QFileSystemWatcher::directoryChanged, this, &VigilanteArchivo::cambio);
    vigilar();
}

void VigilanteArchivo::vigilar() {
    QString ruta;
    try {
        ruta = QString::fromStdString(rutaArchivoIni());
    } catch (const std::exception&) {
        return;  // no path to watch; the next read reports why
    }
    const QFileInfo archivo(ruta);
    QStringList vigilar;
    if (archivo.exists()) vigilar << archivo.absoluteFilePath();
    // The directory reveals a file created or replaced later, as QFileSystemWatcher drops a file
    // once it is deleted or renamed.
    if (archivo.absoluteDir().exists()) vigilar << archivo.absolutePath();
    const QStringList vigilados = vigilante_->files() + vigilante_->directories();
    // Only differences are applied, so paths still wanted keep their watch uninterrupted.
    for (const QString& v : vigilados)
        if (!vigilar.contains(v)) vigilante_->removePath(v);
    for (const QString& v : vigilar)
        if (!vigilados.contains(v)) vigilante_->addPath(v);
}
