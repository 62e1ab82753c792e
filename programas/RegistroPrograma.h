#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "IniTexto.h"

// The program record: the section of the settings file named by the program, and the keys that
// it may hold. Every key is spelled here and nowhere else.
namespace claves {
inline constexpr char kActivo[] = "Activo";                           // "N", "S", or empty
inline constexpr char kFechaInicio[] = "Fecha inicio";                // date of the latest add or start
inline constexpr char kHoraInicio[] = "Hora inicio";                  // time of day of the latest start
inline constexpr char kInicioTemporizador[] = "Inicio temporizador";  // tick reading at the latest start
inline constexpr char kFinTemporizador[] = "Fin temporizador";        // tick reading at the latest stop
inline constexpr char kHoraFin[] = "Hora fin";                        // time of day of the latest stop
inline constexpr char kMinutos[] = "Minutos";                         // the total, in minutes
inline constexpr char kPrecioHora[] = "Precio Hora";                  // the price per hour
// The latest start's boot, boot clock and UTC instant (see Medidor.h). Other readers of the
// file (the program list, older copies, the Windows version) pass over it as an unknown key.
inline constexpr char kInicioSistema[] = "Inicio sistema";
}  // namespace claves

// A stored number that the stop cannot take as a number: hand-edited text in "Minutos" or
// "Inicio temporizador". Counting it as 0 would replace the total with a fresh count, so the
// stop ends before writing anything. what() names the program, the key and the stored text.
class EValorGuardado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One program's record as the settings file held it at one moment.
class RegistroPrograma {
public:
    // `claves`: the section's key lines, std::nullopt when the file or the section is missing.
    RegistroPrograma(std::string nombre, std::optional<std::vector<ClaveIni>> claves);

    // The record of `nombre` as the settings file holds it now (one locked read): the lines that
    // filtroDeClaves takes, the only ones that the operations read. Throws
    // EInOutError when the file exists but cannot be read.
    // Without `sesiones`, the session lines and the marks of removed ones are left out: a reader
    // of the record's state alone keeps no string for each of a long history's lines.
    static RegistroPrograma leer(const std::string& nombre, bool sesiones = true);

    // A filter of a section's key lines (SeccionBuscadaIni::claves) that takes the record's own:
    // the first line of each key named in `claves`, and every session's (with `sesiones`). A
    // section of millions of other or repeated keys costs a read no string for them. One filter
    // serves one read.
    static std::function<bool(std::string_view)> filtroDeClaves(bool sesiones = true);

    const std::string& nombre() const { return nombre_; }

    // The section's key lines as the file holds them; none when the section is missing.
    const std::vector<ClaveIni>& claves() const;

    // Whether the key is present (with any value, the empty one included).
    bool tiene(std::string_view clave) const;

    // The key's text; the empty text when it is missing.
    std::string texto(std::string_view clave) const;

    // "Activo" empty or missing: never added, or deleted.
    bool ausente() const { return texto(claves::kActivo).empty(); }

    // A stored number (textoARealGuardado: "." or "," as its decimal mark). A missing or empty
    // key, or a text that is not a number, gives `porDefecto`. Throws EOverflow for a number
    // beyond the range of a double.
    double real(std::string_view clave, double porDefecto) const;

    // As real(), but a text that is not a number throws EValorGuardado.
    double realEstricto(std::string_view clave, double porDefecto) const;

    // A stored time of day; a missing, empty or non-conforming text gives `porDefecto`.
    double hora(std::string_view clave, double porDefecto) const;

private:
    std::string nombre_;
    std::optional<std::vector<ClaveIni>> claves_;
};
