#pragma once

#include <string>

// The settings-file routines: the seven below are the store's published API, which other
// programs and the tests call, one value per call. Each call is one complete access of the
// settings file in use (UbicacionIni.h): locate, lock, read or replace, unlock. Text is UTF-8;
// a date-time value is days since 1899-12-30.
//
// The operations on a program (programas/) do not go through them: a click reads the program's
// section once (RegistroPrograma::leer) and makes all its changes in one locked read-decide-write
// (modificarSeccionArchivoIni, ArchivoIni.h), so that a click is one access rather than one per
// key. The writes of these routines go through that same modificarSeccionArchivoIni: there is
// one write path underneath. Every read of the file in use (these routines, a program's section,
// the list, the history) opens it with abrirArchivoIniEnUso (UbicacionIni.h), which finds and
// opens it in one go.

// The value of `clave` in section `seccion` (sections match without regard to case), without
// one pair of enclosing quotes and cut to 2,047 characters. A missing file, section or key
// gives `porDefecto` with its trailing blanks removed. Never creates the file.
// Throws EInOutError when the file exists but cannot be opened or read, rather than passing
// off an unreadable value as the default.
std::string leerCadenaIni(const std::string& seccion, const std::string& clave, const std::string& porDefecto);

// Stores `valor` unchanged under `seccion`/`clave`, creating the file, the section or the key
// as needed; every other line of the file stays byte for byte. Throws EIniFileException, its
// message the cause and the path ("No queda espacio en el disco: no se puede escribir el
// archivo «<path>»", MensajesArchivo.h), when the file cannot be written, leaving the old file
// whole, and also when the section or key holds a line break or NUL.
void escribirCadenaIni(const std::string& seccion, const std::string& clave, const std::string& valor);

// Stores the value in the floating-point text form. Throws as escribirCadenaIni.
void escribirRealIni(const std::string& seccion, const std::string& clave, double valor);

// Stores the date of the date-time value in the date text form. Throws as escribirCadenaIni.
void escribirFechaIni(const std::string& seccion, const std::string& clave, double valor);

// Stores the time of day of the date-time value in the time-of-day text form. Throws as
// escribirCadenaIni.
void escribirHoraIni(const std::string& seccion, const std::string& clave, double valor);

// The stored time of day (whole part 0). A missing, empty or non-conforming text gives
// `porDefecto`.
double leerHoraIni(const std::string& seccion, const std::string& clave, double porDefecto);

// The stored number, with "." or "," as its decimal separator when it holds only one of them
// (textoARealGuardado). A missing, empty or non-conforming text gives `porDefecto`; a
// conforming number beyond the range of a double throws EOverflow.
double leerRealIni(const std::string& seccion, const std::string& clave, double porDefecto);
