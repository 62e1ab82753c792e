#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A local date and time that a person gives (a stop at a given time, a session added or removed
// by hand), and the one instant that it names. Every such time, on the command line and in the
// window, becomes an instant through instanteDeFechaHora, so that the same text names the same
// instant wherever it is typed and whatever was asked before.
//
// Where the clocks change, a local time names no instant or two. In Madrid 2026-03-29 02:30
// never happens (the clocks go from 2:00 straight to 3:00): it is refused. 2026-10-25 02:30
// happens twice, at 00:30 UTC (+02:00) and an hour later at 01:30 UTC (+01:00): taking either
// silently would bill an hour more or less, so the command line asks for the offset
// ("2026-10-25 02:30+01:00") and the window asks which of the two.

// A local date and time of day as given, whole seconds, and the UTC offset typed after it.
struct FechaHoraEscrita {
    std::int64_t dias = 0;      // the date, as a date-time value's whole days
    int segundos = 0;           // the time of day, 0 to 86,399
    std::optional<int> desfase;  // seconds east of UTC, when typed

    // The local date and time as a date-time value.
    double fechaHora() const { return static_cast<double>(dias) + segundos / 86400.0; }
    // From a date-time value, its milliseconds rounded to the second.
    static FechaHoraEscrita deFechaHora(double fechaHora);
};

// The command line's form of a local date and time: "AAAA-MM-DD HH:MM[:SS]", the same with
// "T" for the blank (as the sessions' listing for scripts writes its instants), or "HH:MM[:SS]"
// on the day `hoy` (a date-time value); each may end with a UTC offset, "+01:00" or "-03:00".
// The hour may have one digit. std::nullopt for any other text, a day that the calendar lacks,
// a time past 23:59:59, or an offset beyond ±18:00.
std::optional<FechaHoraEscrita> leerFechaHoraEscrita(std::string_view texto, double hoy);

// Asks which of the instants `opciones` describe is meant, after the question; answers the
// index of the one chosen, std::nullopt when the user cancels.
using EleccionInstante =
    std::function<std::optional<std::size_t>(const std::string& pregunta, const std::vector<std::string>& opciones)>;

// The instant of a local date and time, or why there is none.
struct InstanteEscrito {
    std::optional<std::int64_t> instante;  // ms since 1970 UTC
    std::string motivo;   // why there is none; empty when the user cancelled
    std::string mensaje;  // the same for a message box, with "No se ha cambiado nada."
};

// The instant that `escrita` names. With its offset, the local time less the offset. Without
// one, the instant at which the present time zone's clocks show it: a time that they skip is
// refused ("Esa fecha y hora no existen en este huso horario: el reloj se adelantó una hora.");
// one that they show twice is asked of `elegir`, which is offered both instants with their
// offsets, or, without `elegir`, refused with a message that names both as they are typed with
// their offsets.
InstanteEscrito instanteDeFechaHora(const FechaHoraEscrita& escrita, const EleccionInstante& elegir = {});

// An instant as the command line takes it back, in local time with the offset in force then:
// "2026-10-25 02:30:00+01:00".
std::string instanteEscrito(std::int64_t instante);
