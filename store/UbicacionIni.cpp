#include "UbicacionIni.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ArchivoTexto.h"
#include "Entorno.h"
#include "Errores.h"
#include "RutaEjecutable.h"
#include "TextoVisible.h"

std::string rutaIniDeEjecutable(const std::string& rutaEjecutable) {
    const std::size_t punto = rutaEjecutable.rfind('.');
    const bool extension = punto != std::string::npos && rutaEjecutable.find('/', punto) == std::string::npos;
    return rutaEjecutable.substr(0, extension ? punto : rutaEjecutable.size()) + ".INI";
}

namespace {

// The user's home: $HOME, or the account's when that is unset or not absolute.
std::string casaDelUsuario() {
    std::string casa;
    if (const char* entorno = std::getenv("HOME"); entorno && entorno[0] == '/') {
        casa = entorno;
    } else {
        const passwd* usuario = ::getpwuid(::getuid());
        casa = usuario ? usuario->pw_dir : "/";
    }
    while (casa.size() > 1 && casa.back() == '/') casa.pop_back();
    return casa;
}

}  // namespace

std::string rutaIniPorUsuario() {
    std::string datos;
    if (const auto* s = serviciosSimulados(); s && s->carpetaDatos) {
        datos = *s->carpetaDatos;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        datos = xdg;
    } else {
        datos = casaDelUsuario() + "/.local/share";
    }
    return datos + "/velora/velora.INI";
}

