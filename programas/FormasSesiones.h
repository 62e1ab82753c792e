#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormatoSalida.h"
#include "Sesiones.h"

// The forms in which the history is shown and exported. The columns are the same in all of
// them: programa, inicio, fin, minutos, precio_hora, importe.

// The amount in whole cents, rounded half away from zero (53.255 -> 5326), for an amount whose
// cents a long long holds.
long long centimos(double importe);

// The amount to the cent with "." ("53.20"), or with the regional decimal mark ("53,20"). An
// amount beyond the cents that a long long holds is written as its shortest text ("1e+300"), one
// that is not finite as the empty text.
std::string importeSinRegion(double importe);
std::string importeRegional(double importe);

// A span of minutes as hours and minutes, "1:30" (rounded to the minute). Minutes beyond what a
// long long holds are written as the hours' shortest text, and those that are not finite as the
// empty text.
std::string duracionHorasMinutos(double minutos);

// The sessions in one of the forms for scripts (FormatoSalida.h), with the columns programa,
// inicio and fin (ISO 8601 local time with the offset in force at each), minutos, precio_hora
// and importe (to the cent).
std::string sesionesEnFormato(const std::vector<Sesion>& sesiones, FormatoSalida formato);

// The same text a session at a time, each row written straight into the text (no string a
// cell): sesionesEnFormato writes through it, and so does the listing of the whole history.
class EscritorSesiones {
public:
    explicit EscritorSesiones(FormatoSalida formato);
    EscritorSesiones(const EscritorSesiones&) = delete;
    EscritorSesiones& operator=(const EscritorSesiones&) = delete;
    // Room for about `bytes` of text, when the caller can tell.
    void reservar(std::size_t bytes);
    // The row of `sesion` under the program `programa` (its own `programa` is not looked at).
    void fila(std::string_view programa, const Sesion& sesion);
    // For many rows of one program: the program of the rows that follow, then each row from a
    // session's minutes and price, its start and end already written as instanteIso writes them.
    void programa(std::string_view programa);
    void fila(double minutos, double precioHora, std::string_view inicio, std::string_view fin);
    // The same with the start and the end as a session's value holds them,
    // "2026-12-15T09:00:00.000+01:00", each followed by at least two characters, when their row
    // text is their first 19 characters and their last 6 (a day within its month, and an offset
    // of 0 written "+00:00").
    void filaGuardada(double minutos, double precioHora, const char* inicio, const char* fin);
    // The whole text; the writer is spent.
    std::string terminar();

private:
    // A row whose start and end `instantes` writes, in at most `largoInstantes` characters, at
    // the place it is given after the program's cell, returning where they end.
    template <typename Instantes>
    void filaCon(double minutos, double precioHora, std::size_t largoInstantes, Instantes instantes);
    void precio(double precioHora);  // the price of the rows that follow
    void medirFila();                // largoFila_ for the program and price

    EscritorTabla tabla_;
    std::vector<std::string> piezas_;  // the text around the cells (EscritorTabla::piezas)
    std::string nada_;                 // an empty cell's text
    // The row's start (the program's cell with the text around it) for the program of the row
    // before; and the price's cell with the text around it, for the price of the row before
    // (as a number, so that 0 after -0 stays "-0"): most rows share both with the one before.
    std::optional<std::string> programa_;
    std::string inicioFila_;
    double precio_;
    std::string precioCelda_;
    std::size_t largoFila_ = 0;  // the most that a row writes beside its start and end
};

// An aligned text table in the regional forms (date, times, amounts): Programa, Fecha, Inicio,
// Fin, Duración, Precio hora, Importe; then the total of each program and the overall total.
// For a terminal: the names' control characters are escaped (TextoVisible.h).
std::string sesionesEnTexto(const std::vector<Sesion>& sesiones);

// The local date-time value of an instant as the session lived it (its stored offset).
double fechaHoraDeSesion(std::int64_t instante, int desfase);
