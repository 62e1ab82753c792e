#include "SistemaArchivos.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// The kernel's file systems by their magic numbers (linux/magic.h).
constexpr unsigned long kDelNucleo[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0xde5e81e4,  // efivarfs
    0x42494e4d,  // binfmt_misc
    0x65735543,  // fusectl
    0x19800202,  // mqueue
};

// The device folder is a memory file system (devtmpfs, or tmpfs in a container) whose type
// tells it from no other; it is known by being the file system mounted on /dev.
bool sistemaDeDispositivos(const struct stat& datos) {
    struct stat dev {};
    struct stat raiz {};
    if (::stat("/dev", &dev) != 0 || ::stat("/", &raiz) != 0) return false;
    return dev.st_dev != raiz.st_dev && datos.st_dev == dev.st_dev;
}

}  // namespace

bool enSistemaDeArchivosDelNucleo(const QString& ruta) {
    if (ruta.isEmpty()) return false;
    // The nearest folder that exists, from the path itself up to the root.
    QString carpeta = QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
    while (!QFileInfo::exists(carpeta)) {
        const QString arriba = QFileInfo(carpeta).path();
        if (arriba == carpeta) return false;
        carpeta = arriba;
    }
    const QByteArray nativa = QFile::encodeName(carpeta);
    struct statfs sistema {};
    if (::statfs(nativa.constData(), &sistema) != 0) return false;
    for (const unsigned long magia : kDelNucleo)
        if (static_cast<unsigned long>(sistema.f_type) == magia) return true;
    struct stat datos {};
    return ::stat(nativa.constData(), &datos) == 0 && sistemaDeDispositivos(datos);
}