namespace {

std::string carpetaDe(const std::string& ruta) {
    const std::size_t barra = ruta.rfind('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : ruta.substr(0, barra);
}

// Whether this user (by its effective ids) may write the file or folder `ruta`, whose status
// is `st`; a read-only mount refuses no permission. For root and for the owner the permission
// bits answer as the system would (this runs at every access, and most settings files are
// their user's own); anyone else asks the system, which knows the groups and access lists.
bool permiteEscribir(const std::string& ruta, const struct stat& st, uid_t yo) {
    if (yo == 0) return true;
    if (st.st_uid == yo) return (st.st_mode & S_IWUSR) != 0;
    return ::faccessat(AT_FDCWD, ruta.c_str(), W_OK, AT_EACCESS) == 0 || errno == EROFS;
}

// Whether the file `ruta`, whose status is `st`, can be replaced by this user: it is not marked
// read-only (no write bit for anyone, which holds for root too), the user may write it, and the
// folder where the replace happens takes the user's writes.
bool sePuedeReemplazar(const std::string& ruta, const struct stat& st, uid_t yo) {
    struct stat carpeta {};
    const std::string enCarpeta = carpetaDe(ruta);
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && permiteEscribir(ruta, st, yo) &&
           ::stat(enCarpeta.c_str(), &carpeta) == 0 && permiteEscribir(enCarpeta, carpeta, yo);
}

// Whether the file beside the program counts, `enlace` being its status as lstat gives it (or
// fstat, for a file opened without following a link).
bool juntoAlProgramaCuenta(const std::string& junto, const struct stat& enlace) {
    struct stat carpeta {};
    const uid_t yo = usuarioEfectivo();
    const std::string carpetaJunto = carpetaDe(junto);
    if (::stat(carpetaJunto.c_str(), &carpeta) != 0) return false;
    // Another user's file in a folder that others may write: anyone of them may have put it
    // there, or in place of the user's own, to read and edit the records kept in it. A link of
    // another user's elsewhere counts, for the access to refuse by name.
    if (enlace.st_uid != yo &&
        ((carpeta.st_mode & S_IWOTH) || (!S_ISLNK(enlace.st_mode) && otrosEscribenEnCarpeta(carpeta, enlace, yo))))
        return false;
    if (!S_ISLNK(enlace.st_mode))
        return (enlace.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && permiteEscribir(junto, enlace, yo) &&
               permiteEscribir(carpetaJunto, carpeta, yo);
    // The file is replaced whole, in the folder where its links end, and that folder is held to
    // the same rule; a link to a file still to be made counts when that folder takes the user's
    // writes. A link that the access will refuse, or that never ends, counts too, so that the
    // user reads why.
    std::optional<std::string> destino;
    try {
        destino = destinoDeEnlaces(junto);
    } catch (const EArchivoRechazado&) {
        return true;
    }
    if (!destino) return true;
    struct stat archivo {};
    struct stat carpetaDestino {};
    const std::string enCarpeta = carpetaDe(*destino);
    if (::stat(destino->c_str(), &archivo) == 0)
        return (archivo.st_uid == yo || ::stat(enCarpeta.c_str(), &carpetaDestino) != 0 ||
                !otrosEscribenEnCarpeta(carpetaDestino, archivo, yo)) &&
               sePuedeReemplazar(*destino, archivo, yo);
    return errno == ENOENT && ::stat(enCarpeta.c_str(), &carpetaDestino) == 0 &&
           permiteEscribir(enCarpeta, carpetaDestino, yo);
}

bool juntoAlProgramaCuenta(const std::string& junto) {
    struct stat enlace {};
    return ::lstat(junto.c_str(), &enlace) == 0 && juntoAlProgramaCuenta(junto, enlace);
}

std::string nombreDeUsuario() {
    if (const passwd* usuario = ::getpwuid(usuarioEfectivo())) return usuario->pw_name;
    return std::to_string(usuarioEfectivo());
}

}  // namespace

UbicacionIni ubicacionArchivoIni() {
    std::string junto = rutaIniDeEjecutable(rutaEjecutable());
    if (juntoAlProgramaCuenta(junto)) return {std::move(junto), UbicacionIni::Motivo::juntoAlPrograma};
    return {rutaIniPorUsuario(), UbicacionIni::Motivo::archivoDelUsuario};
}

namespace {

// Why the per-user folder or file (`que`, at `ruta`, whose status is `st`) is refused; `arreglo`
// is the command that mends its mode. Root is never told to take another user's folder.
std::optional<std::string> rechazoDe(const std::string& ruta, const char* que, const char* arreglo,
                                     const struct stat& st, uid_t yo) {
    const std::string nombre = std::string(que) + " " + rutaCitada(ruta);
    const std::string deOtro = nombre + " es de otro usuario (uid " + std::to_string(st.st_uid) + ")";
    if (st.st_uid != yo && yo == 0 && S_ISDIR(st.st_mode))
        return deOtro +
               ", no de root; no se usa ni se crea nada en ella: use «sudo -H» o «su -», o dé a XDG_DATA_HOME una "
               "carpeta de root";
    if (st.st_uid != yo)
        return deOtro + "; no se usa. Se arregla con: sudo chown -R " + nombreDeUsuario() + ": " + entreComillas(ruta) +
               " && " + arreglo + entreComillas(ruta);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return nombre + " admite escrituras de otros usuarios; no se usa. Se arregla con: " + arreglo + entreComillas(ruta);
    return std::nullopt;
}

// Why nothing may be made or used on the way to the per-user folder `carpeta`: a folder above
// it that is not this user's. Root's folders count as the user's above the home; the home and
// what lies in it must be the user's own, so that root, run with another user's home (`su`
// without "-", `sudo` keeping HOME), never makes folders there that would lock that user out,
// nor keeps its records in them. The first folder that fails, from the top, says why.
std::optional<std::string> rechazoDelCamino(const std::string& carpeta, uid_t yo) {
    const std::string casa = casaDelUsuario();
    for (std::size_t barra = carpeta.find('/', 1); barra != std::string::npos; barra = carpeta.find('/', barra + 1)) {
        const std::string tramo = carpeta.substr(0, barra);
        struct stat st {};
        // A folder still to be made ends the walk; anything else but a folder there makes the
        // write fail, with nothing made.
        if (::stat(tramo.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
        const bool enCasa = tramo == casa || tramo.starts_with(casa + "/");
        if (st.st_uid == yo || (st.st_uid == 0 && !enCasa)) continue;
        if (tramo == casa)
            return "La carpeta personal " + textoVisible(casa) + " no es de " + nombreDeUsuario() +
                   ": use «sudo -H» o «su -»";
        if (enCasa && yo != 0)
            return "La carpeta " + rutaCitada(tramo) + " es de otro usuario (uid " + std::to_string(st.st_uid) +
                   "); no se usa. Se arregla con: sudo chown -R " + nombreDeUsuario() + ": " + entreComillas(tramo);
        return "La carpeta " + rutaCitada(tramo) + ", camino del archivo de configuración, es de otro usuario (uid " +
               std::to_string(st.st_uid) + "), no de " + nombreDeUsuario() +
               "; no se usa ni se crea nada en ella: use «sudo -H» o «su -», o dé a XDG_DATA_HOME una carpeta suya";
    }
    return std::nullopt;
}

// Whether the folders above the per-user folder (whose status is `st`, when `hay`) are to be
// looked at: not when it is already the user's own, since no one else made it; always for
// root, who may have made its own in another user's home.
bool necesitaElCamino(bool hay, const struct stat& st, uid_t yo) { return !hay || st.st_uid != yo || yo == 0; }

constexpr char kCarpetaDelUsuario[] = "La carpeta del archivo de configuración";
constexpr char kArchivoDelUsuario[] = "El archivo de configuración";

}  // namespace

std::optional<std::string> rechazoArchivoDelUsuario(const std::string& ruta) {
    // The folders on the way, the folder, then the file: each must be this user's, and no one
    // else's to write, as ssh asks of ~/.ssh.
    const uid_t yo = usuarioEfectivo();
    struct stat st {};
    const std::string carpeta = carpetaDe(ruta);
    const bool hayCarpeta = ::stat(carpeta.c_str(), &st) == 0;
    if (necesitaElCamino(hayCarpeta, st, yo))
        if (auto rechazo = rechazoDelCamino(carpeta, yo)) return rechazo;
    if (!hayCarpeta) return std::nullopt;
    if (auto rechazo = rechazoDe(carpeta, kCarpetaDelUsuario, "chmod 700 ", st, yo)) return rechazo;
    if (::stat(ruta.c_str(), &st) != 0) return std::nullopt;
    return rechazoDe(ruta, kArchivoDelUsuario, "chmod 600 ", st, yo);
}

std::string rutaArchivoIni() {
    UbicacionIni ubicacion = ubicacionArchivoIni();
    if (ubicacion.motivo == UbicacionIni::Motivo::archivoDelUsuario)
        if (const auto rechazo = rechazoArchivoDelUsuario(ubicacion.ruta)) throw EArchivoRechazado(*rechazo);
    return std::move(ubicacion.ruta);
}

std::optional<ArchivoBloqueado> abrirArchivoIniEnUso(std::string& ruta) {
    // The checks of ubicacionArchivoIni and rutaArchivoIni, made on the open file wherever they
    // can: each system call costs as much as the read of a small file. Anything out of the
    // ordinary (a link, a refused open) takes the long way, which decides as those do.
    const auto porElCaminoLargo = [&] {
        ruta = rutaArchivoIni();
        return ArchivoBloqueado::abrirParaLeer(ruta);
    };
    const auto abrirYExaminar = [](const std::string& cual, struct stat& st) {
        const int fd = ::open(cual.c_str(), ArchivoBloqueado::kAbrirParaLeer);
        if (fd >= 0 && ::fstat(fd, &st) != 0) {
            ::close(fd);
            return -2;
        }
        return fd;
    };
    std::string junto = rutaIniDeEjecutable(rutaEjecutable());
    struct stat st {};
    int fd = abrirYExaminar(junto, st);
    if (fd >= 0) {
        // Opened without following a link, so its status is what lstat would give.
        if (juntoAlProgramaCuenta(junto, st)) {
            ruta = std::move(junto);
            return ArchivoBloqueado::compartir(fd, ruta, st);
        }
        ::close(fd);
    } else if (fd == -2 || (errno != ENOENT && errno != ENOTDIR)) {
        return porElCaminoLargo();
    }

    std::string delUsuario = rutaIniPorUsuario();
    const std::string carpeta = carpetaDe(delUsuario);
    const uid_t yo = usuarioEfectivo();
    struct stat enCarpeta {};
    const bool hayCarpeta = ::stat(carpeta.c_str(), &enCarpeta) == 0;
    if (!hayCarpeta && errno != ENOENT && errno != ENOTDIR) return porElCaminoLargo();
    if (necesitaElCamino(hayCarpeta, enCarpeta, yo))
        if (auto rechazo = rechazoDelCamino(carpeta, yo)) throw EArchivoRechazado(*rechazo);
    if (!hayCarpeta) {
        ruta = std::move(delUsuario);
        return std::nullopt;  // nothing written yet
    }
    if (auto rechazo = rechazoDe(carpeta, kCarpetaDelUsuario, "chmod 700 ", enCarpeta, yo)) throw EArchivoRechazado(*rechazo);
    fd = abrirYExaminar(delUsuario, st);
    if (fd < 0) {
        if (fd == -1 && (errno == ENOENT || errno == ENOTDIR)) {
            ruta = std::move(delUsuario);
            return std::nullopt;
        }
        return porElCaminoLargo();
    }
    if (auto rechazo = rechazoDe(delUsuario, kArchivoDelUsuario, "chmod 600 ", st, yo)) {
        ::close(fd);
        throw EArchivoRechazado(*rechazo);
    }
    ruta = std::move(delUsuario);
    return ArchivoBloqueado::compartir(fd, ruta, st);
}
