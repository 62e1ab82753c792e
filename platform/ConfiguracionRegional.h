#pragma once

#include <array>
#include <string>

// The regional settings that shape the text forms of numbers, dates and times of day.
// One-character settings are held as UTF-8 text of one character. The defaults are those
// in force until the application installs the system's settings.
struct ConfiguracionRegional {
    std::string separadorDecimal = ".";
    std::string separadorFecha = "/";
    std::string formatoFechaCorta = "m/d/yy";
    std::string separadorHora = ":";
    std::string designadorAM = "am";
    std::string designadorPM = "pm";
    bool ceroInicialHoras = false;   // hours always in two digits
    bool reloj24Horas = false;       // false: 12-hour clock
    bool designadorAntes = false;    // designator before the time of day
    std::array<std::string, 7> nombresDiaCortos{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> nombresDiaLargos{"Sunday", "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
    std::array<std::string, 12> nombresMesCortos{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> nombresMesLargos{"January", "February", "March", "April",
                                                  "May", "June", "July", "August",
                                                  "September", "October", "November", "December"};
};
