// The sessions listed for scripts (`velora sesiones --formato csv|tsv|json`) straight from the
// settings file's text, against the same listing through the whole history
// (ViasRapidas::listadoDirecto off: leerHistorial, then sesionesEnFormato): the same bytes for
// every file, filter and form, awkward files and random ones.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Entorno.h"
#include "ListadoSesiones.h"
#include "ViasRapidas.h"
#include "ini_utiles.h"

using namespace ini_utiles;

namespace {

struct Listado {
    std::string mensaje;
    std::string texto;
    bool operator==(const Listado&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Listado& l) { return os << "{" << l.mensaje << "}\n" << l.texto; }

// The whole history's way, while the object lives.
class SinListadoDirecto {
public:
    SinListadoDirecto() { viasRapidas().listadoDirecto = false; }
    ~SinListadoDirecto() { viasRapidas().listadoDirecto = true; }
    SinListadoDirecto(const SinListadoDirecto&) = delete;
    SinListadoDirecto& operator=(const SinListadoDirecto&) = delete;
};

class ListadoDeSesiones : public testing::Test {
protected:
    void SetUp() override { entorno.rutaEjecutable = carpeta / "velora"; }

    std::string ini() const { return carpeta / "velora.INI"; }

    static Listado listar(const std::optional<std::string>& nombre, const Periodo& periodo, FormatoSalida formato) {
        Listado l;
        l.mensaje = sesionesDelPeriodoEnFormato(nombre, periodo, formato, l.texto).mensaje;
        return l;
    }

    static Listado atravesDelHistorial(const std::optional<std::string>& nombre, const Periodo& periodo,
                                       FormatoSalida formato) {
        SinListadoDirecto sin;
        return listar(nombre, periodo, formato);
    }

    // The settings file's listing in each form, with each filter, both ways: the same.
    static void compararCon(const std::vector<std::optional<std::string>>& nombres,
                            const std::vector<Periodo>& periodos) {
        for (const FormatoSalida formato : {FormatoSalida::csv, FormatoSalida::tsv, FormatoSalida::json})
            for (const auto& nombre : nombres)
                for (const Periodo& periodo : periodos) {
                    SCOPED_TRACE("form " + std::to_string(static_cast<int>(formato)) + ", name " +
                                 nombre.value_or("(all)") + ", from " + std::to_string(periodo.desde.value_or(-1)) +
                                 " to " + std::to_string(periodo.hasta.value_or(-1)));
                    ASSERT_EQ(listar(nombre, periodo, formato), atravesDelHistorial(nombre, periodo, formato));
                }
    }

