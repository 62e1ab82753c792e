#include "ArchivoInforme.h"

#include <QSaveFile>
#include <unistd.h>

void guardarArchivoInforme(const QString& ruta, const QByteArray& contenido) {
    QSaveFile archivo(ruta);
    archivo.setDirectWriteFallback(true);
    if (!archivo.open(QIODevice::WriteOnly)) throw EFCreateError("Cannot create file " + ruta.toStdString());
    // QSaveFile alone reports success after a write that filled the disk; every step is checked
    // here before the rename.
    const bool escrito = archivo.write(contenido) == contenido.size() && archivo.flush()
                         && archivo.error() == QFileDevice::NoError && ::fsync(archivo.handle()) == 0;
    if (!escrito || !archivo.commit()) {
        archivo.cancelWriting();
        throw EWriteError("Stream write error");
    }
}
