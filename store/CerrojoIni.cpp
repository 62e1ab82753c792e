#include "CerrojoIni.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "ArchivoTexto.h"
#include "Errores.h"

namespace {

int abrirDescriptor(const std::string& ruta, int opciones, mode_t modo = 0) {
    int fd;
    do fd = ::open(ruta.c_str(), opciones, modo);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Takes the lock, waiting at most kEsperaBloqueoMs for another holder: 0, or the errno of the
// failure (EWOULDBLOCK when the wait ran out).
int bloquearConEspera(int fd, int operacion) {
    using namespace std::chrono;
    const auto limite = steady_clock::now() + milliseconds(kEsperaBloqueoMs);
    auto pausa = microseconds(200);
    for (;;) {
        if (::flock(fd, operacion | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        const auto ahora = steady_clock::now();
        if (ahora >= limite) return EWOULDBLOCK;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pausa, limite - ahora));
        pausa = std::min<microseconds>(pausa * 2, milliseconds(10));
    }
}

std::string carpetaDe(const std::string& ruta) {
    const std::size_t barra = ruta.rfind('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : ruta.substr(0, barra);
}

std::string octal(mode_t modo) {
    char texto[8];
    std::snprintf(texto, sizeof texto, "%04o", static_cast<unsigned>(modo & 07777));
    return texto;
}

// Gives a lock file of this user's (any, for root) the rights that the settings file calls for:
// its group when this user may give it (else no access for the group), the mode of modoPara,
// and from root the settings file's owner. A failure leaves the file as it was, for the check
// that follows to judge.
void ajustar(int fd, struct stat& cerrojo, const std::optional<struct stat>& ini, uid_t yo) {
    if (cerrojo.st_uid != yo && yo != 0) return;
    mode_t modo = 0600;
    if (ini) {
        // From root the settings file's owner too; a group that this user is not in is refused,
        // and the group then gets no access.
        if ((cerrojo.st_gid != ini->st_gid || (yo == 0 && cerrojo.st_uid != ini->st_uid)) &&
            ::fchown(fd, yo == 0 ? ini->st_uid : static_cast<uid_t>(-1), ini->st_gid) == 0)
            static_cast<void>(::fstat(fd, &cerrojo));
        modo = CerrojoIni::modoPara(ini->st_mode);
        if (cerrojo.st_gid != ini->st_gid) modo &= ~mode_t{070};
    }
    if ((cerrojo.st_mode & 07777) != modo && ::fchmod(fd, modo) == 0)
        cerrojo.st_mode = (cerrojo.st_mode & ~mode_t{07777}) | modo;
}

// Why the lock file `cerrojo` could be opened by someone who may not write the settings file
// `ini` (std::nullopt while there is none), or std::nullopt when only its writers can. Its owner
// can always open it (and change its mode): this user, root, the settings file's owner, or a
// member of the group that may write the settings file, who made it at a write; in a folder
// that everyone may write, where anyone may have made it, only this user or root. Its group
// and everyone else get access only as far as the settings file's write bits give it to them.
std::optional<std::string> accesoDeMas(const std::string& ruta, const struct stat& cerrojo,
                                       const std::optional<struct stat>& ini, const struct stat* carpeta, uid_t yo) {
    const std::string nombre = "El archivo de bloqueo " + rutaCitada(ruta);
    const bool carpetaDeTodos = carpeta && (carpeta->st_mode & S_IWOTH);
    const std::string deOtro =
        nombre + " es de otro usuario (uid " + std::to_string(cerrojo.st_uid) +
        "); no se usa y no se ha cambiado nada. Ese usuario o root lo arregla con: rm " + entreComillas(ruta) +
        (carpetaDeTodos ? "; o lleve el programa y su archivo de configuración a una carpeta suya" : "");
    if (cerrojo.st_uid == yo || cerrojo.st_uid == 0) {
        // Its owner is trusted; the rest is decided by its mode.
    } else if (!ini || carpetaDeTodos) {
        return deOtro;
    } else {
        const bool delGrupo = cerrojo.st_gid == ini->st_gid && (ini->st_mode & S_IWGRP);
        if (cerrojo.st_uid != ini->st_uid && !delGrupo) return deOtro;
    }
    const mode_t modo = cerrojo.st_mode & 0777;
    const mode_t permitido = ini ? CerrojoIni::modoPara(ini->st_mode) : mode_t{0600};
    const bool grupoBien =
        (modo & 070) == 0 || (permitido & 070 && ini && cerrojo.st_gid == ini->st_gid) || (permitido & 07);
    const bool otrosBien = (modo & 07) == 0 || (permitido & 07);
    if (grupoBien && otrosBien) return std::nullopt;
    return nombre + " (modo " + octal(modo) +
           ") deja abrirlo, y así detener las escrituras, a usuarios que no pueden escribir el archivo de "
           "configuración; no se usa y no se ha cambiado nada. Su dueño (uid " + std::to_string(cerrojo.st_uid) +
           ") o root lo arregla con: chmod " + octal(permitido) + " " + entreComillas(ruta);
}

// Why a lock file that is a link, or not a plain file, is not used.
std::string noEsUnArchivo(const std::string& ruta, bool enlace) {
    return "El archivo de bloqueo " + rutaCitada(ruta) +
           (enlace ? " es un enlace simbólico; no se sigue" : " no es un archivo corriente; no se usa") +
           " y no se ha cambiado nada";
}

}  // namespace

std::string CerrojoIni::rutaDe(const std::string& rutaIni) {
    const std::size_t barra = rutaIni.rfind('/');
    const std::size_t nombre = barra == std::string::npos ? 0 : barra + 1;
    return rutaIni.substr(0, nombre) + "." + rutaIni.substr(nombre) + ".cerrojo";
}

mode_t CerrojoIni::modoPara(mode_t modoIni) {
    const mode_t escritura = modoIni & 0222;
    return escritura | (escritura << 1);
}

std::optional<std::string> CerrojoIni::rechazo(const std::string& rutaIni, const std::optional<struct stat>& ini) {
    const std::string ruta = rutaDe(rutaIni);
    struct stat estado {};
    if (::lstat(ruta.c_str(), &estado) != 0) return std::nullopt;
    if (!S_ISREG(estado.st_mode)) return noEsUnArchivo(ruta, S_ISLNK(estado.st_mode));
    struct stat carpeta {};
    const bool hayCarpeta = ::stat(carpetaDe(ruta).c_str(), &carpeta) == 0;
    return accesoDeMas(ruta, estado, ini, hayCarpeta ? &carpeta : nullptr, usuarioEfectivo());
}

std::optional<CerrojoIni> CerrojoIni::tomar(const std::string& rutaIni, const std::optional<struct stat>& ini,
                                            std::string* sinCerrojo) {
    const std::string ruta = rutaDe(rutaIni);
    const uid_t yo = usuarioEfectivo();
    // Opened for reading, which is all that flock needs; made with no access for anyone else,
    // its rights set once it is there. Never a link, never anything that could hang the open.
    constexpr int kAbrir = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const auto sin = [&](PasoES paso) -> std::optional<CerrojoIni> {
        if (sinCerrojo) *sinCerrojo = mensajeFalloArchivo(errno, paso, rutaIni);
        return std::nullopt;
    };
    int fd = -1;
    for (int intento = 0; fd < 0; ++intento) {
        fd = abrirDescriptor(ruta, kAbrir);
        if (fd >= 0) break;
        if (errno == ELOOP) throw EArchivoRechazado(noEsUnArchivo(ruta, true));
        if (errno != ENOENT || intento == 100) return sin(PasoES::escribir);
        fd = abrirDescriptor(ruta, kAbrir | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno != EEXIST) return sin(PasoES::escribirEnCarpeta);
    }
    CerrojoIni cerrojo(fd);
    struct stat estado {};
    if (::fstat(fd, &estado) != 0) throw EInOutError(mensajeFalloArchivo(errno, PasoES::bloquear, rutaIni));
    if (!S_ISREG(estado.st_mode)) throw EArchivoRechazado(noEsUnArchivo(ruta, false));
    ajustar(fd, estado, ini, yo);
    struct stat carpeta {};
    const bool hayCarpeta = ::stat(carpetaDe(ruta).c_str(), &carpeta) == 0;
    if (auto motivo = accesoDeMas(ruta, estado, ini, hayCarpeta ? &carpeta : nullptr, yo))
        throw EArchivoRechazado(*motivo);
    if (const int error = bloquearConEspera(fd, LOCK_EX)) {
        if (error == EWOULDBLOCK) throw EArchivoBloqueado(rutaIni);
        throw EInOutError(mensajeFalloArchivo(error, PasoES::bloquear, rutaIni));
    }
    return cerrojo;
}

CerrojoIni::CerrojoIni(CerrojoIni&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}

CerrojoIni& CerrojoIni::operator=(CerrojoIni&& otro) noexcept {
    if (this != &otro) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(otro.fd_, -1);
    }
    return *this;
}

CerrojoIni::~CerrojoIni() {
    if (fd_ >= 0) ::close(fd_);
}
