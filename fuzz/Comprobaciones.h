#pragma once

#include <optional>
#include <string>
#include <string_view>

// The checks that the fuzzers run on each input, and that the tests run on the inputs the
// fuzzers found. Each takes the raw input, decodes what it needs from it (see each .cpp) and
// returns what went wrong, or std::nullopt when every property held. Crashes and undefined
// behaviour are left to the sanitizers.

// The INI engine: a write of arbitrary section, key and value texts into arbitrary file bytes
// reads back, leaves every line it did not target as it was, changes no other value and is
// stable when repeated; the same through the real file.
std::optional<std::string> comprobarIni(std::string_view datos);

// The program list scan over arbitrary file bytes through the real file, placed across 64 KiB
// (the size that the read's buffer starts at) at times: the names handed over are those of a
// plain reading of the line rules.
std::optional<std::string> comprobarListaProgramas(std::string_view datos);

// The floating-point text form: the reader against a correctly rounding reference, the writer
// against a 15-digit rounding reference, and a number written and read back.
std::optional<std::string> comprobarReal(std::string_view datos);

// The time-of-day text form: the reader's contract over arbitrary text and regional settings,
// and a time written and read back under the settings of every locale that Qt knows.
std::optional<std::string> comprobarHora(std::string_view datos);

// A session's line: what the reader takes holds a sound session that is written and read back
// the same, and is billed to the cent as its decimals say; what it refuses is set apart as
// damaged.
std::optional<std::string> comprobarSesion(std::string_view datos);
