// A small program that the tests start as separate copies of Velora working on one settings
// file, each time as if it were the executable <ejecutable> (its settings file being
// <ejecutable>.INI):
//   programas_ayudante carrera <ejecutable> <nombre> <n> <senal>
//       waits until the file <senal> exists (so that several copies start together), then n
//       times starts the program's meter, waits a millisecond or two, and stops it. Prints
//       "inicio" for each start that started it and "parada <minutes added>" for each stop that
//       stopped it; a start or stop that found another copy's work only prints nothing.
//   programas_ayudante parar <ejecutable> <nombre>
//       one stop between two markers that a system-call trace shows (access() of
//       /velora-marca/inicio and /velora-marca/fin, which do not exist), then prints "ok", the
//       message, or the error, and exits with 0, 0 or 1.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "Entorno.h"
#include "OperacionesPrograma.h"

namespace {

void marca(const char* ruta) { static_cast<void>(::access(ruta, F_OK)); }

// Writes the line at once, unbuffered: a line printed is a line that the parent can read even
// if this process is killed right after.
bool imprimir(const std::string& linea) {
    const std::string texto = linea + "\n";
    return ::write(STDOUT_FILENO, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string orden = argc > 1 ? argv[1] : "";
    EntornoSimulado entorno;
    if (argc > 2) entorno.rutaEjecutable = argv[2];
    try {
        if (orden == "carrera" && argc == 6) {
            while (::access(argv[5], F_OK) != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            const int n = std::stoi(argv[4]);
            for (int i = 0; i < n; ++i) {
                if (iniciarPrograma(argv[3]).mensaje.empty() && !imprimir("inicio")) return 1;
                std::this_thread::sleep_for(std::chrono::microseconds(1000 + i % 7 * 150));
                if (const Respuesta r = pararPrograma(argv[3]); r.minutosSumados) {
                    char minutos[64];
                    std::snprintf(minutos, sizeof minutos, "%.17g", *r.minutosSumados);
                    if (!imprimir(std::string("parada ") + minutos)) return 1;
                }
            }
            return 0;
        }
        if (orden == "parar" && argc == 4) {
            std::string salida = "ok";
            int estado = 0;
            marca("/velora-marca/inicio");
            try {
                if (const Respuesta r = pararPrograma(argv[3]); !r.mensaje.empty()) salida = r.mensaje;
            } catch (const std::exception& e) {
                salida = e.what();
                estado = 1;
            }
            marca("/velora-marca/fin");
            imprimir(salida);
            return estado;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: programas_ayudante carrera <ejecutable> <nombre> <n> <senal> | "
                 "parar <ejecutable> <nombre>\n";
    return 2;
}
