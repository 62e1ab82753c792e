// A small program that the settings-file tests start as a separate process:
//   ini_ayudante ruta
//       stores "valor" under [Prueba] Clave in the settings file beside this program, then
//       prints the settings file's path and the value read back, one per line.
//   ini_ayudante escribir <ejecutable> <seccion> <prefijo> <n>
//       as if this program were <ejecutable>, stores i under <prefijo>i for i = 0 .. n-1.
//   ini_ayudante bucle <ejecutable> <seccion> <clave>
//       as if this program were <ejecutable>, stores 1, 2, 3, ... under <clave> until killed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ArchivoIni.h"
#include "Entorno.h"
#include "UbicacionIni.h"
#include "UnidadProcedimientos.h"

int main(int argc, char** argv) {
    const std::string orden = argc > 1 ? argv[1] : "";
    EntornoSimulado entorno;
    try {
        if (orden == "ruta" && argc == 2) {
            escribirCadenaIni("Prueba", "Clave", "valor");
            std::cout << rutaArchivoIni() << '\n' << leerCadenaIni("Prueba", "Clave", "") << '\n';
            return 0;
        }
        if (orden == "escribir" && argc == 6) {
            entorno.rutaEjecutable = argv[2];
            const int n = std::atoi(argv[5]);
            for (int i = 0; i < n; ++i) escribirCadenaIni(argv[3], argv[4] + std::to_string(i), std::to_string(i));
            return 0;
        }
        if (orden == "bucle" && argc == 5) {
            entorno.rutaEjecutable = argv[2];
            for (long i = 1;; ++i) escribirCadenaIni(argv[3], argv[4], std::to_string(i));
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: ini_ayudante ruta | escribir <ejecutable> <seccion> <prefijo> <n> | "
                 "bucle <ejecutable> <seccion> <clave>\n";
    return 2;
}
