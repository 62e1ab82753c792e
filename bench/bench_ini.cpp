// The settings-file routines against the floor (a bare read of the file, which readers take
// without a lock, and a search for the section's header in it; a bare atomic rewrite of the
// same bytes under the same writers' lock, on the lock file beside it, with the same flushes) and
// against QSettings in INI format doing the same single-value access. Files of 10, 1,000 and
// 10,000 programs with the record's eight keys; the value read or written is in the last
// program, the worst place for a scan. BM_LeerNoAscii reads a last program whose name goes
// beyond ASCII, in a UTF-8 file and in a Windows-1252 one. BM_Parar times a stop of the meter,
// one read and one replace with four keys changed. Goals: a read within 1.5 times its floor, a
// write and a stop within 1.2 times theirs.
//
// The files live in $TMPDIR (or /tmp): run it on the disk where settings files live, since
// the write figures are mostly the disk's flush.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArchivoIni.h"
#include "Entorno.h"
#include "ListadoSesiones.h"
#include "NombresSinCaja.h"
#include "OperacionesPrograma.h"
#include "UbicacionIni.h"
#include "UnidadProcedimientos.h"
#include "ViasRapidas.h"

namespace {

namespace fs = std::filesystem;

std::string textoDeProgramas(int programas) {
    std::string texto;
    for (int i = 0; i < programas; ++i) {
        texto += "[Programa " + std::to_string(i) + "]\n";
        texto += "Activo=N\nFecha inicio=12/3/24\nHora inicio=9:15:02 am\nInicio temporizador=123456789\n";
        texto += "Fin temporizador=123999999\nHora fin=5:40:11 pm\nMinutos=" + std::to_string(1000 + i) + "\n";
        texto += "Precio Hora=25.5\n";
    }
    return texto;
}

std::string seccionFinal(int programas) { return "Programa " + std::to_string(programas - 1); }

// The same file with its last program named "Diseño <n>", in UTF-8 or in Windows-1252.
std::string textoConNombreNoAscii(int programas, bool windows1252) {
    std::string texto = textoDeProgramas(programas);
    const std::string ascii = "[" + seccionFinal(programas) + "]";
    texto.replace(texto.rfind(ascii), ascii.size(),
                  (windows1252 ? "[Dise\xF1o " : "[Diseño ") + std::to_string(programas - 1) + "]");
    return texto;
}

// One folder per benchmark and size, holding its own settings file "velora.INI" (QSettings
// rewrites a file in its own layout, so no two contenders share one). Removed at exit.
class Carpetas {
public:
    ~Carpetas() {
        std::error_code ignorado;
        for (const auto& c : carpetas_) fs::remove_all(c, ignorado);
    }
    std::string nueva(int programas) { return nueva(textoDeProgramas(programas)); }
    std::string nueva(const std::string& texto) {
        std::string plantilla = (fs::temp_directory_path() / "velora-bench-XXXXXX").string();
        if (!::mkdtemp(plantilla.data())) std::abort();
        carpetas_.push_back(plantilla);
        std::ofstream(plantilla + "/velora.INI", std::ios::binary) << texto;
        return plantilla;
    }

private:
    std::vector<std::string> carpetas_;
};

Carpetas carpetas;

bool leerHastaElFinal(int fd, std::vector<char>& buffer, std::size_t& leidos) {
    leidos = 0;
    if (buffer.size() < 64 * 1024) buffer.resize(64 * 1024);
    for (;;) {
        if (leidos == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + leidos, buffer.size() - leidos);
        if (n < 0) return false;
        if (n == 0) return true;
        leidos += static_cast<std::size_t>(n);
    }
}

// The floor of a read: open, read to the end into a buffer kept between reads, close, and a
// search for the section's header line in the bytes.
void leerDesnudo(benchmark::State& state, const std::string& ruta, std::vector<char>& buffer,
                 const std::string& cabecera) {
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t leidos = 0;
    if (fd < 0 || !leerHastaElFinal(fd, buffer, leidos)) state.SkipWithError("read failed");
    ::close(fd);
    const void* hallada = ::memmem(buffer.data(), leidos, cabecera.data(), cabecera.size());
    if (!hallada) state.SkipWithError("no header");
    benchmark::DoNotOptimize(hallada);
}

// The floor of a write: open the lock file beside the file and take the same exclusive lock,
// open the file, its bytes to a new file in the same folder, fdatasync, close, rename over the
// file, close the old one and the lock file, fsync of the folder.
void reemplazarDesnudo(benchmark::State& state, const std::string& carpeta, const std::string& texto) {
    const std::string ruta = carpeta + "/velora.INI";
    const int cerrojo = ::open((carpeta + "/.velora.INI.cerrojo").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool bloqueado = cerrojo >= 0 && ::flock(cerrojo, LOCK_EX) == 0;
    const int viejo = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    std::string temporal = carpeta + "/.velora.INI.XXXXXX";
    const int fd = ::mkostemp(temporal.data(), O_CLOEXEC);
    bool bien = bloqueado && viejo >= 0 && fd >= 0 &&
                ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size()) && ::fdatasync(fd) == 0;
    bien = ::close(fd) == 0 && bien && ::rename(temporal.c_str(), ruta.c_str()) == 0;
    ::close(viejo);
    ::close(cerrojo);
    const int dir = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bien = bien && dir >= 0 && ::fsync(dir) == 0;
    ::close(dir);
    if (!bien) state.SkipWithError("write failed");
}

// The time of each contender, summed over the iterations. The contenders of one iteration run
// in an order that goes through every permutation in turn, so that each follows each other
// equally often and none always pays for the work that another left behind (dirty pages that
// the next flush must write, say).
class Cronos {
public:
    // Each contender runs its action `lote` times in a row, so that it runs warm rather than
    // in the caches that the one before it left. `entreMedidas`, when given, runs untimed after
    // each contender's turn.
    explicit Cronos(std::size_t lote, std::function<void()> entreMedidas = {})
        : lote_(lote), entreMedidas_(std::move(entreMedidas)) {}

