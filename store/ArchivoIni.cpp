#include "ArchivoIni.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ArchivoTexto.h"
#include "ArchivosAnuales.h"
#include "CerrojoIni.h"
#include "Entorno.h"
#include "Errores.h"
#include "MensajesArchivo.h"
#include "NombresSinCaja.h"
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

// The folder of a path, as a path of its own ("." for a bare name).
std::string carpetaParaAbrir(const std::string& ruta) {
    const std::size_t barra = ruta.rfind('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : ruta.substr(0, barra);
}

// The temporary copies of the settings file `destino` are named "." + its name + "." + six
// letters or digits, in its folder: unpredictable, so that no other user can put a file of that
// name there first.
constexpr std::size_t kLetrasTemporal = 6;

std::string prefijoTemporal(const std::string& destino) {
    const std::string carpeta = carpetaDe(destino);
    return carpeta + "." + destino.substr(carpeta.size()) + ".";
}

bool letraOCifra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Removes this user's copies that writers killed before their rename left beside `destino`,
// and the one of the fixed name that earlier versions used (".velora.INI.nuevo"). Only the
// holder of the writers' lock makes copies, so any there while it is held is left over. Other
// users' copies stay for them to clear: they harm nothing, since no name is used twice.
void quitarCopiasAbandonadas(const std::string& destino, uid_t yo) {
    const std::string carpeta = carpetaDe(destino);
    const std::string prefijo = prefijoTemporal(destino).substr(carpeta.size());
    DIR* dir = ::opendir(carpetaParaAbrir(destino).c_str());
    if (!dir) return;
    while (const dirent* entrada = ::readdir(dir)) {
        const std::string_view nombre = entrada->d_name;
        if (!nombre.starts_with(prefijo)) continue;
        const std::string_view resto = nombre.substr(prefijo.size());
        const bool copia =
            (resto.size() == kLetrasTemporal && std::all_of(resto.begin(), resto.end(), letraOCifra)) || resto == "nuevo";
        struct stat estado {};
        if (copia && ::fstatat(::dirfd(dir), entrada->d_name, &estado, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(estado.st_mode) && estado.st_uid == yo)
            static_cast<void>(::unlinkat(::dirfd(dir), entrada->d_name, 0));
    }
    ::closedir(dir);
}

// A new file beside `destino` with an unpredictable name, made exclusively (never a file or a
// link that was there), mode `modo` less the umask: its descriptor, its path in `ruta`; -1 with
// errno on failure.
int crearTemporal(const std::string& destino, mode_t modo, std::string& ruta) {
    static constexpr char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int intento = 0; intento < 100; ++intento) {
        unsigned char azar[kLetrasTemporal];
        if (::getrandom(azar, sizeof azar, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof azar)) {
            // No random bytes yet (early in a boot): the clock, the process and a count still
            // make a name that no one can have made ready.
            static std::atomic<std::uint64_t> cuenta{0};
            std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++cuenta * 0x9E3779B97F4A7C15u);
            for (unsigned char& b : azar) {
                x ^= x >> 29;
                x *= 0xBF58476D1CE4E5B9u;
                b = static_cast<unsigned char>(x >> 32);
            }
        }
        ruta = prefijoTemporal(destino);
        for (const unsigned char b : azar) ruta += kLetras[b % (sizeof kLetras - 1)];
        int fd;
        do fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes `texto` with `ediciones` (sorted, not overlapping) applied to a new file beside
// `destino`, flushed to disk, with the mode and owner of `original` (of a new file: mode
// `modoNuevo` less the umask, this user's); returns its path, or std::nullopt when any step
// fails (the new file is then gone), with the message that says why in `error`.
std::optional<std::string> crearCopiaNueva(const std::string& destino, std::string_view texto,
                                           const std::vector<EdicionIni>& ediciones, const struct stat* original,
                                           mode_t modoNuevo, std::string& error) {
    std::string temporal;
    const int fd = crearTemporal(destino, original ? 0600 : modoNuevo, temporal);
    if (fd < 0) {
        error = mensajeFalloArchivo(errno, PasoES::escribirEnCarpeta, destino);
        return std::nullopt;
    }
    // A file that root rewrites for a user must stay the user's. Where the owner cannot be
    // given back (a group's shared file written by another member), the group still can, so
    // that the other members keep their access; where neither can, the new file is the
    // writer's, as with any editor's save.
    if (original && (original->st_uid != usuarioEfectivo() || original->st_gid != ::getegid()) &&
        ::fchown(fd, original->st_uid, original->st_gid) != 0 && original->st_gid != ::getegid()) {
        const int grupo = ::fchown(fd, static_cast<uid_t>(-1), original->st_gid);
        static_cast<void>(grupo);
    }
    bool escrito = true;
    std::size_t pos = 0;
    for (const EdicionIni& e : ediciones) {
        escrito = escrito && escribirTodo(fd, texto.substr(pos, e.desde - pos)) && escribirTodo(fd, e.insertar);
        pos = e.hasta;
    }
    escrito = escrito && escribirTodo(fd, texto.substr(pos)) &&
              (!original || ::fchmod(fd, original->st_mode & 07777) == 0) && ::fdatasync(fd) == 0;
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

// Makes the per-user file's missing folders, mode 0700, once no folder on the way forbids it
// (rechazoArchivoDelUsuario); a folder that another process made meanwhile is judged again
// after. A failure to make one shows at the lock that follows.
void crearCarpetasDelUsuario(const std::string& destino) {
    if (const auto rechazo = rechazoArchivoDelUsuario(destino)) throw EArchivoRechazado(*rechazo);
    const std::string carpeta = carpetaDe(destino);
    for (std::size_t barra = carpeta.find('/', 1); barra != std::string::npos; barra = carpeta.find('/', barra + 1))
        if (::mkdir(carpeta.substr(0, barra).c_str(), 0700) != 0 && errno != EEXIST) return;
    if (const auto rechazo = rechazoArchivoDelUsuario(destino)) throw EArchivoRechazado(*rechazo);
}

// Whether a file's permission bits let it be replaced: 0, or the error that says why not. A
// file marked read-only (no write bit for anyone) is not replaced behind the user's back, by
// root neither, who may write anything.
int motivoParaNoReemplazar(const std::string& ruta, const struct stat& estado) {
    if ((estado.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    return ::faccessat(AT_FDCWD, ruta.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Why this user cannot replace the file `destino`, whose status is `estado`, though its mode
// lets it: a folder with the sticky bit, where only the file's owner, the folder's owner and
// root may put another file in its place, and each write does. std::nullopt when it can.
std::optional<std::string> rechazoPorCarpetaFija(const std::string& destino, const struct stat& estado, uid_t yo) {
    struct stat carpeta {};
    const std::string enCarpeta = carpetaParaAbrir(destino);
    if (yo == 0 || estado.st_uid == yo || ::stat(enCarpeta.c_str(), &carpeta) != 0 || !(carpeta.st_mode & S_ISVTX) ||
        carpeta.st_uid == yo)
        return std::nullopt;
    std::string texto = "La carpeta " + rutaCitada(enCarpeta) +
                        " tiene el bit «sticky» (la t de chmod), con el que solo el dueño de un archivo, el de la "
                        "carpeta y root pueden reemplazarlo; el archivo de configuración " +
                        rutaCitada(destino) + " es de otro usuario (uid " + std::to_string(estado.st_uid) +
                        ") y cada cambio lo reemplaza: no se ha cambiado nada";
    // A folder that everyone may write needs its sticky bit: no advice to take it away.
    if (!(carpeta.st_mode & S_IWOTH))
        texto += ". Para que todo el grupo pueda escribirlo, el dueño de la carpeta o root ejecuta: chmod -t " +
                 entreComillas(enCarpeta);
    return texto;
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
                                const std::function<bool(std::string_view)>& quiere, const PlanTrasladoIni& trasladar) {
    const std::optional<std::string> destino = destinoDeEnlaces(ruta);
    if (!destino) throw EIniFileException(mensajeFalloArchivo(ELOOP, PasoES::escribir, ruta));
    const uid_t yo = usuarioEfectivo();
    const bool delUsuario = *destino == rutaIniPorUsuario();

    // What the path names before the lock, whose rights the lock file follows. Anything but a
    // file there is refused before a lock file is made beside it: a folder as a write that
    // fails, a FIFO or a device as the readers refuse it.
    std::optional<struct stat> previo;
    if (struct stat st {}; ::lstat(destino->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw EIniFileException(mensajeFalloArchivo(EISDIR, PasoES::escribir, *destino));
        if (!S_ISREG(st.st_mode)) {
            ArchivoBloqueado::abrirParaLeer(*destino);
            throw EIniFileException(mensajeFalloArchivo(S_ISLNK(st.st_mode) ? ELOOP : EINVAL, PasoES::escribir, *destino));
        }
        previo = st;
    } else if (errno != ENOENT && errno != ENOTDIR) {
        throw EInOutError(mensajeFalloArchivo(errno, PasoES::leer, *destino));
    } else {
        // A missing file is asked about first; only when something is to be written are its
        // folders made (the per-user file's, for this user's eyes only), and the decision is
        // taken again under the lock.
        if (decidir(std::nullopt).empty()) return;
        if (delUsuario) crearCarpetasDelUsuario(*destino);
    }

    // The writers' lock is held from the read to the rename: a second copy's access waits and
    // then finds the new file. Readers take none (ArchivoTexto.h).
    std::optional<CerrojoIni> cerrojo;
    std::string sinCerrojo;
    try {
        cerrojo = CerrojoIni::tomar(*destino, previo, &sinCerrojo);
    } catch (const EArchivoBloqueado& e) {
        throw EIniFileException(e.what());
    }

    // Under the lock no other writer replaces the file: what the path names now is what this
    // write replaces. The checks are made on the open file.
    std::optional<ArchivoBloqueado> archivo;
    struct stat estado {};
    int fd;
    do fd = ::open(destino->c_str(), ArchivoBloqueado::kAbrirParaLeer);
    while (fd < 0 && errno == EINTR);
    const bool habiaArchivo = fd >= 0;
    if (habiaArchivo) {
        if (::fstat(fd, &estado) != 0) {
            const int error = errno;
            ::close(fd);
            throw EInOutError(mensajeFalloArchivo(error, PasoES::leer, *destino));
        }
        if (S_ISDIR(estado.st_mode)) {
            ::close(fd);
            throw EIniFileException(mensajeFalloArchivo(EISDIR, PasoES::escribir, *destino));
        }
        archivo = ArchivoBloqueado::compartir(fd, *destino, estado);
        // Another user's file in a folder that others may write is not to be used: the place
        // decided before the lock may have been given another file since.
        struct stat carpeta {};
        if (estado.st_uid != yo && ::stat(carpetaParaAbrir(*destino).c_str(), &carpeta) == 0 &&
            otrosEscribenEnCarpeta(carpeta, estado, yo))
            throw EArchivoRechazado("El archivo de configuración " + rutaCitada(*destino) + " es de otro usuario (uid " +
                                    std::to_string(estado.st_uid) +
                                    ") y está en una carpeta en la que pueden escribir otros usuarios; no se usa y no se ha "
                                    "cambiado nada");
    } else if (errno != ENOENT && errno != ENOTDIR) {
        throw EInOutError(mensajeFalloArchivo(errno, PasoES::leer, *destino));
    }

    const std::string_view texto = archivo ? archivo->leer(bufferDeLectura()) : std::string_view();
    archivo.reset();
    const SeccionBuscadaIni buscada(texto, seccion);
    const std::vector<CambioIni> cambios = decidir(buscada.claves(quiere));
    if (cambios.empty()) return;
    // Without the lock this user is not one of the file's writers, unless the lock file is at
    // fault; a file marked read-only is not replaced behind the user's back.
    if (!cerrojo) {
        if (auto motivo = CerrojoIni::rechazo(*destino, previo)) throw EArchivoRechazado(*motivo);
        throw EIniFileException(sinCerrojo);
    }
    if (const int motivo = habiaArchivo ? motivoParaNoReemplazar(*destino, estado) : 0)
        throw EIniFileException(mensajeFalloArchivo(motivo, PasoES::escribir, *destino));
    if (habiaArchivo)
        if (auto motivo = rechazoPorCarpetaFija(*destino, estado, yo)) throw EArchivoRechazado(*motivo);
    // The lines that other files take leave this one: those files first, so that a kill between
    // the two replaces leaves the lines in both, never in neither.
    std::string sinTrasladadas;
    std::string_view base = texto;
    if (trasladar && habiaArchivo) {
        std::vector<EdicionIni> quitar;
        for (const TrasladoIni& t : trasladar(*destino, texto, seccion, cambios)) {
            try {
                anadirClavesArchivoIni(t.ruta, t.secciones, estado, t.quitarAlli);
            } catch (const std::exception&) {
                continue;  // they stay here; the next write tries again
            }
            quitar.insert(quitar.end(), t.quitar.begin(), t.quitar.end());
        }
        if (!quitar.empty()) {
            std::sort(quitar.begin(), quitar.end(), [](const EdicionIni& a, const EdicionIni& b) { return a.desde < b.desde; });
            sinTrasladadas = aplicarEdicionesIni(texto, quitar);
            base = sinTrasladadas;
        }
    }
    std::vector<EdicionIni> ediciones;
    try {
        ediciones = base.data() == texto.data() ? buscada.ediciones(cambios) : SeccionBuscadaIni(base, seccion).ediciones(cambios);
    } catch (const std::invalid_argument& e) {  // a name or value that cannot be stored
        throw EIniFileException(std::string(e.what()) + ": no se escribe en el archivo " + rutaCitada(*destino));
    }

    quitarCopiasAbandonadas(*destino, yo);
    std::string error;
    const std::optional<std::string> temporal =
        crearCopiaNueva(*destino, base, ediciones, habiaArchivo ? &estado : nullptr, delUsuario ? 0600 : 0666, error);
    if (temporal && ::rename(temporal->c_str(), destino->c_str()) != 0) {
        error = mensajeFalloArchivo(errno, PasoES::escribirEnCarpeta, *destino);
        ::unlink(temporal->c_str());
    }
    if (!error.empty()) throw EIniFileException(error);
    // The new content is in place from here on: the next writer may go ahead (it finds the new
    // file) while this one makes the rename durable.
    cerrojo.reset();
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

void anadirClavesArchivoIni(const std::string& ruta, const std::vector<SeccionIni>& secciones, const struct stat& modelo,
                            const std::vector<SeccionIni>& quitar) {
    const std::optional<std::string> destino = destinoDeEnlaces(ruta);
    if (!destino) throw EIniFileException(mensajeFalloArchivo(ELOOP, PasoES::escribir, ruta));
    const uid_t yo = usuarioEfectivo();
    // Its own buffer: the settings file's text, which the caller still works on, lies in
    // bufferDeLectura().
    std::string leido;
    std::string_view texto;
    struct stat estado {};
    std::optional<ArchivoBloqueado> archivo = abrirArchivoAnual(*destino);
    const bool habiaArchivo = archivo.has_value();
    if (archivo) {
        estado = archivo->estado();
        texto = archivo->leer(leido);
        archivo->cerrar();
        if (const int motivo = motivoParaNoReemplazar(*destino, estado))
            throw EIniFileException(mensajeFalloArchivo(motivo, PasoES::escribir, *destino));
        if (auto motivo = rechazoPorCarpetaFija(*destino, estado, yo)) throw EArchivoRechazado(*motivo);
    }

    // The keys that each section already holds there, by the name without letter case.
    std::unordered_map<std::string, std::unordered_set<std::string>> yaEstan;
    for (const SeccionIni& s : secciones) yaEstan.try_emplace(nombreSinCaja(s.nombre));
    NombresSinCaja vistas;  // each name once: a file of millions of sections costs no string for each
    std::unordered_set<std::string>* actual = nullptr;
    recorrerSeccionesIni(
        texto,
        [&](const std::string& nombre) {
            actual = nullptr;
            if (!vistas.anadir(nombre).second) return false;  // only the first of a name reads
            const auto hallada = yaEstan.find(nombreSinCaja(nombre));
            if (hallada == yaEstan.end()) return false;
            actual = &hallada->second;
            return true;
        },
        [&](const ClaveVistaIni& c) { actual->insert(nombreSinCaja(c.clave())); });

    std::string nuevo(texto);
    bool cambiado = false;
    for (const SeccionIni& s : quitar) {
        std::vector<CambioIni> cambios;
        for (const ClaveIni& c : s.claves) cambios.push_back({c.clave, {}, true});
        try {
            const std::vector<EdicionIni> ediciones = edicionesEscribirValoresIni(nuevo, s.nombre, cambios);
            if (ediciones.empty()) continue;
            nuevo = aplicarEdicionesIni(nuevo, ediciones);
        } catch (const std::invalid_argument& e) {
            throw EIniFileException(std::string(e.what()) + ": no se escribe en el archivo " + rutaCitada(*destino));
        }
        cambiado = true;
    }
    for (const SeccionIni& s : secciones) {
        std::unordered_set<std::string>& hay = yaEstan[nombreSinCaja(s.nombre)];
        std::vector<std::string> lineas;
        for (const ClaveIni& c : s.claves)
            if (hay.insert(nombreSinCaja(c.clave)).second) lineas.push_back(c.clave + "=" + c.valor);
        if (lineas.empty()) continue;
        try {
            nuevo = aplicarEdicionIni(nuevo, SeccionBuscadaIni(nuevo, s.nombre).edicionAnadirLineas(lineas));
        } catch (const std::invalid_argument& e) {
            throw EIniFileException(std::string(e.what()) + ": no se escribe en el archivo " + rutaCitada(*destino));
        }
        cambiado = true;
    }
    if (!cambiado) return;

    quitarCopiasAbandonadas(*destino, yo);
    std::string error;
    const std::optional<std::string> temporal =
        crearCopiaNueva(*destino, nuevo, {}, habiaArchivo ? &estado : &modelo, 0600, error);
    if (temporal && ::rename(temporal->c_str(), destino->c_str()) != 0) {
        error = mensajeFalloArchivo(errno, PasoES::escribirEnCarpeta, *destino);
        ::unlink(temporal->c_str());
    }
    if (!error.empty()) throw EIniFileException(error);
    // Durable before the settings file loses the lines: a power cut must not keep that replace
    // and lose this one.
    sincronizarCarpeta(carpetaDe(*destino));
}

void conCerrojoIni(const std::string& rutaIni, const std::function<void(const struct stat& estado)>& hacer) {
    const std::optional<std::string> destino = destinoDeEnlaces(rutaIni);
    if (!destino) throw EIniFileException(mensajeFalloArchivo(ELOOP, PasoES::escribir, rutaIni));
    struct stat estado {};
    if (::lstat(destino->c_str(), &estado) != 0 || !S_ISREG(estado.st_mode)) return;
    std::optional<CerrojoIni> cerrojo;
    std::string sinCerrojo;
    try {
        cerrojo = CerrojoIni::tomar(*destino, estado, &sinCerrojo);
    } catch (const EArchivoBloqueado& e) {
        throw EIniFileException(e.what());
    }
    if (!cerrojo) throw EIniFileException(sinCerrojo);
    hacer(estado);
}
