#include "ArchivoIni.h"

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Errores.h"
#include "IniTexto.h"
#include "RutaEjecutable.h"

std::string rutaIniDeEjecutable(const std::string& rutaEjecutable) {
    const std::size_t punto = rutaEjecutable.rfind('.');
    const bool extension = punto != std::string::npos && rutaEjecutable.find('/', punto) == std::string::npos;
    const std::size_t largo = extension ? punto : rutaEjecutable.size();
    std::string ruta;
    ruta.reserve(largo + 4);
    ruta.append(rutaEjecutable, 0, largo).append(".INI");
    return ruta;
}

std::string rutaArchivoIni() { return rutaIniDeEjecutable(rutaEjecutable()); }

namespace {

// A file descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& otro) noexcept {
        if (this != &otro) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(otro.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Closes now; false (with errno set) when the system reports a failure.
    bool cerrar() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

int abrir(const std::string& ruta, int opciones, mode_t modo = 0) {
    int fd;
    do fd = ::open(ruta.c_str(), opciones, modo);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool bloquear(int fd, int operacion) {
    while (::flock(fd, operacion) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Reads from `fd` to the end into `buffer` after its first `leidos` bytes (grown as needed,
// never shrunk: it is kept between accesses so that a large file is not allocated afresh each
// time). False, with errno set, on a failed read.
bool leerHastaElFinal(int fd, std::vector<char>& buffer, std::size_t& leidos) {
    if (buffer.size() < 64 * 1024) buffer.resize(64 * 1024);
    for (;;) {
        if (leidos == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + leidos, buffer.size() - leidos);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        leidos += static_cast<std::size_t>(n);
    }
}

std::vector<char>& bufferDeLectura() {
    thread_local std::vector<char> buffer;
    return buffer;
}

// From this size on a read maps the file rather than copying it: past it the copy costs more
// than setting up the mapping.
constexpr std::size_t kMinimoParaMapear = 512 * 1024;

// A mapped file whose bytes are being read, for the SIGBUS handler. A file that shrinks under
// its mapping (another program rewriting it in place) or whose disk fails turns an access into
// SIGBUS, which would end the process; the handler puts a page of zeros where the bytes were,
// notes it, and the read is done again from the file.
struct MapaEnLectura {
    std::uintptr_t inicio;
    std::uintptr_t fin;
    volatile std::sig_atomic_t fallo;
};

[[gnu::tls_model("initial-exec")]] thread_local MapaEnLectura* mapaEnLectura = nullptr;
struct sigaction sigbusAnterior {};
std::uintptr_t tamanoPagina = 4096;

void alSigbus(int senal, siginfo_t* info, void* contexto) {
    if (MapaEnLectura* mapa = mapaEnLectura) {
        const auto direccion = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (direccion >= mapa->inicio && direccion < mapa->fin) {
            void* pagina = reinterpret_cast<void*>(direccion & ~(tamanoPagina - 1));
            if (::mmap(pagina, tamanoPagina, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
                mapa->fallo = 1;
                return;
            }
        }
    }
    // Not a read of ours: as if this handler were not there.
    if (sigbusAnterior.sa_flags & SA_SIGINFO) {
        if (sigbusAnterior.sa_sigaction) return sigbusAnterior.sa_sigaction(senal, info, contexto);
    } else if (sigbusAnterior.sa_handler != SIG_DFL && sigbusAnterior.sa_handler != SIG_IGN) {
        return sigbusAnterior.sa_handler(senal);
    }
    // The default action: the faulting access runs again and ends the process, as it would have.
    ::sigaction(SIGBUS, &sigbusAnterior, nullptr);
}

bool instalarAlSigbus() {
    static std::once_flag una;
    static bool instalado = false;
    std::call_once(una, [] {
        if (const long pagina = ::sysconf(_SC_PAGESIZE); pagina > 0) tamanoPagina = static_cast<std::uintptr_t>(pagina);
        struct sigaction accion {};
        accion.sa_sigaction = alSigbus;
        accion.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&accion.sa_mask);
        instalado = ::sigaction(SIGBUS, &accion, &sigbusAnterior) == 0;
    });
    return instalado;
}

// What `leer` makes of the `tamano` bytes of the file open at `fd`, read through a mapping.
// std::nullopt when the file cannot be mapped, or changed while it was read: it must then be read
// by copying.
template <typename F>
auto leerMapeado(int fd, std::size_t tamano, F&& leer) -> std::optional<decltype(leer(std::string_view()))> {
    if (!instalarAlSigbus()) return std::nullopt;
    void* mapa = ::mmap(nullptr, tamano, PROT_READ, MAP_SHARED, fd, 0);
    if (mapa == MAP_FAILED) return std::nullopt;
    MapaEnLectura enLectura{reinterpret_cast<std::uintptr_t>(mapa), reinterpret_cast<std::uintptr_t>(mapa) + tamano, 0};
    mapaEnLectura = &enLectura;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::optional<decltype(leer(std::string_view()))> valor;
    try {
        valor.emplace(leer(std::string_view(static_cast<const char*>(mapa), tamano)));
    } catch (...) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        mapaEnLectura = nullptr;
        ::munmap(mapa, tamano);
        throw;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    mapaEnLectura = nullptr;
    const bool cambio = enLectura.fallo != 0;
    ::munmap(mapa, tamano);
    if (cambio) return std::nullopt;
    return valor;
}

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

// The file that a write must replace: `ruta` itself, or the end of the chain of symbolic links
// that starts there (which need not exist yet). Replacing the link itself would cut it loose
// from its target. std::nullopt for a chain that does not end.
std::optional<std::string> destinoDeEnlaces(const std::string& ruta) {
    std::string actual = ruta;
    for (int saltos = 0; saltos < 40; ++saltos) {
        struct stat st {};
        if (::lstat(actual.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return actual;  // the file, or nothing yet
        std::string enlace(std::max<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 64), '\0');
        ssize_t n;
        while ((n = ::readlink(actual.c_str(), enlace.data(), enlace.size())) == static_cast<ssize_t>(enlace.size()))
            enlace.resize(enlace.size() * 2);
        if (n < 0) return actual;
        enlace.resize(static_cast<std::size_t>(n));
        actual = enlace.starts_with('/') ? enlace : carpetaDe(actual).append(enlace);
    }
    return std::nullopt;
}

// Writes `texto` with `ediciones` (sorted, not overlapping) applied to a new file beside
// `destino`, flushed to disk, with the mode and owner of `original`; returns its path, or
// std::nullopt when any step fails (the new file is then gone).
std::optional<std::string> crearCopiaNueva(const std::string& destino, std::string_view texto,
                                           const std::vector<EdicionIni>& ediciones, const struct stat& original) {
    const std::string carpeta = carpetaDe(destino);
    // One fixed name per settings file: only the holder of the file's lock writes it, so no
    // two writers meet there, and a writer killed before its rename leaves one stale copy,
    // which the next write removes, instead of a new stray file at every kill.
    const std::string temporal = carpeta + "." + destino.substr(carpeta.size()) + ".nuevo";
    ::unlink(temporal.c_str());
    Descriptor fd(abrir(temporal, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return std::nullopt;
    // A file that root rewrites for a user must stay the user's. Where the owner cannot be
    // given back, the new file is the writer's, as with any editor's save.
    if (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) {
        const int devuelto = ::fchown(fd.get(), original.st_uid, original.st_gid);
        static_cast<void>(devuelto);
    }
    bool escrito = true;
    std::size_t pos = 0;
    for (const EdicionIni& e : ediciones) {
        escrito = escrito && escribirTodo(fd.get(), texto.substr(pos, e.desde - pos)) &&
                  escribirTodo(fd.get(), e.insertar);
        pos = e.hasta;
    }
    escrito = escrito && escribirTodo(fd.get(), texto.substr(pos)) &&
              ::fchmod(fd.get(), original.st_mode & 07777) == 0 && ::fdatasync(fd.get()) == 0;
    if (fd.cerrar() && escrito) return temporal;
    ::unlink(temporal.c_str());
    return std::nullopt;
}

// Asks for a rename in `carpeta` to be made durable. The rename is done and every reader sees
// the new file by then, so a failure here undoes nothing and is not reported: a write that
// reported it would say it stored nothing while its value is in the file (a stop whose
// "Minutos" write did so would leave the program running with its minutes already added, and
// the next stop would add them again).
void sincronizarCarpeta(const std::string& carpeta) {
    Descriptor fd(abrir(carpeta.empty() ? "." : carpeta, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) static_cast<void>(::fsync(fd.get()));
}

}  // namespace

namespace {

// What `leer` makes of the text of the file at `ruta`, read under a shared lock, or std::nullopt
// when there is no file (or a folder of that name). Throws EInOutError when the file exists but
// cannot be opened or read.
template <typename F>
auto leerArchivo(const std::string& ruta, F&& leer) -> std::optional<decltype(leer(std::string_view()))> {
    // O_NONBLOCK keeps a FIFO of that name from hanging the read; it changes nothing for a file.
    Descriptor fd(abrir(ruta, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw EInOutError(mensajeErrorES(errno));
    }
    // Writers replace the file by a rename, so the file opened here is whole whatever happens
    // next; the shared lock lets a write under way finish first. A file system without flock
    // is read unlocked.
    bloquear(fd.get(), LOCK_SH);
    std::vector<char>& buffer = bufferDeLectura();
    if (buffer.size() < 64 * 1024) buffer.resize(64 * 1024);
    // Most settings files come whole with the first read; a file that fills the buffer may be
    // one to map.
    std::size_t leidos = 0;
    ssize_t n;
    do n = ::read(fd.get(), buffer.data(), buffer.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EISDIR) return std::nullopt;  // a folder of that name holds no settings
        throw EInOutError(mensajeErrorES(errno));
    }
    leidos = static_cast<std::size_t>(n);
    if (leidos == buffer.size()) {
        struct stat estado {};
        if (::fstat(fd.get(), &estado) == 0 && S_ISREG(estado.st_mode) &&
            static_cast<std::size_t>(estado.st_size) >= kMinimoParaMapear) {
            if (auto valor = leerMapeado(fd.get(), static_cast<std::size_t>(estado.st_size), leer))
                return *std::move(valor);
            // Mapping failed or the file changed meanwhile: read it from the start.
            if (::lseek(fd.get(), 0, SEEK_SET) != 0) throw EInOutError(mensajeErrorES(errno));
            leidos = 0;
        }
    }
    if (!leerHastaElFinal(fd.get(), buffer, leidos)) throw EInOutError(mensajeErrorES(errno));
    return leer(std::string_view(buffer.data(), leidos));
}

}  // namespace

std::optional<std::string> leerValorArchivoIni(const std::string& ruta, const std::string& seccion,
                                               const std::string& clave) {
    auto valor = leerArchivo(ruta, [&](std::string_view texto) { return leerValorIni(texto, seccion, clave); });
    if (!valor) return std::nullopt;
    return *std::move(valor);
}

std::optional<std::vector<ClaveIni>> leerSeccionArchivoIni(const std::string& ruta, const std::string& seccion) {
    auto claves = leerArchivo(ruta, [&](std::string_view texto) { return leerSeccionIni(texto, seccion); });
    if (!claves) return std::nullopt;
    return *std::move(claves);
}

std::vector<SeccionIni> leerSeccionesArchivoIni(const std::string& ruta) {
    auto secciones = leerArchivo(ruta, [](std::string_view texto) { return leerSeccionesIni(texto); });
    if (!secciones) return {};
    return *std::move(secciones);
}

void modificarSeccionArchivoIni(const std::string& ruta, const std::string& seccion,
                                const std::function<std::vector<CambioIni>(const std::optional<std::vector<ClaveIni>>&)>& decidir) {
    const std::string mensaje = "Unable to write to " + ruta;
    const std::optional<std::string> destino = destinoDeEnlaces(ruta);
    if (!destino) throw EIniFileException(mensaje);

    // Lock the file itself with flock, which the kernel drops when its holder dies; flock takes
    // a file opened for reading, so a decision that writes nothing needs no write access. Once
    // the lock is held, the path must still name the locked file: another writer may have
    // renamed a new one over it meanwhile, and then that one is locked instead. A missing file
    // is asked about first; only when something is to be written is it created empty, so that
    // there is something to lock (an empty file reads as a missing one), and the decision is
    // taken again under the lock. It is removed again if nothing comes of it.
    Descriptor bloqueo;
    bool creado = false;
    bool sinArchivoDecidido = false;
    struct stat original {};
    const auto quitarCreado = [&] {
        if (creado) ::unlink(destino->c_str());
        creado = false;
    };
    for (int intento = 0; !bloqueo; ++intento) {
        if (intento == 1000) throw EIniFileException(mensaje);
        Descriptor fd(abrir(*destino, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        creado = false;
        if (!fd && (errno == ENOENT || errno == ENOTDIR)) {
            if (!sinArchivoDecidido) {
                if (decidir(std::nullopt).empty()) return;
                sinArchivoDecidido = true;
            }
            fd = Descriptor(abrir(*destino, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!fd && errno == EEXIST) continue;
            if (!fd) throw EIniFileException(mensaje);
            creado = true;
        } else if (!fd) {
            throw EInOutError(mensajeErrorES(errno));
        }
        if (!bloquear(fd.get(), LOCK_EX) || ::fstat(fd.get(), &original) != 0 || !S_ISREG(original.st_mode)) {
            quitarCreado();
            throw EIniFileException(mensaje);
        }
        struct stat enRuta {};
        if (::stat(destino->c_str(), &enRuta) == 0 && enRuta.st_dev == original.st_dev &&
            enRuta.st_ino == original.st_ino)
            bloqueo = std::move(fd);
    }

    std::vector<EdicionIni> ediciones;
    std::vector<char>& buffer = bufferDeLectura();
    std::size_t leidos = 0;
    try {
        if (!leerHastaElFinal(bloqueo.get(), buffer, leidos)) throw EInOutError(mensajeErrorES(errno));
        const std::string_view texto(buffer.data(), leidos);
        const std::vector<CambioIni> cambios = decidir(leerSeccionIni(texto, seccion));
        if (cambios.empty()) {
            quitarCreado();
            return;
        }
        // A file whose permission bits forbid writing is not replaced behind the user's back.
        if (!creado && ::faccessat(AT_FDCWD, destino->c_str(), W_OK, AT_EACCESS) != 0)
            throw EIniFileException(mensaje);
        try {
            ediciones = edicionesEscribirValoresIni(texto, seccion, cambios);
        } catch (const std::invalid_argument& e) {  // a name or value that cannot be stored
            throw EIniFileException(mensaje + ": " + e.what());
        }
    } catch (...) {
        quitarCreado();
        throw;
    }

    const std::string_view texto(buffer.data(), leidos);
    const std::optional<std::string> temporal = crearCopiaNueva(*destino, texto, ediciones, original);
    if (!temporal) {
        quitarCreado();
        throw EIniFileException(mensaje);
    }
    if (::rename(temporal->c_str(), destino->c_str()) != 0) {
        ::unlink(temporal->c_str());
        quitarCreado();
        throw EIniFileException(mensaje);
    }
    // The new content is in place from here on: the next writer may go ahead (it finds the new
    // file) while this one makes the rename durable. Closing first also lets the folder's sync
    // carry the release of the old file's blocks, instead of leaving it to the next flush.
    bloqueo = Descriptor();
    sincronizarCarpeta(carpetaDe(*destino));
}

void escribirValorArchivoIni(const std::string& ruta, const std::string& seccion, const std::string& clave,
                             const std::string& valor) {
    const std::string mensaje = "Unable to write to " + ruta;
    if (auto motivo = motivoRechazoIni(seccion, clave, valor)) throw EIniFileException(mensaje + ": " + *motivo);
    try {
        modificarSeccionArchivoIni(ruta, seccion, [&](const std::optional<std::vector<ClaveIni>>&) {
            return std::vector<CambioIni>{{clave, valor}};
        });
    } catch (const EInOutError&) {
        // A write reports every failure as a failed write.
        throw EIniFileException(mensaje);
    }
}