    // One iteration: the contenders' actions, given in the order of the reported figures.
    void turno(const std::vector<std::function<void()>>& acciones) {
        if (orden_.size() != acciones.size()) {
            orden_.resize(acciones.size());
            for (std::size_t i = 0; i < orden_.size(); ++i) orden_[i] = i;
            total_.assign(acciones.size(), 0.0);
        }
        for (const std::size_t quien : orden_) {
            const auto inicio = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < lote_; ++i) acciones[quien]();
            total_[quien] += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count();
            if (entreMedidas_) entreMedidas_();
        }
        std::next_permutation(orden_.begin(), orden_.end());
        ++iteraciones_;
    }

    // The mean time of one action of a contender, in microseconds.
    double media(std::size_t contendiente) const {
        return total_[contendiente] / static_cast<double>(iteraciones_ * lote_);
    }

private:
    std::size_t lote_;
    std::function<void()> entreMedidas_;
    std::vector<std::size_t> orden_;
    std::vector<double> total_;
    std::size_t iteraciones_ = 0;
};

void informar(benchmark::State& state, const Cronos& cronos) {
    const double ini = cronos.media(0), desnudo = cronos.media(1), qt = cronos.media(2);
    state.counters["ini_us"] = ini;
    state.counters["suelo_us"] = desnudo;
    state.counters["qsettings_us"] = qt;
    state.counters["ini/suelo"] = ini / desnudo;
    state.counters["qsettings/ini"] = qt / ini;
}

