#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The report file cannot be created: "Cannot create file <path>".
class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writing the report file failed: "Stream write error".
class EWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Puts exactly `contenido` in the file at `ruta`, creating it or replacing what it held. The
// bytes go to a new file beside it that is flushed to disk and then renamed over it, so a
// failure leaves the old file whole (or no file); a symbolic link is written through to its
// target. Only where the folder takes no new file but the file itself may be written is the
// file emptied and written in place. Throws EFCreateError when the file cannot be created
// and EWriteError when a write, the flush to disk or the rename fails.
void guardarArchivoInforme(const QString& ruta, const QByteArray& contenido);
