#include "ArchivoDeConfianza.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

// An open descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& otro) noexcept {
        std::swap(fd_, otro.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    int soltar() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

[[noreturn]] void fallaDelSistema(const char* que) { throw std::system_error(errno, std::generic_category(), que); }

struct stat estadoDe(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) fallaDelSistema("fstat");
    return st;
}

bool otrosEscriben(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// A folder where anyone may put a file, and only an entry's owner (or the folder's) may rename
// or delete it: /tmp, /var/tmp.
bool deTodosConAdhesivo(const struct stat& st) { return S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && otrosEscriben(st); }

// The path of an open folder as the system knows it, for a message.
std::string rutaDe(int fd) {
    std::string ruta(4096, '\0');
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), ruta.data(), ruta.size());
    if (n <= 0) return "(desconocida)";
    ruta.resize(static_cast<std::size_t>(n));
    return ruta;
}

// Refuses the entry (the file, or a folder on its way up, open at `fd` with status `st`) when
// another user can have put it in its folder (open at `fdCarpeta` with status `carpeta`, or -1
// and nullptr for the root) or can replace it.
void comprobar(int fd, const struct stat& st, bool esArchivo, int fdCarpeta, const struct stat* carpeta, uid_t yo) {
    const auto nombre = [&] { return esArchivo ? std::string("el archivo") : "la carpeta " + rutaDe(fd); };
    if (st.st_uid != yo && st.st_uid != 0) {
        const std::string deOtro = "(uid " + std::to_string(st.st_uid) + ")";
        if (carpeta && deTodosConAdhesivo(*carpeta))
            throw EArchivoAjeno("la carpeta " + rutaDe(fdCarpeta) + " admite archivos de cualquier usuario y " + nombre() +
                                " es de otro " + deOtro);
        throw EArchivoAjeno(nombre() + " es de otro usuario " + deOtro);
    }
    // The sticky bit guards the folder's entries, all of them this user's or root's by the
    // check above; a file's own write bits guard nothing.
    if (otrosEscriben(st) && !deTodosConAdhesivo(st))
        throw EArchivoAjeno(nombre() + " admite escrituras de otros usuarios");
}

}  // namespace

std::optional<int> abrirArchivoDeConfianza(const std::string& ruta) {
    const uid_t yo = ::geteuid();
    const std::size_t barra = ruta.rfind('/');
    const std::string enCarpeta = barra == std::string::npos ? "." : barra == 0 ? "/" : ruta.substr(0, barra);
    const std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);

    // The folders are opened for their status and their names alone (O_PATH), which a folder
    // that the user may search but not list allows.
    Descriptor carpeta(::open(enCarpeta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (carpeta.fd() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        fallaDelSistema("open");
    }
    // Non-blocking, so that a FIFO put in the file's place cannot hold the open until a writer
    // comes; it changes nothing for a regular file.
    Descriptor archivo(::openat(carpeta.fd(), nombre.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (archivo.fd() < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) throw EArchivoAjeno("es un enlace simbólico, que no se sigue");
        fallaDelSistema("open");
    }
    const struct stat estadoArchivo = estadoDe(archivo.fd());
    if (!S_ISREG(estadoArchivo.st_mode)) throw EArchivoAjeno("no es un archivo normal");

    // Each entry against the folder that holds it, from the file up to the root, whose ".." is
    // itself.
    Descriptor entrada(-1);
    struct stat estadoEntrada = estadoArchivo;
    for (;;) {
        const struct stat estadoCarpeta = estadoDe(carpeta.fd());
        comprobar(entrada.fd() < 0 ? archivo.fd() : entrada.fd(), estadoEntrada, entrada.fd() < 0, carpeta.fd(),
                  &estadoCarpeta, yo);
        Descriptor arriba(::openat(carpeta.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (arriba.fd() < 0) fallaDelSistema("open");
        const struct stat estadoArriba = estadoDe(arriba.fd());
        if (estadoArriba.st_dev == estadoCarpeta.st_dev && estadoArriba.st_ino == estadoCarpeta.st_ino) {
            comprobar(carpeta.fd(), estadoCarpeta, false, -1, nullptr, yo);
            return archivo.soltar();
        }
        entrada = std::move(carpeta);
        estadoEntrada = estadoCarpeta;
        carpeta = std::move(arriba);
    }
}
