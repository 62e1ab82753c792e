// A small program that the fault tests start as separate processes, each time as if it were the
// executable <ejecutable> (so that its settings file is <ejecutable>.INI):
//   test_fallos_ayudante escribir <ejecutable> <seccion> <clave> <valor>
//       one write between two markers that a system-call trace shows (access() of
//       /velora-marca/inicio and /velora-marca/fin, which do not exist), then prints "ok" or the
//       error's message and exits with 0 or 1.
//   test_fallos_ayudante claves <ejecutable> <seccion> <prefijo> <n>
//       waits for the end of its standard input (so that several copies start together), then
//       stores i under <prefijo>i for i = 0 .. n-1.
//   test_fallos_ayudante bucle <ejecutable> <seccion> <desde>
//       prints "listo", then stores i under k<i> for i = <desde>, <desde> + 1, ... until killed,
//       printing each i once its write has returned.
//   test_fallos_ayudante parar <ejecutable> <nombre>
//       one stop of the program's meter between the two markers, then prints "ok", the
//       message, or the error, and exits with 0, 0 or 1.
//   test_fallos_ayudante eliminar <ejecutable> <nombre>
//       the same for a delete, its question answered yes (a running program is stopped first).
//   test_fallos_ayudante orden <ejecutable> <argumento>...
//       one command line (`velora <argumento>...`) between the two markers, then prints "ok" or
//       what it wrote on standard error, and exits with its status.
//   test_fallos_ayudante carrera <ejecutable> <nombre> <n> <senal>
//       waits until the file <senal> exists (so that several copies start together), then n
//       times starts the program's meter, waits a millisecond or two, and stops it. Prints
//       "inicio" for each start that started it and "parada <minutes added>" for each stop that
//       stopped it; a start or stop that found another copy's work only prints nothing.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <sstream>
#include <vector>

#include "Entorno.h"
#include "LineaDeOrdenes.h"
#include "OperacionesPrograma.h"
#include "UnidadProcedimientos.h"

namespace {

void marca(const char* ruta) { static_cast<void>(::access(ruta, F_OK)); }

// Writes all of `texto` to the standard output at once, unbuffered: a line printed is a line
// that the parent can read even if this process is killed right after.
bool imprimir(const std::string& texto) {
    std::string_view resto = texto;
    while (!resto.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, resto.data(), resto.size());
        if (n <= 0) return false;
        resto.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string orden = argc > 1 ? argv[1] : "";
    EntornoSimulado entorno;
    if (argc > 2) entorno.rutaEjecutable = argv[2];
    try {
        if (orden == "escribir" && argc == 6) {
            std::string mensaje = "ok";
            marca("/velora-marca/inicio");
            try {
                escribirCadenaIni(argv[3], argv[4], argv[5]);
            } catch (const std::exception& e) {
                mensaje = e.what();
            }
            marca("/velora-marca/fin");
            imprimir(mensaje + "\n");
            return mensaje == "ok" ? 0 : 1;
        }
        if (orden == "claves" && argc == 6) {
            char c;
            while (::read(STDIN_FILENO, &c, 1) > 0) {
            }
            const int n = std::stoi(argv[5]);
            for (int i = 0; i < n; ++i) escribirCadenaIni(argv[3], argv[4] + std::to_string(i), std::to_string(i));
            return 0;
        }
        if ((orden == "parar" || orden == "eliminar") && argc == 4) {
            std::string salida = "ok";
            int estado = 0;
            marca("/velora-marca/inicio");
            try {
                const Respuesta r = orden == "parar" ? pararPrograma(argv[3])
                                                     : eliminarPrograma(argv[3], [](const std::string&) { return true; });
                if (!r.mensaje.empty()) salida = r.mensaje;
            } catch (const std::exception& e) {
                salida = e.what();
                estado = 1;
            }
            marca("/velora-marca/fin");
            imprimir(salida + "\n");
            return estado;
        }
        if (orden == "orden" && argc > 3) {
            std::ostringstream salida, errores;
            marca("/velora-marca/inicio");
            const int estado = ejecutarLineaDeOrdenes(std::vector<std::string>(argv + 3, argv + argc), salida, errores);
            marca("/velora-marca/fin");
            imprimir(estado == 0 && errores.str().empty() ? std::string("ok\n") : errores.str());
            return estado;
        }
        if (orden == "carrera" && argc == 6) {
            while (::access(argv[5], F_OK) != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            const int n = std::stoi(argv[4]);
            for (int i = 0; i < n; ++i) {
                if (iniciarPrograma(argv[3]).mensaje.empty() && !imprimir("inicio\n")) return 1;
                std::this_thread::sleep_for(std::chrono::microseconds(1000 + i % 7 * 150));
                if (const Respuesta r = pararPrograma(argv[3]); r.minutosSumados) {
                    char minutos[64];
                    std::snprintf(minutos, sizeof minutos, "%.17g", *r.minutosSumados);
                    if (!imprimir(std::string("parada ") + minutos + "\n")) return 1;
                }
            }
            return 0;
        }
        if (orden == "bucle" && argc == 5) {
            if (!imprimir("listo\n")) return 1;
            for (long i = std::stol(argv[4]);; ++i) {
                escribirCadenaIni(argv[3], "k" + std::to_string(i), std::to_string(i));
                if (!imprimir(std::to_string(i) + "\n")) return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: test_fallos_ayudante escribir <ejecutable> <seccion> <clave> <valor> | "
                 "claves <ejecutable> <seccion> <prefijo> <n> | bucle <ejecutable> <seccion> <desde> | "
                 "parar|eliminar <ejecutable> <nombre> | orden <ejecutable> <argumento>... | "
                 "carrera <ejecutable> <nombre> <n> <senal>\n";
    return 2;
}
