#include "ArchivoIni.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "ArchivoTexto.h"
#include "Entorno.h"
#include "Errores.h"
#include "MensajesArchivo.h"
#include "UbicacionIni.h"

namespace {

bool escribirTodo(int fd, std::string_view datos) {
    while (!datos.empty()) {
        const ssize_t n = ::write(fd, datos.data(), datos.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        datos.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The folder part of a path, with its final "/" ("" for a bare name).
std::string carpetaDe(const std::string& ruta) {
    const std::size_t barra = ruta.rfind('/');
    return barra == std::string::npos ? std::string() : ruta.substr(0, barra + 1);
}

// Writes `texto` with `ediciones` (sorted, not overlapping) applied to a new file beside
// `destino`, flushed to disk, with the mode and owner of `original`; returns its path, or
// std::nullopt when any step fails (the new file is then gone), with the message that says why
// in `error`.
std::optional<std::string> crearCopiaNueva(const std::string& destino, std::string_view texto,
                                           const std::vector<EdicionIni>& ediciones, const struct stat& original,
                                           std::string& error) {
    const std::string carpeta = carpetaDe(destino);
    // One fixed name per settings file: only the holder of the file's lock writes it, so no
    // two writers meet there, and a writer killed before its rename leaves one stale copy,
    // which the next write removes, instead of a new stray file at every kill.
    const std::string temporal = carpeta + "." + destino.substr(carpeta.size()) + ".nuevo";
    ::unlink(temporal.c_str());
    int fd;
    do fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = mensajeFalloArchivo(errno, PasoES::escribirEnCarpeta, destino);
        return std::nullopt;
    }
    // A file that root rewrites for a user must stay the user's. Where the owner cannot be
    // given back (a group's shared file written by another member), the group still can, so
    // that the other members keep their access; where neither can, the new file is the
    // writer's, as with any editor's save.
    if ((original.st_uid != usuarioEfectivo() || original.st_gid != ::getegid()) &&
        ::fchown(fd, original.st_uid, original.st_gid) != 0 && original.st_gid != ::getegid()) {
        const int grupo = ::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
        static_cast<void>(grupo);
    }
    bool escrito = true;
    std::size_t pos = 0;
    for (const EdicionIni& e : ediciones) {
        escrito = escrito && escribirTodo(fd, texto.substr(pos, e.desde - pos)) && escribirTodo(fd, e.insertar);
        pos = e.hasta;
    }
    escrito = escrito && escribirTodo(fd, texto.substr(pos)) && ::fchmod(fd, original.st_mode & 07777) == 0 &&
              ::fdatasync(fd) == 0;
    int causa = escrito ? 0 : errno;
    if (::close(fd) != 0 && escrito) causa = errno;
    if (causa == 0) return temporal;
    ::unlink(temporal.c_str());
    error = mensajeFalloArchivo(causa, PasoES::escribir, destino);
    return std::nullopt;
}

// Asks for a rename in `carpeta` to be made durable. The rename is done and every reader sees
// the new file by then, so a failure here undoes nothing and is not reported: a write that
// reported it would say it stored nothing while its value is in the file (a stop whose write
// did so would leave the program running with its minutes already added, and the next stop
// would add them again).
void sincronizarCarpeta(const std::string& carpeta) {
    const int fd = ::open(carpeta.empty() ? "." : carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    static_cast<void>(::fsync(fd));
    ::close(fd);
}

// Makes the folder `carpeta` (ending in "/") and those above it that are missing, mode 0700.
// A failure shows at the file's creation that follows.
void crearCarpetas(const std::string& carpeta) {
    for (std::size_t barra = carpeta.find('/', 1); barra != std::string::npos; barra = carpeta.find('/', barra + 1))
        if (::mkdir(carpeta.substr(0, barra).c_str(), 0700) != 0 && errno != EEXIST) return;
}

// Whether a file's permission bits let it be replaced: 0, or the error that says why not. A
// file marked read-only (no write bit for anyone) is not replaced behind the user's back, by
// root neither, who may write anything.
int motivoParaNoReemplazar(const std::string& ruta, const struct stat& estado) {
    if ((estado.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    return ::faccessat(AT_FDCWD, ruta.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

template <typename F>
auto leerTexto(const std::string& ruta, F&& leer) -> std::optional<decltype(leer(std::string_view()))> {
    return leerArchivoTexto(ruta, std::forward<F>(leer));
}

}  // namespace

std::optional<std::string> leerValorArchivoIni(const std::string& ruta, const std::string& seccion,
                                               const std::string& clave) {
    auto valor = leerTexto(ruta, [&](std::string_view texto) { return leerValorIni(texto, seccion, clave); });
    if (!valor) return std::nullopt;
    return *std::move(valor);
}

std::optional<std::vector<ClaveIni>> leerSeccionArchivoIni(const std::string& ruta, const std::string& seccion) {
    auto claves = leerTexto(ruta, [&](std::string_view texto) { return leerSeccionIni(texto, seccion); });
    if (!claves) return std::nullopt;
    return *std::move(claves);
}

void modificarSeccionArchivoIni(const std::string& ruta, const std::string& seccion,
                                const std::function<std::vector<CambioIni>(std::optional<std::vector<ClaveIni>>)>& decidir,
                                const std::function<bool(std::string_view)>& quiere) {
    const std::optional<std::string> destino = destinoDeEnlaces(ruta);
    if (!destino) throw EIniFileException(mensajeFalloArchivo(ELOOP, PasoES::escribir, ruta));

    // The file's own exclusive flock, which the kernel drops when its holder dies, is held
    // from the read to the rename: a second copy's access waits and then finds the new file.
    // A missing file is asked about first; only when something is to be written is it created
    // empty, so that there is something to lock (an empty file reads as a missing one), and the
    // decision is taken again under the lock. It is removed again if nothing comes of it.
    std::optional<ArchivoBloqueado> archivo;
    bool creado = false;
    try {
        for (int intento = 0; !archivo; ++intento) {
            archivo = ArchivoBloqueado::abrir(*destino, ArchivoBloqueado::Bloqueo::exclusivo);
            if (archivo) break;
            if (intento == 0 && decidir(std::nullopt).empty()) return;
            // Neither there to open nor to be made: a folder of that name, say.
            if (intento == 100) throw EIniFileException(mensajeFalloArchivo(EISDIR, PasoES::escribir, *destino));
            // The per-user file's folder is the program's own: it is made at the first write,
            // for this user's eyes only.
            const bool delUsuario = *destino == rutaIniPorUsuario();
            if (intento == 0 && delUsuario) crearCarpetas(carpetaDe(*destino));
            try {
                archivo = ArchivoBloqueado::crear(*destino, delUsuario ? 0600 : 0666);
            } catch (const EArchivoBloqueado&) {
                throw;
            } catch (const EArchivoRechazado&) {
                throw;
            } catch (const EInOutError& e) {  // a folder that is missing or refuses a new file
                throw EIniFileException(e.what());
            }
            creado = archivo.has_value();
        }
    } catch (const EArchivoBloqueado& e) {
        throw EIniFileException(e.what());
    }
    const auto quitarCreado = [&] {
        if (creado) ::unlink(destino->c_str());
    };

    std::string_view texto;
    std::vector<EdicionIni> ediciones;
    try {
        texto = archivo->leer(bufferDeLectura());
        const SeccionBuscadaIni buscada(texto, seccion);
        const std::vector<CambioIni> cambios = decidir(buscada.claves(quiere));
        if (cambios.empty()) {
            quitarCreado();
            return;
        }
        if (const int motivo = creado ? 0 : motivoParaNoReemplazar(*destino, archivo->estado()))
            throw EIniFileException(mensajeFalloArchivo(motivo, PasoES::escribir, *destino));
        try {
            ediciones = buscada.ediciones(cambios);
        } catch (const std::invalid_argument& e) {  // a name or value that cannot be stored
            throw EIniFileException(std::string(e.what()) + ": no se escribe en el archivo " + rutaCitada(*destino));
        }
    } catch (...) {
        quitarCreado();
        throw;
    }

    std::string error;
    const std::optional<std::string> temporal = crearCopiaNueva(*destino, texto, ediciones, archivo->estado(), error);
    if (temporal && ::rename(temporal->c_str(), destino->c_str()) != 0) {
        error = mensajeFalloArchivo(errno, PasoES::escribirEnCarpeta, *destino);
        ::unlink(temporal->c_str());
    }
    if (!error.empty()) {
        quitarCreado();
        throw EIniFileException(error);
    }
    // The new content is in place from here on: the next writer may go ahead (it finds the new
    // file) while this one makes the rename durable. Closing first also lets the folder's sync
    // carry the release of the old file's blocks, instead of leaving it to the next flush.
    archivo.reset();
    sincronizarCarpeta(carpetaDe(*destino));
}

void escribirValorArchivoIni(const std::string& ruta, const std::string& seccion, const std::string& clave,
                             const std::string& valor) {
    try {
        modificarSeccionArchivoIni(ruta, seccion, [&](std::optional<std::vector<ClaveIni>>) {
            return std::vector<CambioIni>{{clave, valor}};
        });
    } catch (const EArchivoRechazado&) {
        throw;
    } catch (const EInOutError& e) {
        // A write reports every other failure as a failed write, with its cause.
        throw EIniFileException(e.what());
    }
}
