#include "ArchivoTexto.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <utility>

#include "CodificacionIni.h"

namespace {

int abrirDescriptor(const std::string& ruta, int opciones, mode_t modo = 0) {
    int fd;
    do fd = ::open(ruta.c_str(), opciones, modo);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The system's description of an error in Spanish and in UTF-8: from the system's own
// translations when a Spanish UTF-8 locale is installed (its character set too, or the accents
// come out as "?"), otherwise from this table of the errors that a file access can meet.
std::string descripcionDelSistema(int codigo) {
    static const locale_t espanol = [] {
        for (const char* nombre : {"es_ES.UTF-8", "es_ES.utf8"})
            if (locale_t l = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, nombre, static_cast<locale_t>(0))) return l;
        return static_cast<locale_t>(0);
    }();
    static const locale_t c = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (espanol && c) {
        const std::string traducido = ::strerror_l(codigo, espanol);
        if (traducido != ::strerror_l(codigo, c)) return traducido;
    }
    switch (codigo) {
    case EBUSY: return "Dispositivo o recurso ocupado";
    case ETXTBSY: return "Fichero de texto ocupado";
    case EISDIR: return "Es un directorio";
    case EINVAL: return "Argumento inválido";
    case EFBIG: return "Fichero demasiado grande";
    case EOVERFLOW: return "Valor demasiado grande para el tipo de datos definido";
    case ENOLCK: return "No se pueden bloquear más ficheros";
    case EWOULDBLOCK: return "Recurso no disponible temporalmente";
    case ENXIO: return "No existe el dispositivo o la dirección";
    case ENODEV: return "No existe tal dispositivo";
    case ESTALE: return "Descriptor de fichero NFS obsoleto";
    case ENOMEM: return "No se pudo asignar memoria";
    case EMLINK: return "Demasiados enlaces";
    case EXDEV: return "Enlace entre dispositivos no válido";
    case EBADF: return "Descriptor de fichero incorrecto";
    case EFAULT: return "Dirección incorrecta";
    case ENOTSUP: return "Operación no permitida";
    case EINTR: return "Llamada al sistema interrumpida";
    case ENOTEMPTY: return "El directorio no está vacío";
    case EEXIST: return "El fichero ya existe";
    default: return "Error del sistema desconocido (" + std::to_string(codigo) + ")";
    }
}

}  // namespace

std::string mensajeErrorES(int codigo, OperacionES operacion) {
    switch (codigo) {
    case ENOENT: return "Archivo no encontrado";
    case ENOTDIR:
    case ENAMETOOLONG: return "Nombre de archivo no válido";
    case ELOOP: return "Demasiados niveles de enlaces simbólicos";
    case EMFILE:
    case ENFILE: return "Demasiados archivos abiertos";
    case EACCES:
    case EPERM: return "Permiso denegado";
    case ENOSPC: return "No queda espacio en el disco";
    case EDQUOT: return "Se ha agotado su cuota de disco";
    case EROFS: return "El sistema de archivos es de solo lectura";
    case EIO:
        return operacion == OperacionES::lectura ? "Error de entrada/salida al leer del disco"
                                                 : "Error de entrada/salida al escribir en el disco";
    default: return descripcionDelSistema(codigo);
    }
}

std::optional<std::string> destinoDeEnlaces(const std::string& ruta) {
    std::string actual = ruta;
    for (int saltos = 0; saltos < 40; ++saltos) {
        struct stat st {};
        if (::lstat(actual.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return actual;  // the file, or nothing yet
        if (st.st_uid != usuarioEfectivo() && st.st_uid != 0)
            throw EArchivoRechazado("El enlace simbólico " + rutaCitada(actual) + " es de otro usuario (uid " +
                                    std::to_string(st.st_uid) + "); no se sigue");
        std::string enlace(std::max<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 64), '\0');
        ssize_t n;
        while ((n = ::readlink(actual.c_str(), enlace.data(), enlace.size())) == static_cast<ssize_t>(enlace.size()))
            enlace.resize(enlace.size() * 2);
        if (n < 0) return actual;
        enlace.resize(static_cast<std::size_t>(n));
        const std::size_t barra = actual.rfind('/');
        actual = enlace.starts_with('/') || barra == std::string::npos ? enlace : actual.substr(0, barra + 1) + enlace;
    }
    return std::nullopt;
}

namespace {

[[noreturn]] void rechazarPorTamano(const std::string& ruta, bool regular) {
    throw EArchivoRechazado("El archivo de configuración " + rutaCitada(ruta) + " " +
                            (regular ? "pasa de 64 MiB" : "no es un archivo corriente y no termina") + "; no se lee");
}

// The text read, unless it is in an encoding that a read would garble and a write corrupt.
std::string_view comprobarCodificacion(std::string_view texto, const std::string& ruta) {
    if (esUtf16(texto))
        throw EArchivoRechazado("El archivo de configuración " + rutaCitada(ruta) +
                                " está en UTF-16; Velora lee UTF-8 o Windows-1252. No se ha cambiado nada");
    return texto;
}

// Refuses a file that is neither a regular file nor a folder (which reads as no file): a FIFO
// without a writer would read as an empty file, and one with a writer, or a device such as
// /dev/zero, might never end.
void rechazarSiNoEsCorriente(const std::string& ruta, const struct stat& estado) {
    const mode_t tipo = estado.st_mode & S_IFMT;
    if (tipo == S_IFREG || tipo == S_IFDIR) return;
    const char* que = tipo == S_IFIFO ? "una FIFO" : tipo == S_IFCHR ? "un dispositivo de caracteres"
                      : tipo == S_IFBLK ? "un dispositivo de bloques" : tipo == S_IFSOCK ? "un socket" : "de tipo desconocido";
    throw EArchivoRechazado("El archivo de configuración " + rutaCitada(ruta) + " no es un archivo corriente (es " + que +
                            "); no se lee");
}

}  // namespace

std::optional<ArchivoBloqueado> ArchivoBloqueado::compartir(int fd, const std::string& ruta, const struct stat& estado) {
    ArchivoBloqueado archivo(fd, ruta);
    archivo.estado_ = estado;
    if (S_ISDIR(estado.st_mode)) return std::nullopt;  // a folder of that name holds no settings
    rechazarSiNoEsCorriente(ruta, estado);
    // The size as it was at the open; a file written in place meanwhile is still read whole,
    // and refused by leer if it has grown past the limit.
    if (S_ISREG(estado.st_mode) && static_cast<std::size_t>(estado.st_size) > kTamanoMaximoIni)
        rechazarPorTamano(ruta, true);
    // A reader reads a whole file either way: writers replace it by a rename and never change
    // the one open here, so the path may name a newer file by now.
    return archivo;
}

std::optional<ArchivoBloqueado> ArchivoBloqueado::abrirParaLeer(const std::string& ruta) {
    // O_NONBLOCK keeps a FIFO of that name from hanging the open; it changes nothing for a
    // file. A link is followed by destinoDeEnlaces, after its owner is checked, never here.
    std::string abierto = ruta;
    int fd = abrirDescriptor(abierto, kAbrirParaLeer);
    if (fd < 0 && errno == ELOOP) {
        const std::optional<std::string> destino = destinoDeEnlaces(ruta);
        if (!destino) throw EInOutError(mensajeFalloArchivo(ELOOP, PasoES::leer, ruta));
        abierto = *destino;
        fd = abrirDescriptor(abierto, kAbrirParaLeer);
    }
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw EInOutError(mensajeFalloArchivo(errno, PasoES::leer, abierto));
    }
    struct stat estado {};
    if (::fstat(fd, &estado) != 0) {
        const int error = errno;
        ::close(fd);
        throw EInOutError(mensajeFalloArchivo(error, PasoES::leer, abierto));
    }
    return compartir(fd, abierto, estado);
}

