#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Errores.h"
#include "MensajesArchivo.h"
#include "ViasRapidas.h"

// The settings file's one way in: open, check, read. The reads, the writes and the program
// list all go through here. Readers take no lock: a writer never changes a file in place but
// renames a whole new one over it, so a reader's open file is whole whatever the writers do
// meanwhile. Writers exclude each other with CerrojoIni (CerrojoIni.h).

// How long a write waits for the writers' lock that another process holds (another copy of
// the program in the middle of a write, or a stuck one) before it gives up and leaves the
// file as it was.
inline constexpr int kEsperaBloqueoMs = 5000;

enum class OperacionES { lectura, escritura };

// Another process held the writers' lock of the file `ruta` for all of kEsperaBloqueoMs: "Otro
// programa tiene bloqueado el archivo «ruta» y no lo ha soltado en 5 segundos"
// (MensajesArchivo.h).
class EArchivoBloqueado : public EInOutError {
public:
    explicit EArchivoBloqueado(const std::string& ruta)
        : EInOutError(mensajeFalloArchivo(EWOULDBLOCK, PasoES::bloquear, ruta)) {}
};

// The largest settings file read: a year of sessions of a hundred programs is a few
// megabytes, and a larger file would hold the program and its memory; it is refused at once
// with EArchivoRechazado, as is any file that is not a regular one (a FIFO, which reads as
// empty or never ends, a device such as /dev/zero).
inline constexpr std::size_t kTamanoMaximoIni = 64u * 1024 * 1024;

// The file that an access of `ruta` reads or replaces: `ruta` itself, or the end of the chain
// of symbolic links that starts there (which need not exist yet); replacing the link itself
// would cut it loose from its target. A link is followed only when it belongs to this user or
// to root, as the kernel's protected_symlinks rule does in shared folders; any other throws
// EArchivoRechazado, naming it, before anything is read or written. std::nullopt for a chain
// that does not end.
std::optional<std::string> destinoDeEnlaces(const std::string& ruta);

// The cause of a failed open, read, write or close with the system error `codigo` (an errno
// value), in Spanish: "Archivo no encontrado", "Nombre de archivo no válido", "Demasiados
// archivos abiertos", "Permiso denegado", "No queda espacio en el disco", "Se ha agotado su
// cuota de disco", "El sistema de archivos es de solo lectura", "Error de entrada/salida al leer
// del disco" (or "al escribir en el disco"); any other error in the system's own words. Never a
// bare error number. The messages of the store put it before what it stopped
// (mensajeFalloArchivo, MensajesArchivo.h, which also words a lock held past the wait).
std::string mensajeErrorES(int codigo, OperacionES operacion = OperacionES::lectura);

// A file opened for reading; closed when destroyed. No lock is taken (see above).
class ArchivoBloqueado {
public:
    // A reader's open of the file at `ruta`, the links there followed as destinoDeEnlaces
    // allows. The path is opened as the file itself first; only a link there costs the walk
    // along its chain. std::nullopt when there is no file, or a folder of that name. Throws
    // EInOutError when the file cannot be opened, EArchivoRechazado for a file larger than
    // kTamanoMaximoIni or one that is not a regular file, and as destinoDeEnlaces. Every
    // message names the file (mensajeFalloArchivo).
    static std::optional<ArchivoBloqueado> abrirParaLeer(const std::string& ruta);

    // The flags of a reader's open of the file itself: a FIFO does not hang it and a link
    // there is not followed (the open fails with ELOOP).
    static constexpr int kAbrirParaLeer = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;

    // Makes the checks of abrirParaLeer on `fd`, which the caller opened at `ruta` with
    // kAbrirParaLeer and whose status `estado` it took since. The descriptor is this object's
    // from the call on, closed when it throws or answers std::nullopt.
    static std::optional<ArchivoBloqueado> compartir(int fd, const std::string& ruta, const struct stat& estado);