    CarpetaTemporal carpeta;
    EntornoSimulado entorno;
};

double dia(const char* iso) { return fechaIso(iso).value(); }

// Offsets of either sign and of whole quarters, dates past a month's or a year's end, a name
// that CSV quotes, a price of 0.1 and of -0, fractional minutes, an amount beyond a long long's
// cents and one beyond a double's range, a quoted value, repeated keys, a repeated section, a
// deleted program, lines that are no session: each row as its columns say, in each program
// by start, and the same both ways.
TEST_F(ListadoDeSesiones, FilasDeSesionesRaras) {
    escribirArchivo(ini(),
                    "Sesion 1=2026-01-01T00:00:00.000+00:00 2026-01-01T01:00:00.000+00:00 60 10\n"  // before any header
                    "[Web, \"Ana\"]\n"
                    "Activo=N\n"
                    "Minutos=1000\n"
                    "Precio Hora=35.5\n"
                    "Sesion 1767229200000=2026-01-01T06:45:00.000+05:45 2026-01-01T08:15:00.000+05:45 90 35.5\n"
                    "Sesion 1767225600000=2025-12-31T23:00:00.000-01:00 2026-01-01T00:30:00.000-01:00 90 0.1\n"
                    "Sesion 1777629600000=2026-04-31T10:00:00.000-00:00 2026-04-31T10:10:00.500-00:00 10.0083333 35.5\n"
                    "Sesion 1767225600000=2026-07-01T00:00:00.000+00:00 2026-07-01T01:00:00.000+00:00 60 99\n"
                    "Sesion 5=no es una sesión\n"
                    "sesion 6=2026-07-01T00:00:00.000+00:00 2026-07-01T01:00:00.000+00:00 60 99\n"
                    ";Sesion 7=2026-07-01T00:00:00.000+00:00 2026-07-01T01:00:00.000+00:00 60 99\n"
                    "  Sesion 8 = \"2027-02-29T23:59:59.999-09:30 2027-03-02T00:59:59.999-09:30 60 -0\"  \n"
                    "Sesion 9=2026-03-01T00:00:00.000+14:00 2026-03-01T00:01:00.000+14:00 1e300 1\n"
                    "[Otro]\n"
                    "Activo=\n"
                    "Minutos=1" + std::string(400, '0') + "\n"
                    "Sesion 10=2026-03-01T00:00:00.000+00:00 2026-03-01T00:01:00.000+00:00 1e300 1e300\n"
                    "[web, \"ana\"]\n"
                    "Activo=N\n"
                    "Sesion 11=2026-03-01T00:00:00.000+00:00 2026-03-01T00:01:00.000+00:00 1 1\n");
    const std::string web = "\"Web, \"\"Ana\"\"\",";
    const std::vector<std::string> filas{
        web + "2025-12-31T23:00:00-01:00,2026-01-01T00:30:00-01:00,90,0.1,0.15\r\n",
        web + "2026-01-01T06:45:00+05:45,2026-01-01T08:15:00+05:45,90,35.5,53.25\r\n",
        web + "2026-03-01T00:00:00+14:00,2026-03-01T00:01:00+14:00,1e+300,1,1.6666666666666668e+298\r\n",
        web + "2026-05-01T10:00:00+00:00,2026-05-01T10:10:00+00:00,10.0083333,35.5,5.92\r\n",
        web + "2027-03-01T23:59:59-09:30,2027-03-02T00:59:59-09:30,60,-0,0.00\r\n",
        "Otro,2026-03-01T00:00:00+00:00,2026-03-01T00:01:00+00:00,1e+300,1e+300,\r\n",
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
        EXPECT_EQ(atravesDelHistorial(c.nombre, c.periodo, FormatoSalida::csv), c.listado);
    }
    // An amount beyond a double's range has no number to write: null in JSON, as JSON has none.
    const std::string json = listar("Otro", {}, FormatoSalida::json).texto;
    EXPECT_EQ(json, "[\n {\"programa\": \"Otro\", \"inicio\": \"2026-03-01T00:00:00+00:00\", \"fin\": "
                    "\"2026-03-01T00:01:00+00:00\", \"minutos\": 1e+300, \"precio_hora\": 1e+300, "
                    "\"importe\": null}\n]\n");
    EXPECT_EQ(atravesDelHistorial("Otro", {}, FormatoSalida::json).texto, json);
    // A total beyond a double's range makes its program's history unreadable, not the whole file.
    const std::vector<HistorialPrograma> historial = leerHistorial();
    ASSERT_EQ(historial.size(), 2u);
    EXPECT_TRUE(historial[0].legible);
    EXPECT_FALSE(historial[1].legible);
}

// Files that try the reading rules, each as it stands, with CRLF and lone CR line ends, and
// after a byte-order mark: the same listing both ways, with every filter, in every form.
TEST_F(ListadoDeSesiones, DirectoComoAtravesDelHistorial) {
    const std::string s = "2026-03-01T09:00:00.000+01:00 2026-03-01T10:30:00.000+01:00 90 20";
    const std::string t = "2026-02-28T23:30:00.000-00:30 2026-03-01T00:30:00.000-00:30 60.5 0.1";
    std::string largaValida = "2026-03-02T09:00:00.000+01:00 2026-03-02T10:00:00.000+01:00 60 35.";
    largaValida += std::string(2047 - largaValida.size(), '5') + "x";  // a read cuts it to a number
    const std::string largaNoValida = largaValida.substr(0, 2040) + "x";
    // A price halfway between two doubles, 1 + 2^-53, then zeros and a 1 beyond the characters
    // that a read keeps: cut there it rounds to 1, whole it rounds up.
    std::string empate = s.substr(0, 61) + "60 1.00000000000000011102230246251565404236316680908203125";
    empate += std::string(2100 - empate.size(), '0') + "1\n";
    const struct {
        const char* que;
        std::string texto;
    } archivos[] = {
        {"vacío", ""},
        {"sin cabeceras", "Sesion 1=" + s + "\n"},
        {"blancos y comentarios",
         "Sesion 1=" + s + "\n  \t[ Web ] ; nota\n;Sesion 2=" + s + "\n\tSesion 3\v=\f" + s + " \t\nSesion 4\n"
         "Sesion 5=\nSesion 6=  \nSesion 7='" + s + "'\nSesion 8=\"" + s + "'\n[Otro]\nSesion 9=" + t + "\n"},
        {"cabeceras raras",
         "[a]b]\nSesion 1=" + s + "\n[sin cierre\nSesion 2=" + t + "\n[]\nSesion 3=" + s + "\n[A]B]\nSesion 4=" + t +
         "\n[Ñandú]\nSesion 5=" + s + "\n[ÑANDÚ]\nSesion 6=" + t + "\n[Cafe\xCC\x81]\nSesion 7=" + s +
         "\n[Café]\nSesion 8=" + t + "\n[\xE2\x84\xAA" "elvin]\nSesion 9=" + s + "\n[kelvin]\nSesion 10=" + t + "\n"},
        {"Windows-1252",
         "[Dise\xF1o]\nSesion 1=" + s + "\nSesion 2=" + s + " \xE9\nSesi\xF3n 3=" + t + "\n[Diseño]\nSesion 4=" + t +
         "\n[Caf\xE9]\nSesion 5=" + t + "\n"},
        {"orden, repetidas y malformadas",
         "[Web]\nSesion 30=" + s + "\nSesion 10=" + t + "\nSesion 20=" + s + "\nSesion 010=" + s + "\nSesion 40=x\n"
         "Sesion 40=" + t + "\nSesion -7=" + t + "\nSesion +8=" + s + "\nSesion 9x=" + s + "\nSesion  11=" + s +
         "\nSesion 12=" + s + " \nSesion 13=" + s + " 1\nSesion 14=" + s.substr(0, 60) + "\nSesion 15=" +
         "2026-13-01T09:00:00.000+01:00 2026-03-01T10:30:00.000+01:00 90 20\nSesion 16=" +
         "2026-03-01T24:00:00.000+01:00 2026-03-01T10:30:00.000+01:00 90 20\nSesion 17=" +
         "2026-03-01T09:00:00.000+01:00 2026-03-01T10:30:00.000+01:00 1,5 20\nSesion 18=" +
         "2026-03-01T09:00:00.000+01:00 2026-03-01T10:30:00.000+01:00 inf 20\nSesion 19=" +
         "2026-03-01T09:00:00.000+01:00\t2026-03-01T10:30:00.000+01:00 90 20\nSesion 20=" + t + "\n"},
        {"valores largos", "[Web]\nSesion 1=" + largaValida + "\nSesion 2=" + largaNoValida + "\nSesion 3=" + empate},
        // Keys of every length, read eight digits at a time: a key repeated under another spelling
        // (leading zeros, beyond 18 digits) is the same key, and only its first line reads.
        {"claves de todo largo",
         "[Web]\nSesion 9=" + t + "\nSesion 10=" + s + "\nSesion 99999999=" + t + "\nSesion 100000000=" + s +
         "\nSesion 1234567890123456=" + t + "\nSesion 12345678901234567=" + s + "\nSesion 123456789012345678=" + t +
         "\nSesion 1234567890123456789=" + s + "\nSesion 0000000000000000009=" + s + "\nSesion 00000010=" + t +
         "\nSesion 099999999=" + s + "\nSesion 0123456789012345678=" + s + "\nSesion 12345678901234567x=" + t + "\nSesion 99999999999999999999=" + t +
         "\nSesion 1234567=" + s + "\nSesion " + std::string(300, '0') + "10=" + t + "\n"},
        // Keys that fall back and then repeat: shorter after longer, the same twice, zeros before
        // the digits, and, for each of 16 digits, a key below the one before only by that digit.
        // Each in a section of its own, as only a section's keys are compared.
        {"claves que vuelven", [&] {
             std::vector<std::vector<std::string>> secciones{
                 {"100", "99", "100"}, {"5", "5"}, {"1234567890123", "1234567890123"}, {"10", "20", "010"},
                 {"-20", "20", "-20"}, {"12345678901234567", "12345678901234566", "12345678901234567"}};
             for (std::size_t i = 0; i + 1 < 16; ++i) {
                 std::string alta(16, '1'), baja(16, '1');
                 alta[i] = '2';
                 baja[i + 1] = '2';
                 secciones.push_back({alta, baja, alta});
             }
             std::string texto;
             for (std::size_t i = 0; i < secciones.size(); ++i) {
                 texto += "[Web " + std::to_string(i) + "]\n";
                 for (const std::string& clave : secciones[i]) texto += "Sesion " + clave + "=" + s + "\n";
             }
             return texto;
         }()},
        // Offsets of zero either way, and days at and past their month's end: a row copies the
        // stored text only where it is the instant's own.
        {"fechas y desfases", [] {
             std::string texto = "[Web]\n";
             int clave = 1;
             for (const char* fecha : {"2024-02-29", "2026-02-28", "2026-02-29", "2026-04-30", "2026-04-31", "2026-12-31",
                                       "2026-11-30", "2100-02-29", "2000-02-29"})
                 for (const char* desfase : {"-00:00", "+00:00", "-00:30", "+14:00"})
                     texto += "Sesion " + std::to_string(clave++) + "=" + fecha + "T23:59:59.999" + desfase + " " +
                              fecha + "T00:00:00.000" + desfase + " 1 2\n";
             return texto;
         }()},
        // Minutes and prices that share their first characters with the line before's, to any
        // length, or that only the long way reads; the last line has no line end.
        {"números parecidos", [&] {
             std::string texto = "[Web]\n";
             const char* const numeros[][2] = {
                 {"90", "20"}, {"090", "205"}, {"90.5", "20"}, {"9.0.1", "20."}, {"1234567890123456", "2"},
                 {".5", "35.123456789"}, {"5.", "35.123456788"}, {"123456789012345", "35.1234567890123"},
                 {"1", "35.1234567890124"}, {"2", "35.1234567890124"}, {"3", "35.12345678901234567"},
                 {"4", "35.12345678901234568"}, {"5", "35.1234567"}, {"6", "35.12345678"}, {"7", "35.1234567"}};
             int clave = 1;
             for (const auto& n : numeros)
                 texto += "Sesion " + std::to_string(clave++) + "=" + s.substr(0, 60) + n[0] + " " + n[1] + "\n";
             return texto + "Sesion 99=" + s.substr(0, 60) + "7 35.12345678";
         }()},
    };
    const std::vector<std::optional<std::string>> nombres{std::nullopt, "web", "otro", "A]B", "ñandú", "Café",
                                                          "KELVIN", "Diseño", "", "nadie"};
    const std::vector<Periodo> periodos{
        {}, {dia("2026-03-01"), {}}, {{}, dia("2026-02-28")}, {dia("2026-03-02"), dia("2026-03-02")}};
    for (const auto& a : archivos) {
        SCOPED_TRACE(a.que);
        std::string crlf, cr;
        for (const char c : a.texto) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            cr += c == '\n' ? '\r' : c;
        }
        for (const std::string& texto : {a.texto, crlf, cr, std::string(kMarcaUtf8) + a.texto}) {
            escribirArchivo(ini(), texto);
            compararCon(nombres, periodos);
        }
    }
    // No settings file: nothing to list, and no program of any name.
    std::filesystem::remove(ini());
    compararCon({std::nullopt, "Web"}, {{}});
}

// Many random files of random sessions, with repeated keys and sections, stray and broken lines
// and mixed line ends: the same listing both ways.
TEST_F(ListadoDeSesiones, AlAzar) {
    std::mt19937_64 azar(20261215);
    const auto entre = [&](long long a, long long b) { return std::uniform_int_distribution<long long>(a, b)(azar); };
    const auto uno = [&](const auto& lista) {
        return lista[static_cast<std::size_t>(entre(0, static_cast<long long>(lista.size()) - 1))];
    };
    const std::vector<std::string> nombres{"Web", "web", "Tienda, \"online\"", "Ñandú", "ñANDÚ", "Blog\tpersonal",
                                           "X"};
    const std::vector<double> precios{0, 0.1, 20, 25.5, 35.5, 1e-5, 1e300};
    const std::vector<std::string> finesDeLinea{"\n", "\r\n", "\r"};
    const std::int64_t base = 1'767'225'600'000;  // 2026-01-01T00:00Z
    std::size_t filas = 0;
    for (int ronda = 0; ronda < 150; ++ronda) {
        SCOPED_TRACE(ronda);
        const std::string fin = uno(finesDeLinea);
        std::string texto;
        std::vector<std::int64_t> claves;
        for (long long p = entre(0, 5); p > 0; --p) {
            texto += "[" + uno(nombres) + "]" + fin + (entre(0, 4) ? "Activo=N" : "Activo=") + fin;
            for (long long n = entre(0, 25); n > 0; --n) {
                Sesion s;
                s.inicio = base + entre(-40, 400) * 3'600'000 + entre(0, 3'599'999);
                s.fin = s.inicio + entre(0, 20'000'000);
                s.desfaseInicio = static_cast<int>(entre(-56, 56) * 900 + (entre(0, 9) ? 0 : entre(-899, 899)));
                s.desfaseFin = entre(0, 5) ? s.desfaseInicio : static_cast<int>(entre(-56, 56) * 900);
                s.minutos = entre(0, 2) ? static_cast<double>(s.fin - s.inicio) / 60000
                                        : static_cast<double>(entre(0, 600));
                s.precioHora = uno(precios);
                const std::int64_t clave = claves.empty() || entre(0, 9) ? s.inicio : uno(claves);
                claves.push_back(clave);
                std::string valor = sesionATexto(s);
                switch (entre(0, 19)) {
                case 0: valor[static_cast<std::size_t>(entre(0, 70))] = 'x'; break;
                case 1: valor = "\"" + valor + "\""; break;
                case 2: texto += ";"; break;
                case 3: texto += "Nota=" + valor + fin; break;
                default: break;
                }
                texto += claveSesion(clave) + "=" + valor + (entre(0, 9) ? fin : uno(finesDeLinea));
            }
        }
        escribirArchivo(ini(), texto);
        const double primerDia = dia("2026-01-01") + static_cast<double>(entre(-3, 17));
        compararCon({std::nullopt, uno(nombres)}, {{}, {primerDia, primerDia + static_cast<double>(entre(0, 3))}});
        const std::string csv = listar(std::nullopt, {}, FormatoSalida::csv).texto;
        filas += static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) - 1;
    }
    EXPECT_GT(filas, 1000u) << "the random files hardly held sessions";
}

}  // namespace
