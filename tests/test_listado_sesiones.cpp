// The sessions listed for scripts (`velora sesiones --formato csv|tsv|json`), the text table, the
// period report and the history: odd but sound rows as their columns say, damaged lines billed
// nowhere and named, and every view of random sessions agreeing to the cent.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Entorno.h"
#include "FormasSesiones.h"
#include "ListadoSesiones.h"
#include "ini_utiles.h"

using namespace ini_utiles;

namespace {

struct Listado {
    std::string mensaje;
    std::string texto;
    bool operator==(const Listado&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Listado& l) { return os << "{" << l.mensaje << "}\n" << l.texto; }

class ListadoDeSesiones : public testing::Test {
protected:
    void SetUp() override { entorno.rutaEjecutable = carpeta / "velora"; }

    std::string ini() const { return carpeta / "velora.INI"; }

    static Listado listar(const std::optional<std::string>& nombre, const Periodo& periodo, FormatoSalida formato) {
        Listado l;
        l.mensaje = sesionesDelPeriodoEnFormato(nombre, periodo, formato, l.texto).mensaje;
        return l;
    }

    CarpetaTemporal carpeta;
    EntornoSimulado entorno;
};

double dia(const char* iso) { return fechaIso(iso).value(); }

// Offsets of either sign and of whole quarters, a date past a year's end, a name that CSV quotes,
// a price of 0.1 and of -0, fractional minutes, a quoted value, repeated keys, a repeated section,
// a deleted program, lines that are no session key: each row as its columns say, amounts to the
// cent, in each program by start.
TEST_F(ListadoDeSesiones, FilasDeSesionesRaras) {
    escribirArchivo(ini(),
                    "Sesion 1=2026-01-01T00:00:00.000+00:00 2026-01-01T01:00:00.000+00:00 60 10\n"  // before any header
                    "[Web, \"Ana\"]\n"
                    "Activo=N\n"
                    "Minutos=1000\n"
                    "Precio Hora=35.5\n"
                    "Sesion 1767229200000=2026-01-01T06:45:00.000+05:45 2026-01-01T08:15:00.000+05:45 90 35.5\n"
                    "Sesion 1767225600000=2025-12-31T23:00:00.000-01:00 2026-01-01T00:30:00.000-01:00 90 0.1\n"
                    "Sesion 1777629600000=2026-04-30T10:00:00.000-00:00 2026-04-30T10:10:00.500-00:00 10.0083333 35.5\n"
                    "Sesion 1767225600000=2026-07-01T00:00:00.000+00:00 2026-07-01T01:00:00.000+00:00 60 99\n"
                    "sesion 6=no es la clave de una sesión\n"
                    ";Sesion 7=2026-07-01T00:00:00.000+00:00 2026-07-01T01:00:00.000+00:00 60 99\n"
                    "  Sesion 8 = \"2027-02-28T23:59:59.999-09:30 2027-03-02T00:59:59.999-09:30 60 -0\"  \n"
                    "Sesion 9=2026-03-01T00:00:00.000+14:00 2026-03-01T00:07:00.000+14:00 7 35.5\n"
                    "[Otro]\n"
                    "Activo=\n"
                    "Sesion 10=2026-03-01T00:00:00.000+00:00 2026-03-01T00:30:00.000+00:00 30 0.25\n"
                    "[web, \"ana\"]\n"
                    "Activo=N\n"
                    "Sesion 11=2026-03-01T00:00:00.000+00:00 2026-03-01T00:01:00.000+00:00 1 1\n");
    const std::string web = "\"Web, \"\"Ana\"\"\",";
    const std::vector<std::string> filas{
        web + "2025-12-31T23:00:00-01:00,2026-01-01T00:30:00-01:00,90,0.1,0.15\r\n",
        web + "2026-01-01T06:45:00+05:45,2026-01-01T08:15:00+05:45,90,35.5,53.25\r\n",
        // 7 minutes at 35.5 are 4.141666…: 4.14.
        web + "2026-03-01T00:00:00+14:00,2026-03-01T00:07:00+14:00,7,35.5,4.14\r\n",
        web + "2026-04-30T10:00:00+00:00,2026-04-30T10:10:00+00:00,10.0083333,35.5,5.92\r\n",
        web + "2027-02-28T23:59:59-09:30,2027-03-02T00:59:59-09:30,60,-0,0.00\r\n",
        // Half a cent goes up: 30 minutes at 0.25 are 0.125.
        "Otro,2026-03-01T00:00:00+00:00,2026-03-01T00:30:00+00:00,30,0.25,0.13\r\n",
    };
    const std::string cabecera = "programa,inicio,fin,minutos,precio_hora,importe\r\n";
    const auto de = [&](std::initializer_list<std::size_t> cuales) {
        std::string texto = cabecera;
        for (const std::size_t i : cuales) texto += filas[i];
        return texto;
    };
    const struct {
        const char* que;
        std::optional<std::string> nombre;
        Periodo periodo;
        Listado listado;
    } casos[] = {
        {"todas", std::nullopt, {}, {"", de({0, 1, 2, 3, 4, 5})}},
        // A session belongs to the local day on which it starts: 23:00 at -01:00 on 31 December
        // is 2026 in UTC, but 2025 here.
        {"de un periodo", std::nullopt, {dia("2026-01-01"), dia("2026-03-01")}, {"", de({1, 2, 5})}},
        {"de un programa, en otra caja", "WEB, \"ANA\"", {}, {"", de({0, 1, 2, 3, 4})}},
        {"de un programa eliminado", "Otro", {dia("2026-03-02"), {}}, {"", cabecera}},
        {"de ninguno", "Nadie", {}, {"El programa no existe o ha sido eliminado.", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(listar(c.nombre, c.periodo, FormatoSalida::csv), c.listado);
    }
    EXPECT_EQ(listar("Otro", {}, FormatoSalida::json).texto,
              "[\n {\"programa\": \"Otro\", \"inicio\": \"2026-03-01T00:00:00+00:00\", \"fin\": "
              "\"2026-03-01T00:30:00+00:00\", \"minutos\": 30, \"precio_hora\": 0.25, \"importe\": 0.13}\n]\n");
}

// A line under a session's key whose value does not read is billed nowhere: the listing in every
// form, the text table and the period report refuse, naming the program, the key and the text;
// the history keeps the sound sessions and holds the damaged line apart. The same lines with
// CRLF and lone CR ends.
TEST_F(ListadoDeSesiones, UnaLineaDanadaNoSeFacturaEnSilencio) {
    const std::string sana = "Sesion 1=2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 60 20\n";
    const std::string malas[] = {
        "no es una sesión",
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 -60 30",   // negative minutes
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 1e300 1",  // beyond any span
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 nan 20",
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 inf 20",
        "2026-02-30T09:00:00.000+01:00 2026-02-30T10:00:00.000+01:00 60 20",    // a day past its month
        "2026-03-01T09:00:00.000+18:30 2026-03-01T10:00:00.000+18:30 60 20",    // an offset beyond 18 h
        "2026-03-01T10:00:00.000+01:00 2026-03-01T09:00:00.000+01:00 60 20",    // an end before its start
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 60 veinte",
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 60 -20",
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 60 20 1",  // a fifth field
        "2026-03-01T09:00:00+01:00 2026-03-01T10:00:00+01:00 60 20",            // no milliseconds
        "2026-03-01T09:00:00.000+01:00 2026-03-01T10:00:00.000+01:00 1,5 20",
    };
    for (const std::string& mala : malas) {
        SCOPED_TRACE(mala);
        for (const char* fin : {"\n", "\r\n", "\r"}) {
            std::string texto = "[Web]\nActivo=N\nMinutos=120\n" + sana + "Sesion 2=" + mala + "\n[Otro]\n" + sana;
            std::string conFin;
            for (const char c : texto) conFin += c == '\n' ? std::string(fin) : std::string(1, c);
            escribirArchivo(ini(), conFin);
            const std::string aviso = "La sesión «Sesion 2» de «Web» está dañada: «" + mala + "»; no se ha facturado.";
            for (const FormatoSalida formato : {FormatoSalida::csv, FormatoSalida::tsv, FormatoSalida::json}) {
                EXPECT_EQ(listar(std::nullopt, {}, formato), (Listado{aviso, ""}));
                EXPECT_EQ(listar("web", {dia("2026-03-01"), dia("2026-03-01")}, formato), (Listado{aviso, ""}));
            }
            std::vector<Sesion> sesiones;
            EXPECT_EQ(sesionesDelPeriodo(std::nullopt, {}, sesiones).mensaje, aviso);
            EXPECT_TRUE(sesiones.empty());
            EXPECT_EQ(informePrograma("Web", {dia("2026-03-01"), {}}).mensaje, aviso);
            // Another program's listing has nothing damaged to hide.
            EXPECT_EQ(listar("Otro", {}, FormatoSalida::csv).mensaje, "");
            const std::vector<HistorialPrograma> historial = leerHistorial();
            ASSERT_EQ(historial.size(), 2u);
            EXPECT_EQ(historial[0].sesiones.size(), 1u);
            ASSERT_EQ(historial[0].danadas.size(), 1u);
            EXPECT_EQ(historial[0].danadas[0].clave, "Sesion 2");
            EXPECT_EQ(historial[0].danadas[0].valor, mala);
        }
    }
}

// Random sessions at two prices, fractions of a minute among them: the CSV rows, the text table's
// totals, the period report and the totals of the history agree to the cent, and each row is its
// minutes × price ÷ 60 rounded half away from zero, worked out here in whole numbers.
TEST_F(ListadoDeSesiones, CadaVistaSumaLoMismoAlCentimo) {
    std::mt19937_64 azar(20261218);
    const auto entre = [&](long long a, long long b) { return std::uniform_int_distribution<long long>(a, b)(azar); };
    const std::int64_t base = 1'767'225'600'000;  // 2026-01-01T00:00Z
    for (int ronda = 0; ronda < 40; ++ronda) {
        SCOPED_TRACE(ronda);
        // Prices in cents and minutes in hundredths, so that the exact amount is a whole number
        // of 1/600,000ths of a cent.
        const long long precios[] = {entre(1, 9999), entre(1, 9999)};
        std::string texto = "[Web]\nActivo=N\n";
        long long esperado = 0;
        std::int64_t inicio = base;
        for (long long n = entre(1, 60); n > 0; --n) {
            Sesion s;
            const long long centesimas = entre(1, 30000);  // of a minute
            const long long precio = precios[entre(0, 1)];
            s.inicio = inicio;
            s.fin = s.inicio + centesimas * 600;
            inicio = s.fin + entre(0, 100) * 60'000;
            s.minutos = static_cast<double>(centesimas) / 100;
            s.precioHora = static_cast<double>(precio) / 100;
            texto += claveSesion(s.inicio) + "=" + sesionATexto(s) + "\n";
            // cents = centesimas/100 × precio/100 ÷ 60 × 100 = centesimas × precio / 6000
            const long long num = centesimas * precio;
            esperado += num / 6000 + (num % 6000 * 2 >= 6000 ? 1 : 0);
        }
        escribirArchivo(ini(), texto);
        // The CSV's amounts, added up in cents.
        const std::string csv = listar(std::nullopt, {}, FormatoSalida::csv).texto;
        long long filas = 0;
        std::istringstream lineas(csv);
        std::string linea;
        std::getline(lineas, linea);
        while (std::getline(lineas, linea)) {
            std::string importe = linea.substr(linea.rfind(',') + 1);
            if (!importe.empty() && importe.back() == '\r') importe.pop_back();
            importe.erase(importe.find('.'), 1);
            filas += std::stoll(importe);
        }
        EXPECT_EQ(filas, esperado);
        std::vector<Sesion> sesiones;
        ASSERT_EQ(sesionesDelPeriodo(std::nullopt, {}, sesiones).mensaje, "");
        EXPECT_EQ(totalesDe(sesiones).total.centimos, esperado);
        const std::string tabla = sesionesEnTexto(sesiones);
        EXPECT_TRUE(tabla.ends_with(" " + importeSinRegion(static_cast<double>(esperado) / 100) + "\n")) << tabla;
        const Respuesta informe = informePrograma("Web", {dia("2025-12-01"), {}});
        ASSERT_TRUE(informe.valores);
        EXPECT_EQ(std::llround(informe.valores->importe * 100), esperado);
        // The report's line reads back as the same cents (its number in the store's form, "." here).
        const std::string linea4 = informe.informe.back();
        ASSERT_TRUE(linea4.starts_with("Importe: ")) << linea4;
        EXPECT_EQ(std::llround(std::stold(linea4.substr(9)) * 100), esperado) << linea4;
    }
}

}  // namespace
