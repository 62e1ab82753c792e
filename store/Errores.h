#pragma once

#include <stdexcept>
#include <string>

// The errors that the store raises. what() is the text the user reads in the error box.

// A settings-file write that could not be carried out. The message says why and names the file
// or its folder: "No queda espacio en el disco: no se puede escribir el archivo «<path>»"
// (MensajesArchivo.h).
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that does not conform to its text form (a number or a time of day).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A conforming number beyond the range of a double: "Desbordamiento de coma flotante".
class EOverflow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure to open, lock, read or close a text file, worded after the system's error code, with
// the file's path (MensajesArchivo.h).
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A settings file that the store will not use, for a read or a write: a link or a folder of
// another user's, a file too large or one that never ends. The text, in Spanish, names the path
// and says why; a write passes it on as it is, not as EIniFileException.
class EArchivoRechazado : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// A list that cannot take another entry: "Incapaz de insertar una línea".
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