std::string_view ArchivoBloqueado::leer(std::string& buffer, std::size_t* leidosAlFallar) const {
    // Room for the whole file and one byte more, so that its end shows without a second read.
    const bool regular = S_ISREG(estado_.st_mode);
    // A file of unknown size (a FIFO, say) starts with a larger buffer, grown as it reads.
    const std::size_t previsto = regular ? static_cast<std::size_t>(std::max<off_t>(estado_.st_size, 0)) + 1 : 0;
    const std::size_t tamano = std::max<std::size_t>(previsto, regular ? 4 * 1024 : 64 * 1024);
    if (buffer.size() < tamano) buffer.resize(tamano);
    const auto rechazar = [&] {
        std::string().swap(buffer);
        rechazarPorTamano(ruta_, regular);
    };
    std::size_t leidos = 0;
    for (;;) {
        // One byte past the limit tells a file at the limit from a larger one.
        if (leidos > kTamanoMaximoIni) rechazar();
        if (leidos == buffer.size()) buffer.resize(std::min(buffer.size() * 2, kTamanoMaximoIni + 1));
        const ssize_t n = ::read(fd_, buffer.data() + leidos, buffer.size() - leidos);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && !regular) rechazar();
            if (leidosAlFallar) *leidosAlFallar = leidos;
            throw EInOutError(mensajeFalloArchivo(errno, PasoES::leer, ruta_));
        }
        if (n == 0) return comprobarCodificacion(std::string_view(buffer.data(), leidos), ruta_);
        leidos += static_cast<std::size_t>(n);
        // A regular file gives less than was asked for only at its end.
        if (leidos < buffer.size() && S_ISREG(estado_.st_mode))
            return comprobarCodificacion(std::string_view(buffer.data(), leidos), ruta_);
    }
}

ArchivoBloqueado::ArchivoBloqueado(ArchivoBloqueado&& otro) noexcept
    : fd_(std::exchange(otro.fd_, -1)), ruta_(std::move(otro.ruta_)), estado_(otro.estado_) {}

ArchivoBloqueado& ArchivoBloqueado::operator=(ArchivoBloqueado&& otro) noexcept {
    if (this != &otro) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(otro.fd_, -1);
        ruta_ = std::move(otro.ruta_);
        estado_ = otro.estado_;
    }
    return *this;
}

ArchivoBloqueado::~ArchivoBloqueado() {
    if (fd_ >= 0) ::close(fd_);
}

void ArchivoBloqueado::cerrar() {
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) throw EInOutError(mensajeFalloArchivo(errno, PasoES::leer, ruta_));
}

bool otrosEscribenEnCarpeta(const struct stat& carpeta, const struct stat& archivo, uid_t yo) {
    if (carpeta.st_mode & S_IWOTH) return true;
    const bool delGrupo = S_ISREG(archivo.st_mode) && carpeta.st_gid == archivo.st_gid && (archivo.st_mode & S_IWGRP);
    if ((carpeta.st_mode & S_IWGRP) && !delGrupo) return true;
    const uid_t dueno = carpeta.st_uid;
    return (carpeta.st_mode & S_IWUSR) && !delGrupo && dueno != yo && dueno != 0 && dueno != archivo.st_uid;
}

uid_t usuarioEfectivo() { return ::geteuid(); }

std::string& bufferDeLectura() {
    thread_local std::string buffer;
    if (!viasRapidas().bufferPorHilo) std::string().swap(buffer);
    return buffer;
}

ViasRapidas& viasRapidas() {
    static ViasRapidas vias;
    return vias;
}
