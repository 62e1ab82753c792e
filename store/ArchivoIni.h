#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IniTexto.h"

// One locked read of the file at `ruta`: the value of `clave` in `seccion` as it reads back
// (one pair of enclosing quotes removed, cut to 2,047 characters), or std::nullopt when the
// file, the section or the key is missing. Never creates the file. Throws EInOutError (worded
// after the system's error code) when the file exists but cannot be opened or read, and
// EArchivoRechazado for a link of another user's, a file too large or one that never ends
// (ArchivoTexto.h).
std::optional<std::string> leerValorArchivoIni(const std::string& ruta, const std::string& seccion,
                                               const std::string& clave);

// One locked, atomic read-modify-write of the file at `ruta`. Throws EIniFileException when it
// cannot be written, its message the cause and the file or folder that refused it (see
// mensajeFalloArchivo: "No queda espacio en el disco: no se puede escribir el archivo «<ruta>»",
// "Permiso denegado: la carpeta «…» no admite escritura", "Otro programa tiene bloqueado el
// archivo «<ruta>»…"); the old file then stays whole. A section, key or value that cannot be
// stored (see motivoRechazoIni, and a character that a Windows-1252 file lacks) is refused the
// same way, the reason first ("Un valor no puede contener saltos de línea: no se escribe en el
// archivo «<ruta>»"), nothing written.
// A file that the store will not use throws EArchivoRechazado as leerValorArchivoIni does, and
// so do a lock file that others could hold (CerrojoIni), another user's file in a folder that
// others may write (otrosEscribenEnCarpeta), another user's file in a folder with the sticky bit
// where this user cannot put a new file in its place, and a per-user file that
// rechazoArchivoDelUsuario refuses. A missing per-user file (rutaIniPorUsuario) is made mode
// 0600, its missing folders 0700.
void escribirValorArchivoIni(const std::string& ruta, const std::string& seccion, const std::string& clave,
                             const std::string& valor);

// One locked read of the file at `ruta`: every key line of the first section named `seccion`,
// as leerSeccionIni gives them, or std::nullopt when the file or the section is missing. Throws
// as leerValorArchivoIni.
std::optional<std::vector<ClaveIni>> leerSeccionArchivoIni(const std::string& ruta, const std::string& seccion);

// One read-decide-write of a section under the writers' lock (CerrojoIni): `decidir` gets the
// section's keys, its own to keep (std::nullopt when the file or the section is missing), and
// answers the values to store; they are written in one atomic replace of the file (a new file
// with an unpredictable name beside it, renamed over it), as escribirValorArchivoIni writes one.
// The text is searched for the section once, for the read and the write alike. An empty answer
// writes nothing and needs no write access: a user who cannot open the lock file reads without
// it. A second process's access waits for the lock and then sees the new file. `decidir` may be called once more, under the lock, when
// the file is missing at first; what it throws passes on with nothing written. It must not
// access the settings file itself. Throws EInOutError when the file exists but cannot be opened
// or read, and EIniFileException (worded as for escribirValorArchivoIni) when it cannot be
// locked or written, the old file then staying whole; EArchivoRechazado as
// escribirValorArchivoIni.
// With `quiere`, `decidir` gets only the key lines that it takes (SeccionBuscadaIni::claves).
//
// With `trasladar`, a write first moves what it answers out of the settings file, under the
// same lock: each TrasladoIni's file is replaced first (anadirClavesArchivoIni), then the settings
// file without the lines that the files now hold, in the replace that writes `cambios`. A file
// that cannot be written keeps its lines where they were, and the write goes on: the next one
// tries again. Killed between the two replaces, the lines are in both files; the next write
// finds them there and ends the move.
struct TrasladoIni {
    std::string ruta;                   // the file that takes the lines, beside the settings file
    std::vector<SeccionIni> secciones;  // key lines to add there (ASCII), by section
    std::vector<SeccionIni> quitarAlli; // keys to remove there (their values unused), by section
    std::vector<EdicionIni> quitar;     // the same lines in the settings file's text, any order
};
// The plan gets the settings file's path and text, and the section and changes of the write:
// a key that the write changes or removes is its own, and stays.
using PlanTrasladoIni = std::function<std::vector<TrasladoIni>(const std::string& rutaIni, std::string_view texto,
                                                               const std::string& seccion,
                                                               const std::vector<CambioIni>& cambios)>;

void modificarSeccionArchivoIni(const std::string& ruta, const std::string& seccion,
                                const std::function<std::vector<CambioIni>(std::optional<std::vector<ClaveIni>>)>& decidir,
                                const std::function<bool(std::string_view)>& quiere = {},
                                const PlanTrasladoIni& trasladar = {});

// Adds to the file at `ruta` (a year file, ArchivosAnuales.h) the key lines of `secciones` that
// the first section of each name there lacks, keys compared without regard to letter case: a key
// already there is not written twice. One atomic replace, as for the settings file; a new file
// gets the owner, group and mode of `modelo` (the settings file's status), its folders none made.
// The caller holds the settings file's writers' lock. Nothing to add writes nothing. Throws
// EIniFileException when it cannot be written, EInOutError when the file there cannot be read,
// EArchivoRechazado as comprobarArchivoAnual and ArchivoBloqueado::abrirParaLeer refuse it; the
// file then stays as it was.
// With `quitar`, the first line of each of those keys (values unused) in the first section of
// each name there goes, in the same replace.
void anadirClavesArchivoIni(const std::string& ruta, const std::vector<SeccionIni>& secciones, const struct stat& modelo,
                            const std::vector<SeccionIni>& quitar = {});

// Runs `hacer` holding the writers' lock of the settings file `rutaIni` (CerrojoIni), with the
// file's status (lstat of the end of its links): a change of the files beside it that must not
// cross a write of it. Nothing is done when there is no settings file. Throws EIniFileException
// when the lock cannot be taken (worded as for escribirValorArchivoIni), and what `hacer` throws.
void conCerrojoIni(const std::string& rutaIni, const std::function<void(const struct stat& estado)>& hacer);
