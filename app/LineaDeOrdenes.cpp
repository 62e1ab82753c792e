#include "LineaDeOrdenes.h"

#include <QCommandLineParser>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ArchivoIni.h"
#include "Dialogos.h"
#include "IniTexto.h"
#include "OperacionesPrograma.h"
#include "UbicacionIni.h"

namespace {

using Argumentos = std::vector<std::string>;

// Every line of the list, in the settings file's order: a running program's first section
// followed by the time of day of its start.
Respuesta listar(const Argumentos&) {
    Respuesta r;
    std::unordered_map<std::string, std::string> desde;
    for (const ProgramaEnMarcha& p : leerListaYEnMarcha([&r](const std::string& nombre) { r.informe.push_back(nombre); }))
        desde.emplace(nombreSinCaja(p.nombre), p.desde);
    std::unordered_set<std::string> vistos;
    for (std::string& linea : r.informe) {
        const std::string forma = nombreSinCaja(linea);
        // Only the first section of a name is the program's record.
        if (vistos.insert(forma).second)
            if (const auto it = desde.find(forma); it != desde.end()) linea += " (en marcha desde " + it->second + ")";
    }
    return r;
}

// The price box answered with the price on the command line, or with its preset when none
// was given.
PreguntaPrecio precioDado(const Argumentos& a) {
    return [&a](const std::string&, const std::string& predeterminado) { return a.size() > 1 ? a[1] : predeterminado; };
}

struct Orden {
    const char* nombre;
    const char* argumentos;  // as the usage names them
    std::size_t minimo, maximo;
    std::function<Respuesta(const Argumentos&)> ejecutar;
};

const std::vector<Orden>& ordenes() {
    static const std::vector<Orden> lista{
        {"lista", "", 0, 0, listar},
        {"nuevo", "NOMBRE [PRECIO]", 1, 2, [](const Argumentos& a) { return anadirPrograma(a[0], precioDado(a)); }},
        {"precio", "NOMBRE PRECIO", 2, 2, [](const Argumentos& a) { return cambiarPrecio(a[0], precioDado(a)); }},
        {"iniciar", "NOMBRE", 1, 1, [](const Argumentos& a) { return iniciarPrograma(a[0]); }},
        {"parar", "NOMBRE", 1, 1, [](const Argumentos& a) { return pararPrograma(a[0]); }},
        {"informe", "NOMBRE", 1, 1, [](const Argumentos& a) { return informePrograma(a[0]); }},
        {"eliminar", "NOMBRE", 1, 1, [](const Argumentos& a) { return eliminarPrograma(a[0]); }},
    };
    return lista;
}

int errorDeUso(std::ostream& errores, const std::string& texto) {
    errores << "velora: " << texto << "\nPruebe «velora --help» para ver las órdenes.\n";
    return 2;
}

}  // namespace

std::string textoAyuda() {
    // The file in use and why that one; a per-user file that is refused, with the reason.
    std::string ruta;
    try {
        const UbicacionIni ubicacion = ubicacionArchivoIni();
        const bool junto = ubicacion.motivo == UbicacionIni::Motivo::juntoAlPrograma;
        ruta = ubicacion.ruta + (junto ? " (junto al programa)" : " (archivo del usuario)");
        if (const auto rechazo = junto ? std::nullopt : rechazoArchivoDelUsuario(ubicacion.ruta))
            ruta += "\n" + *rechazo + ".";
    } catch (const std::exception& e) {
        ruta = std::string("(desconocido: ") + e.what() + ")";
    }
    return "Uso: velora [ORDEN [ARGUMENTOS...]]\n"
           "\n"
           "Sin argumentos abre la ventana de Velora. Con una orden, la lleva a cabo sin ventana:\n"
           "\n"
           "  lista                  los programas, uno por línea, en el orden del archivo; tras\n"
           "                         los que están en marcha, la hora en que se iniciaron\n"
           "  nuevo NOMBRE [PRECIO]  añade el programa con su precio por hora (20 si no se da)\n"
           "  precio NOMBRE PRECIO   cambia el precio por hora del programa\n"
           "  iniciar NOMBRE         pone en marcha el contador del programa\n"
           "  parar NOMBRE           para el contador y suma el tiempo transcurrido\n"
           "  informe NOMBRE         el informe del programa: precio hora, horas o minutos, importe\n"
           "  eliminar NOMBRE        marca el programa como eliminado\n"
           "\n"
           "Opciones:\n"
           "  -h, --help             muestra esta ayuda\n"
           "  -v, --version          muestra la versión\n"
           "\n"
           "El precio se escribe con el separador decimal de la configuración regional. Un nombre\n"
           "con espacios va entre comillas; uno que empieza por \"-\" va tras \"--\".\n"
           "\n"
           "Estado de salida: 0 hecho; 1 un mensaje o un error, en la salida de errores; 2 una\n"
           "orden u opción desconocida o un número de argumentos equivocado.\n"
           "\n"
           "Archivo de configuración: " +
           ruta + "\n";
}

int ejecutarLineaDeOrdenes(const QStringList& argumentos, std::ostream& salida, std::ostream& errores) {
    QCommandLineParser analizador;
    const QCommandLineOption ayuda({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    analizador.addOption(ayuda);
    analizador.addOption(version);
    if (!analizador.parse(argumentos)) {
        const QStringList desconocidas = analizador.unknownOptionNames();
        if (desconocidas.isEmpty()) return errorDeUso(errores, analizador.errorText().toStdString());
        const QString& opcion = desconocidas.first();
        return errorDeUso(errores, "opción desconocida: " + std::string(opcion.size() == 1 ? "-" : "--") +
                                       opcion.toStdString());
    }
    if (analizador.isSet(ayuda)) {
        salida << textoAyuda();
        return 0;
    }
    if (analizador.isSet(version)) {
        salida << VELORA_VERSION "\n";
        return 0;
    }

    const QStringList posicionales = analizador.positionalArguments();
    if (posicionales.isEmpty()) return errorDeUso(errores, "falta la orden.");
    const std::string verbo = posicionales.first().toStdString();
    const Orden* orden = nullptr;
    for (const Orden& o : ordenes())
        if (verbo == o.nombre) orden = &o;
    if (!orden) return errorDeUso(errores, "orden desconocida: " + verbo);
    const auto n = static_cast<std::size_t>(posicionales.size() - 1);
    if (n < orden->minimo || n > orden->maximo) {
        std::string uso = std::string("velora ") + orden->nombre;
        if (*orden->argumentos) uso += std::string(" ") + orden->argumentos;
        return errorDeUso(errores, "número de argumentos equivocado; uso: " + uso);
    }
    Argumentos a;
    for (qsizetype i = 1; i < posicionales.size(); ++i) a.push_back(posicionales[i].toStdString());
    try {
        const Respuesta respuesta = orden->ejecutar(a);
        for (const std::string& linea : respuesta.informe) salida << linea << '\n';
        salida.flush();
        if (respuesta.mensaje.empty()) return 0;
        errores << respuesta.mensaje << '\n';
    } catch (const std::exception& e) {
        // Worded as the window's error box words it.
        errores << Dialogos::conPuntoFinal(QString::fromStdString(e.what())).toStdString() << '\n';
    }
    return 1;
}