    // The whole file, read into `buffer` (grown as needed, never shrunk, so that its size is
    // not the text's). Throws EInOutError on a failed read; `leidos`, when given, then tells how
    // many bytes were read before the failure. Throws EArchivoRechazado, with `buffer` given
    // back to the system, for a file that grows past kTamanoMaximoIni or, not being a regular
    // file, has nothing to give yet (a FIFO whose writer waits), and for a text in UTF-16
    // (esUtf16), which every read and write refuses alike.
    std::string_view leer(std::string& buffer, std::size_t* leidos = nullptr) const;

    // The file's status when it was opened.
    const struct stat& estado() const { return estado_; }

    ArchivoBloqueado(ArchivoBloqueado&& otro) noexcept;
    ArchivoBloqueado& operator=(ArchivoBloqueado&& otro) noexcept;
    ArchivoBloqueado(const ArchivoBloqueado&) = delete;
    ArchivoBloqueado& operator=(const ArchivoBloqueado&) = delete;
    ~ArchivoBloqueado();

    // Closes now, letting the lock go. Throws EInOutError when the system reports a failure.
    void cerrar();

private:
    ArchivoBloqueado(int fd, const std::string& ruta) : fd_(fd), ruta_(ruta) {}
    int fd_;
    std::string ruta_;
    struct stat estado_ {};
};

// Whether a user other than `yo`, root and those who may write `archivo` anyway may write the
// folder `carpeta` that holds it, and so may have put it there or may put another file in its
// place: the folder is writable by everyone (sticky bit or not), by its group when that is not a
// group that may write the file (the file's own group, with its write bit: a folder that a group
// shares on purpose), or by its owner when that is none of `yo`, root and the file's owner.
// `archivo` is a file's status as fstat gives it; a symbolic link's never shares a group's.
bool otrosEscribenEnCarpeta(const struct stat& carpeta, const struct stat& archivo, uid_t yo);

// The process's effective user id, which the access rules compare with owners. Asked of the
// system once, and again in a child process after a fork (which may give up its privileges
// before it reaches the store): the program never changes its ids otherwise.
uid_t usuarioEfectivo();

// The buffer into which this thread reads the settings file. It is kept from one access to the
// next: a file of a thousand programs is larger than what the allocator hands out from its
// heap, and getting and giving back such a block at every access costs more than reading the
// file (bench_ini shows it).
std::string& bufferDeLectura();

// What `leer` makes of the text of `archivo`, open and locked for reading, or std::nullopt
// when there is no file (`archivo` is std::nullopt). The file is read whole into
// bufferDeLectura() and closed before `leer` runs. Throws as ArchivoBloqueado::leer and
// `leer`; on a failed read (not a refused file), `alFallar` (when given) first gets the text
// read before the failure.
template <typename F>
auto leerArchivoAbierto(std::optional<ArchivoBloqueado> archivo, F&& leer,
                        const std::function<void(std::string_view)>& alFallar = {})
    -> std::optional<decltype(leer(std::string_view()))> {
    if (!archivo) return std::nullopt;
    std::string& buffer = bufferDeLectura();
    std::size_t leidos = 0;
    std::string_view texto;
    try {
        texto = archivo->leer(buffer, &leidos);
    } catch (const EArchivoRechazado&) {
        throw;
    } catch (const EInOutError&) {
        if (alFallar) alFallar(std::string_view(buffer.data(), leidos));
        throw;
    }
    archivo->cerrar();
    return leer(texto);
}

// The same for the file at `ruta` (links followed as destinoDeEnlaces allows), opened by
// ArchivoBloqueado::abrirParaLeer. Throws as that too.
template <typename F>
auto leerArchivoTexto(const std::string& ruta, F&& leer,
                      const std::function<void(std::string_view)>& alFallar = {})
    -> std::optional<decltype(leer(std::string_view()))> {
    return leerArchivoAbierto(ArchivoBloqueado::abrirParaLeer(ruta), std::forward<F>(leer), alFallar);
}
