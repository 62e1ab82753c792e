#pragma once

#include <optional>
#include <string>

#include "ArchivoTexto.h"

// Where the settings file lies, and whether this user may use it.

// The settings file's path for an executable path: cut at the last "." when no "/" follows
// it, then append ".INI" ("/a/horas.exe" -> "/a/horas.INI", "/mis.datos/horas" ->
// "/mis.datos/horas.INI").
std::string rutaIniDeEjecutable(const std::string& rutaEjecutable);

// The per-user settings file: $XDG_DATA_HOME/velora/velora.INI, or
// ~/.local/share/velora/velora.INI when XDG_DATA_HOME is unset, empty or not absolute (a test
// may stand in for that folder, Entorno.h). A write makes its missing folders, mode 0700, and
// the file, mode 0600, once rechazoArchivoDelUsuario allows it.
std::string rutaIniPorUsuario();

// The settings file in use and why it is that one.
struct UbicacionIni {
    enum class Motivo {
        juntoAlPrograma,    // a velora.INI beside the program that this user can replace
        archivoDelUsuario,  // the per-user file
    };
    std::string ruta;
    Motivo motivo;
};

// Where the settings file lies, worked out afresh at every call. The file beside the program
// (rutaIniDeEjecutable) counts only when it is there and this user can replace it: the file
// takes the user's writes (no file marked read-only, for root neither) and so does the folder
// of the file that a chain of links ends at (that file may be still to be made). A file of
// another user's counts only where no one but its writers may write its folder
// (otrosEscribenEnCarpeta: a folder that everyone may write, sticky bit or not, holds only the
// user's own), and so does the file at the end of a link; a link of another user's counts
// where everyone may write the folder only when it is the user's own. A link that the access
// refuses (destinoDeEnlaces) counts elsewhere, so that the user reads why.
// Nothing is ever made beside the program: in every other case the per-user file. A file
// system mounted read-only refuses no permission: a file there still counts, and its writes
// fail. Throws as rutaEjecutable().
UbicacionIni ubicacionArchivoIni();

// Why this user may not use the per-user file `ruta`: a folder on the way to it belongs to
// another user (root's count above the home, not in it: root run with another user's home never
// makes nor uses folders there), or its folder or the file (links followed) belongs to another
// user, or another user may write it. The text says so in Spanish, names the path and gives
// the command that mends it, which never tells root to take another user's folder;
// std::nullopt when all is well, or when the folders or the file are not there yet.
std::optional<std::string> rechazoArchivoDelUsuario(const std::string& ruta);

// The path of ubicacionArchivoIni(). Throws EArchivoRechazado when it is the per-user file and
// rechazoArchivoDelUsuario refuses it, and as rutaEjecutable().
std::string rutaArchivoIni();

// The settings file in use, as rutaArchivoIni names it, opened for reading
// (ArchivoBloqueado::abrirParaLeer); std::nullopt when there is no file yet. `ruta` gets
// its path. The checks are those of rutaArchivoIni, made on the open file where they can be,
// so that a read costs few more system calls than the open, lock, read and close that it
// needs. Throws as rutaArchivoIni and ArchivoBloqueado::abrirParaLeer.
std::optional<ArchivoBloqueado> abrirArchivoIniEnUso(std::string& ruta);
// The same, for a reader that needs no path.
inline std::optional<ArchivoBloqueado> abrirArchivoIniEnUso() {
    std::string ruta;
    return abrirArchivoIniEnUso(ruta);
}
