#pragma once

#include <QStringList>
#include <iosfwd>
#include <string>

// The command line: `velora ORDEN [ARGUMENTOS...]` runs one operation on the settings file with
// no window, through the regional settings installed beforehand, and `--help` and `--version`
// answer at once. Called with the program's arguments (the program's own name first, as
// QCoreApplication::arguments() gives them); writes to `salida` and `errores` and returns the
// exit status:
//   0  done (the output, if any, on `salida`);
//   1  a message that the window would show in a message box, or an error that it would show in
//      its error box, on `errores`: the operation did not take place, or took place in part (a
//      new program whose price was not a number is added with price 0, as the window adds it);
//   2  the command line itself is wrong: an unknown option or verb, or a wrong number of
//      arguments; a usage error on `errores`.
// Needs no QCoreApplication; never opens a window.
int ejecutarLineaDeOrdenes(const QStringList& argumentos, std::ostream& salida, std::ostream& errores);

// The first of the program's arguments (argv[1] on) whose bytes are not UTF-8 text, written
// as the error for it on `errores`; true when there is one. Qt would turn such bytes into
// U+FFFD, so that "caf\xE9" and "caf\xE8" named one program.
bool argumentoNoUtf8(int argc, const char* const* argv, std::ostream& errores);

// The text of `velora --help`, ending with the settings file's path in use and why it is that
// one ("junto al programa", "archivo del usuario"), and why a per-user file is refused.
std::string textoAyuda();