// One value read, in turn, 50 times by leerCadenaIni, by the floor (open, read to the end into a
// buffer kept between reads, close) and by a new QSettings object. Taking turns keeps the
// machine's ups and downs out of the ratios.
void BM_Leer(benchmark::State& state) {
    const int programas = static_cast<int>(state.range(0));
    const std::string seccion = seccionFinal(programas);
    const std::string esperado = std::to_string(999 + programas);
    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpetas.nueva(programas) + "/velora";
    const std::string desnuda = carpetas.nueva(programas) + "/velora.INI";
    const QString rutaQt = QString::fromStdString(carpetas.nueva(programas) + "/velora.INI");
    const QString claveQt = QString::fromStdString(seccion + "/Minutos");
    const std::string cabecera = "\n[" + seccion + "]";
    if (leerCadenaIni(seccion, "Minutos", "") != esperado ||
        QSettings(rutaQt, QSettings::IniFormat).value(claveQt).toString().toStdString() != esperado)
        state.SkipWithError("wrong value");

    Cronos cronos(50);
    std::vector<char> buffer;
    const std::vector<std::function<void()>> acciones{
        [&] { benchmark::DoNotOptimize(leerCadenaIni(seccion, "Minutos", "")); },
        [&] { leerDesnudo(state, desnuda, buffer, cabecera); },
        [&] {
            QSettings ajustes(rutaQt, QSettings::IniFormat);
            benchmark::DoNotOptimize(ajustes.value(claveQt));
        },
    };
    for (auto _ : state) cronos.turno(acciones);
    informar(state, cronos);
}

// The same read where no file lies beside the program and the per-user file is used, as in a
// package install: its folder's checks and the look for a file beside the program come on top.
void BM_LeerArchivoDelUsuario(benchmark::State& state) {
    const int programas = static_cast<int>(state.range(0));
    const std::string seccion = seccionFinal(programas);
    const std::string datos = carpetas.nueva(programas);
    fs::create_directory(datos + "/velora");
    fs::rename(datos + "/velora.INI", datos + "/velora/velora.INI");
    fs::permissions(datos + "/velora", fs::perms(0700));
    fs::permissions(datos + "/velora/velora.INI", fs::perms(0600));
    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpetas.nueva(std::string()) + "/sin-archivo/velora";
    entorno.carpetaDatos = datos;
    const std::string desnuda = carpetas.nueva(programas) + "/velora.INI";
    const std::string cabecera = "\n[" + seccion + "]";
    if (leerCadenaIni(seccion, "Minutos", "") != std::to_string(999 + programas)) state.SkipWithError("wrong value");
    Cronos cronos(50);
    std::vector<char> buffer;
    const std::vector<std::function<void()>> acciones{
        [&] { benchmark::DoNotOptimize(leerCadenaIni(seccion, "Minutos", "")); },
        [&] { leerDesnudo(state, desnuda, buffer, cabecera); },
    };
    for (auto _ : state) cronos.turno(acciones);
    state.counters["ini_us"] = cronos.media(0);
    state.counters["suelo_us"] = cronos.media(1);
    state.counters["ini/suelo"] = cronos.media(0) / cronos.media(1);
}

// A value of the last program, named "Diseño <n>", read in turn by leerCadenaIni, by the floor,
// and (an ASCII read of the same file, which needs no look at the encoding) the value of the
// program before it. The second argument is 1 for a Windows-1252 file.
void BM_LeerNoAscii(benchmark::State& state) {
    const int programas = static_cast<int>(state.range(0));
    const bool windows1252 = state.range(1) != 0;
    const std::string texto = textoConNombreNoAscii(programas, windows1252);
    const std::string seccion = "Diseño " + std::to_string(programas - 1);
    const std::string anterior = "Programa " + std::to_string(programas - 2);
    const std::string cabecera = "\n[" + (windows1252 ? "Dise\xF1o " + std::to_string(programas - 1) : seccion) + "]";
    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpetas.nueva(texto) + "/velora";
    const std::string desnuda = carpetas.nueva(texto) + "/velora.INI";
    if (leerCadenaIni(seccion, "Minutos", "") != std::to_string(999 + programas) ||
        leerCadenaIni(anterior, "Minutos", "") != std::to_string(998 + programas))
        state.SkipWithError("wrong value");

    Cronos cronos(50);
    std::vector<char> buffer;
    const std::vector<std::function<void()>> acciones{
        [&] { benchmark::DoNotOptimize(leerCadenaIni(seccion, "Minutos", "")); },
        [&] { leerDesnudo(state, desnuda, buffer, cabecera); },
        [&] { benchmark::DoNotOptimize(leerCadenaIni(anterior, "Minutos", "")); },
    };
    for (auto _ : state) cronos.turno(acciones);
    state.counters["ini_us"] = cronos.media(0);
    state.counters["suelo_us"] = cronos.media(1);
    state.counters["ascii_us"] = cronos.media(2);
    state.counters["ini/suelo"] = cronos.media(0) / cronos.media(1);
    state.counters["ascii/suelo"] = cronos.media(2) / cronos.media(1);
}

