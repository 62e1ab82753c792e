// A verb of velora, `velora lista` on a settings file of ten programs, against the bare Qt Core
// program orden_desnuda. Each run is a whole process with its output thrown away; the two
// alternate, which goes first turning from one round to the next, so that a change in the
// machine's load falls on both alike. Wall time from the fork to the wait; peak memory is the
// process's maximum resident set, from wait4. Prints the medians and their ratios.
// Usage: bench_orden [rounds] (31 by default); run through bench_orden.sh.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Medida {
    double ms;
    double rssKb;
};

Medida medir(const std::vector<std::string>& orden) {
    std::vector<char*> argv;
    for (const std::string& a : orden) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t hijo = fork();
    if (hijo == 0) {
        const int nulo = open("/dev/null", O_WRONLY);
        dup2(nulo, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    wait4(hijo, &estado, 0, &uso);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) throw std::runtime_error(orden[0] + " failed");
    return {ms, static_cast<double>(uso.ru_maxrss)};
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int vueltas = argc > 1 ? std::atoi(argv[1]) : 31;
    // A copy of velora in a folder of its own, so that its settings file of ten programs lies
    // beside it.
    const fs::path carpeta = fs::temp_directory_path() / ("bench_orden." + std::to_string(getpid()));
    fs::create_directories(carpeta);
    fs::copy_file(VELORA_EXE, carpeta / "velora");
    {
        std::ofstream ini(carpeta / "velora.INI", std::ios::binary);
        for (int i = 0; i < 10; ++i)
            ini << "[Programa " << i << "]\nActivo=N\nFecha inicio=3/15/23\nMinutos=" << i * 61 << ".25\nPrecio Hora="
                << 20 + i << "\n";
    }
    const std::vector<std::vector<std::string>> programas = {{(carpeta / "velora").string(), "lista"}, {DESNUDA_EXE}};
    std::vector<double> tiempo[2], memoria[2];
    for (const auto& p : programas) medir(p);  // warms the file cache
    for (int vuelta = 0; vuelta < vueltas; ++vuelta)
        for (int i = 0; i < 2; ++i) {
            const int cual = (i + vuelta) % 2;
            const Medida m = medir(programas[cual]);
            tiempo[cual].push_back(m.ms);
            memoria[cual].push_back(m.rssKb);
        }
    fs::remove_all(carpeta);

    const char* nombres[] = {"velora lista", "desnuda"};
    for (int i = 0; i < 2; ++i)
        std::printf("%-13s mediana de %d: %6.2f ms reales, pico de memoria %6.0f kB\n", nombres[i], vueltas,
                    mediana(tiempo[i]), mediana(memoria[i]));
    std::printf("velora lista / programa Qt Core desnudo: tiempo real %.2f (meta <= 1.3), memoria %.2f (meta <= 1.2)\n",
                mediana(tiempo[0]) / mediana(tiempo[1]), mediana(memoria[0]) / mediana(memoria[1]));
    return 0;
}
