#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line: `velora ORDEN [ARGUMENTOS...]` runs one operation on the settings file with
// no window, through the regional settings installed beforehand; `velora help [ORDEN]`,
// `velora [ORDEN] --help` and `--version` answer at once. Called with the program's arguments
// after its own name (UTF-8 text: see argumentoNoUtf8); writes to `salida` and `errores` and
// returns the exit status:
//   0  done, the output on `salida` (a note of what was done may go to `errores`);
//   1  refused or failed, with nothing changed: the message that the window would show in a
//      message box or its error box, a price that is not a number, or a failure to write
//      `salida` ("velora: error de escritura: ...");
//   2  the command line itself is wrong: an unknown option, verb or format, or a wrong number
//      of arguments.
// Every line on `errores` begins "velora: ". Needs no QCoreApplication (a verb costs less
// without one); never opens a window.
int ejecutarLineaDeOrdenes(const std::vector<std::string>& argumentos, std::ostream& salida, std::ostream& errores);

// A price typed on the command line, read the same in every locale: digits with at most one
// decimal mark, "." or ",", and an optional sign; no digit grouping, no blanks, no exponent.
// std::nullopt for anything else (the empty text included) and for a number beyond a double's
// range.
std::optional<double> precioEscrito(std::string_view texto);

// The first of the program's arguments (argv[1] on) whose bytes are not UTF-8 text, written
// as the error for it on `errores`; true when there is one. Qt would turn such bytes into
// U+FFFD, so that "caf\xE9" and "caf\xE8" named one program.
bool argumentoNoUtf8(int argc, const char* const* argv, std::ostream& errores);

// The text of `velora --help`, ending with the settings file's path in use and why it is that
// one ("junto al programa", "archivo del usuario"), and why a per-user file is refused.
std::string textoAyuda();