// One value written, in turn, by escribirCadenaIni, by the floor (the same bytes to a new file
// in the same folder, fdatasync, close, rename over the file, fsync of the folder) and by a new
// QSettings object with sync(). Each write is a real change ("S" and "N" in turn).
void BM_Escribir(benchmark::State& state) {
    const int programas = static_cast<int>(state.range(0));
    const std::string seccion = seccionFinal(programas);
    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpetas.nueva(programas) + "/velora";
    const std::string carpetaDesnuda = carpetas.nueva(programas);
    const std::string texto = textoDeProgramas(programas);
    const QString rutaQt = QString::fromStdString(carpetas.nueva(programas) + "/velora.INI");
    const QString claveQt = QString::fromStdString(seccion + "/Activo");

    // QSettings leaves its rename and the removal of its lock file to the file system's next
    // commit, which whoever flushes next would pay for: commit everything between measurements.
    const int sistemaDeArchivos = ::open(carpetaDesnuda.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Cronos cronos(1, [&] { ::syncfs(sistemaDeArchivos); });
    bool activo = false;
    const char* valor = "N";
    const std::vector<std::function<void()>> acciones{
        [&] { escribirCadenaIni(seccion, "Activo", valor); },
        [&] { reemplazarDesnudo(state, carpetaDesnuda, texto); },
        [&] {
            QSettings ajustes(rutaQt, QSettings::IniFormat);
            ajustes.setValue(claveQt, valor);
            ajustes.sync();
            if (ajustes.status() != QSettings::NoError) state.SkipWithError("sync failed");
        },
    };
    for (auto _ : state) {
        activo = !activo;
        valor = activo ? "S" : "N";
        cronos.turno(acciones);
    }
    ::close(sistemaDeArchivos);
    if (leerCadenaIni(seccion, "Activo", "") != (activo ? "S" : "N")) state.SkipWithError("wrong value");
    informar(state, cronos);
}

// A stop of the meter on the last program (one read of its record and one replace of the file
// with its four changes) against the floor of a write; the program is started again, untimed,
// after each turn.
// Stops of the program `seccion` of the file `texto` against a bare durable replace of its bytes;
// the program is started again, untimed, after each turn.
void pararContraSuelo(benchmark::State& state, const std::string& texto, const std::string& seccion) {
    EntornoSimulado entorno;
    const std::string carpeta = carpetas.nueva(texto);
    entorno.rutaEjecutable = carpeta + "/velora";
    const std::string carpetaDesnuda = carpetas.nueva(texto);
    const int sistemaDeArchivos = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Cronos cronos(1, [&] {
        iniciarPrograma(seccion);
        ::syncfs(sistemaDeArchivos);
    });
    iniciarPrograma(seccion);
    const std::vector<std::function<void()>> acciones{
        [&] {
            if (!pararPrograma(seccion).minutosSumados) state.SkipWithError("not stopped");
        },
        [&] { reemplazarDesnudo(state, carpetaDesnuda, texto); },
    };
    for (auto _ : state) cronos.turno(acciones);
    ::close(sistemaDeArchivos);
    state.counters["bytes"] = static_cast<double>(texto.size());
    state.counters["parar_us"] = cronos.media(0);
    state.counters["suelo_us"] = cronos.media(1);
    state.counters["parar/suelo"] = cronos.media(0) / cronos.media(1);
}

void BM_Parar(benchmark::State& state) {
    const int programas = static_cast<int>(state.range(0));
    pararContraSuelo(state, textoDeProgramas(programas), seccionFinal(programas));
}

// A file of `programas` programs with `sesiones` sessions each, as stops leave them: of 45
// minutes each, or, `conSegundos`, of 45 minutes and some seconds, whose minutes a stop writes
// as a fraction ("45.28333333333333").
std::string textoConSesiones(int programas, int sesiones, bool conSegundos = false) {
    std::string texto;
    std::int64_t inicio = 1'767'225'600'000;  // 2026-01-01T00:00Z
    for (int i = 0; i < programas; ++i) {
        texto += "[Programa " + std::to_string(i) + "]\n";
        texto += "Activo=N\nFecha inicio=12/3/24\nHora inicio=9:15:02 am\nInicio temporizador=123456789\n";
        texto += "Fin temporizador=123999999\nHora fin=5:40:11 pm\nMinutos=" + std::to_string(45 * sesiones) + "\n";
        texto += "Precio Hora=25.5\n";
        for (int j = 0; j < sesiones; ++j, inicio += 3'600'000) {
            const int segundos = conSegundos ? (j * 7919) % 60 : 0;
            const std::int64_t fin = inicio + 2'700'000 + segundos * 1000;
            Sesion s;
            s.programa = std::make_shared<const std::string>();
            s.inicio = inicio;
            s.desfaseInicio = 3600;
            s.fin = fin;
            s.desfaseFin = 3600;
            s.minutos = static_cast<double>(fin - inicio) / 60000;
            s.precioHora = 25.5;
            s.clave = inicio;
            texto += claveSesion(inicio) + "=" + sesionATexto(s) + "\n";
        }
    }
    return texto;
}

// A stop on a file of 100 programs with 500 sessions each (50,000 sessions): one read, one
// replace with five keys changed (the session among them), against the floor of a bare durable
// replace of the same bytes. Goal: at most 1.2.
void BM_PararConSesiones(benchmark::State& state) { pararContraSuelo(state, textoConSesiones(100, 500), "Programa 99"); }

// Every one of those 50,000 sessions listed as CSV in the process, by the routine that `velora
// sesiones --formato csv` calls, against the floor of a bare read of the file under a shared lock
// and its split into lines. No goal of its own: what a user waits for is the process, which
// bench_timew.sh times. With the argument 1, the sessions' minutes are fractions, as stops write
// them, which each row reads and writes as numbers.
void BM_SesionesCsv(benchmark::State& state) {
    EntornoSimulado entorno;
    const std::string carpeta = carpetas.nueva(textoConSesiones(100, 500, state.range(0) != 0));
    entorno.rutaEjecutable = carpeta + "/velora";
    const std::string ruta = carpeta + "/velora.INI";
    const auto listar = [&] {
        std::string csv;
        if (!sesionesDelPeriodoEnFormato(std::nullopt, Periodo{}, FormatoSalida::csv, csv).mensaje.empty())
            state.SkipWithError("not listed");
        return csv;
    };
    const std::string csv = listar();
    const auto filas = std::count(csv.begin(), csv.end(), '\n') - 1;
    std::size_t lineas = 0;
    Cronos cronos(1);
    const std::vector<std::function<void()>> acciones{
        [&] { benchmark::DoNotOptimize(listar().data()); },
        [&] {
            const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
            std::string texto;
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0) state.SkipWithError("read failed");
            texto.resize(static_cast<std::size_t>(st.st_size));
            if (::read(fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size())) state.SkipWithError("read failed");
            ::close(fd);
            std::vector<std::string_view> partes;
            for (std::size_t desde = 0; desde < texto.size();) {
                const std::size_t fin = std::min(texto.find('\n', desde), texto.size());
                partes.emplace_back(texto.data() + desde, fin - desde);
                desde = fin + 1;
            }
            lineas = partes.size();
            benchmark::DoNotOptimize(partes.data());
        },
    };
    // One untimed turn first: each contender's first run pays the page faults of its fresh
    // buffers (a few megabytes), which the allocator keeps for the turns after it. Without it
    // those faults, a large part of the floor's ten turns, would flatter the ratio.
    for (const auto& accion : acciones) accion();
    for (auto _ : state) cronos.turno(acciones);
    if (filas != 50'000) state.SkipWithError("not every session listed");
    state.counters["sesiones"] = static_cast<double>(filas);
    state.counters["lineas"] = static_cast<double>(lineas);
    state.counters["csv_us"] = cronos.media(0);
    state.counters["suelo_us"] = cronos.media(1);
    state.counters["csv/suelo"] = cronos.media(0) / cronos.media(1);
}

// The same file with lone CRs for line ends (as an old Mac editor leaves it), read in turn with
// the LF one and the floor of the LF one: a line's end is found without searching the rest of
// the file for an LF. Goal: cr/lf at most 1.5.
void BM_LeerFinDeLinea(benchmark::State& state) {
    const int programas = static_cast<int>(state.range(0));
    const std::string seccion = seccionFinal(programas);
    const std::string lf = textoDeProgramas(programas);
    std::string cr = lf;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    const std::string ejecutableLf = carpetas.nueva(lf) + "/velora";
    const std::string ejecutableCr = carpetas.nueva(cr) + "/velora";
    const std::string desnuda = carpetas.nueva(lf) + "/velora.INI";
    const std::string cabecera = "\n[" + seccion + "]";
    EntornoSimulado entorno;
    const std::string esperado = std::to_string(999 + programas);
    for (const std::string* ejecutable : {&ejecutableLf, &ejecutableCr}) {
        entorno.rutaEjecutable = *ejecutable;
        if (leerCadenaIni(seccion, "Minutos", "") != esperado) state.SkipWithError("wrong value");
    }

    Cronos cronos(20);
    std::vector<char> buffer;
    const std::vector<std::function<void()>> acciones{
        [&] {
            entorno.rutaEjecutable = ejecutableLf;
            benchmark::DoNotOptimize(leerCadenaIni(seccion, "Minutos", ""));
        },
        [&] {
            entorno.rutaEjecutable = ejecutableCr;
            benchmark::DoNotOptimize(leerCadenaIni(seccion, "Minutos", ""));
        },
        [&] { leerDesnudo(state, desnuda, buffer, cabecera); },
    };
    for (auto _ : state) cronos.turno(acciones);
    state.counters["lf_us"] = cronos.media(0);
    state.counters["cr_us"] = cronos.media(1);
    state.counters["suelo_us"] = cronos.media(2);
    state.counters["lf/suelo"] = cronos.media(0) / cronos.media(2);
    state.counters["cr/suelo"] = cronos.media(1) / cronos.media(2);
    state.counters["cr/lf"] = cronos.media(1) / cronos.media(0);
}

// Each fast path of the store (ViasRapidas.h) turned on and off in turn, on a read of the last
// program, against the floor: con/sin below 1 is what the fast path saves. The first argument
// picks the path: 0 the headers turned down by their bytes, 1 the read buffer kept between
// accesses.
void BM_ViaRapida(benchmark::State& state) {
    const int via = static_cast<int>(state.range(0));
    const int programas = static_cast<int>(state.range(1));
    const std::pair<bool ViasRapidas::*, const char*> caminos[] = {
        {&ViasRapidas::descartarCabeceras, "descartarCabeceras"},
        {&ViasRapidas::bufferPorHilo, "bufferPorHilo"},
    };
    bool ViasRapidas::*const interruptor = caminos[via].first;
    state.SetLabel(caminos[via].second);
    const std::string seccion = seccionFinal(programas);
    EntornoSimulado entorno;
    entorno.rutaEjecutable = carpetas.nueva(programas) + "/velora";
    const std::string desnuda = carpetas.nueva(programas) + "/velora.INI";
    const std::string cabecera = "\n[" + seccion + "]";
    const std::string esperado = std::to_string(999 + programas);
    ViasRapidas& vias = viasRapidas();
    const auto leer = [&](bool encendida) {
        vias.*interruptor = encendida;
        benchmark::DoNotOptimize(leerCadenaIni(seccion, "Minutos", ""));
        vias.*interruptor = true;
    };
    for (const bool encendida : {true, false}) {
        vias.*interruptor = encendida;
        if (leerCadenaIni(seccion, "Minutos", "") != esperado) state.SkipWithError("wrong value");
    }
    vias.*interruptor = true;

    Cronos cronos(20);
    std::vector<char> buffer;
    const std::vector<std::function<void()>> acciones{
        [&] { leer(true); },
        [&] { leer(false); },
        [&] { leerDesnudo(state, desnuda, buffer, cabecera); },
    };
    for (auto _ : state) cronos.turno(acciones);
    state.counters["con_us"] = cronos.media(0);
    state.counters["sin_us"] = cronos.media(1);
    state.counters["suelo_us"] = cronos.media(2);
    state.counters["con/sin"] = cronos.media(0) / cronos.media(1);
    state.counters["con/suelo"] = cronos.media(0) / cronos.media(2);
    state.counters["sin/suelo"] = cronos.media(1) / cronos.media(2);
}

// A set of a million section names looked for again in the order they were added, as the
// program list's second pass over a file does, with the look-up from the place after the last
// one found on and off in turn (ViasRapidas::nombresEnOrden; off, every name through the
// table): con/sin below 1 is what it saves. Both find every name, or the benchmark fails.
void BM_NombresEnOrden(benchmark::State& state) {
    constexpr std::uint32_t kNombres = 1'000'000;
    NombresSinCaja nombres;
    std::vector<std::string> buscados;
    for (std::uint32_t i = 0; i < kNombres; ++i) {
        nombres.anadir("Programa " + std::to_string(i));
        buscados.push_back("programa " + std::to_string(i));
    }
    ViasRapidas& vias = viasRapidas();
    const auto buscar = [&](bool enOrden) {
        vias.nombresEnOrden = enOrden;
        std::uint32_t hallados = 0;
        for (std::uint32_t i = 0; i < kNombres; ++i) hallados += nombres.buscarEnOrden(buscados[i]) == i;
        vias.nombresEnOrden = true;
        if (hallados != kNombres) state.SkipWithError("a name not found at its number");
    };
    Cronos cronos(1);
    const std::vector<std::function<void()>> acciones{[&] { buscar(true); }, [&] { buscar(false); }};
    for (auto _ : state) cronos.turno(acciones);
    state.counters["con_us"] = cronos.media(0);
    state.counters["sin_us"] = cronos.media(1);
    state.counters["con/sin"] = cronos.media(0) / cronos.media(1);
}

// What every access adds on top of the figures above, which go through the test seam: the
// executable's path from /proc/self/exe and the settings file's path from it.
void BM_RutaArchivoIni(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rutaArchivoIni());
}

}  // namespace

BENCHMARK(BM_Leer)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeerArchivoDelUsuario)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeerNoAscii)->ArgsProduct({{10, 1000, 10000}, {0, 1}})->Unit(benchmark::kMicrosecond);
// Fixed counts keep QSettings' slow writes of large files to a few seconds.
BENCHMARK(BM_Escribir)->Arg(10)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Escribir)->Arg(1000)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Escribir)->Arg(10000)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parar)->Arg(1000)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeerFinDeLinea)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViaRapida)->ArgsProduct({{0, 1}, {10, 1000, 10000}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PararConSesiones)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SesionesCsv)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NombresEnOrden)->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RutaArchivoIni)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
