/*
 * Finds how many milliseconds the desktop has gone without input, by asking one of three sources
 * and remembering which one answered. The public query uses the remembered source and searches
 * afresh when that one falls silent; the search puts the real question to each source, in an order
 * set by the kind of session. Simulated services that carry an idle function take the place of all
 * this before any source is asked.
 */
#include "InactividadEscritorio.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include "EntornoVentana.h"

namespace {

std::optional<std::int64_t> inactividadX11() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    // The extension data belongs to xcb and must not be freed; the query's reply further down is
    // the caller's, so it is released with free() once its number is copied out.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present) return std::nullopt;
    const xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!pantalla) return std::nullopt;
    xcb_screensaver_query_info_reply_t* info =
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, pantalla->root), nullptr);
    if (!info) return std::nullopt;
    const std::int64_t ms = info->ms_since_user_input;
    std::free(info);
    return ms;
}

// One method of the session bus that answers a number of milliseconds.
std::optional<std::int64_t> inactividadBus(const char* servicio, const char* ruta, const char* interfaz,
                                           const char* metodo) {
    const QDBusConnection sesion = QDBusConnection::sessionBus();
    if (!sesion.isConnected()) return std::nullopt;
    // This blocks the calling thread until the answer or the time limit; a timeout or a missing
    // service comes back as an error message, not a reply.
    const QDBusMessage respuesta = sesion.call(
        QDBusMessage::createMethodCall(QLatin1String(servicio), QLatin1String(ruta), QLatin1String(interfaz),
                                       QLatin1String(metodo)),
        QDBus::Block, InactividadEscritorio::kEsperaBusMs);
    if (respuesta.type() != QDBusMessage::ReplyMessage || respuesta.arguments().isEmpty()) return std::nullopt;
    bool numero = false;
    // QVariant converts whichever integer width the service answers with; what cannot be converted
    // counts as no answer.
    const qulonglong ms = respuesta.arguments().constFirst().toULongLong(&numero);
    if (!numero) return std::nullopt;
    return static_cast<std::int64_t>(ms);
}

bool bajoWayland() {
    const char* tipo = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either sign is enough, and an empty WAYLAND_DISPLAY counts as unset.
    return (tipo && std::strcmp(tipo, "wayland") == 0) || (wayland && *wayland);
}

}  // namespace

std::optional<std::int64_t> InactividadEscritorio::preguntar(Fuente fuente) const {
    switch (fuente) {
    case Fuente::x11: return inactividadX11();
    // GetIdletime answers milliseconds; so does GetSessionIdleTime where KDE answers it.
    case Fuente::mutter:
        return inactividadBus("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                              "org.gnome.Mutter.IdleMonitor", "GetIdletime");
    case Fuente::salvapantallas:
        return inactividadBus("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                              "org.freedesktop.ScreenSaver", "GetSessionIdleTime");
    case Fuente::ninguna: break;
    }
    return std::nullopt;
}

std::optional<std::int64_t> InactividadEscritorio::milisegundos() {
    if (const auto* s = serviciosVentanaSimulados(); s && s->inactividad) return s->inactividad();
    if (!fuente_) buscar();
    if (*fuente_ == Fuente::ninguna) return std::nullopt;
    if (const auto ms = preguntar(*fuente_)) return ms;
    // The new search may settle on `ninguna`; preguntar() then gives std::nullopt, and the next
    // call returns early without asking.
    buscar();
    return preguntar(*fuente_);
}

InactividadEscritorio::Fuente InactividadEscritorio::buscar() {
    if (const auto* s = serviciosVentanaSimulados(); s && s->inactividad)
        return s->inactividad() ? Fuente::x11 : Fuente::ninguna;
    const bool wayland = bajoWayland();
    const Fuente orden[] = {wayland ? Fuente::mutter : Fuente::x11, wayland ? Fuente::salvapantallas : Fuente::mutter,
                            wayland ? Fuente::x11 : Fuente::salvapantallas};
    // Set first, so that a search in vain is remembered too and is not repeated at each query.
    fuente_ = Fuente::ninguna;
    // What counts is having an answer, not its value: 0 ms, input just now, also settles the
    // source.
    for (const Fuente f : orden)
        if (preguntar(f)) {
            fuente_ = f;
            break;
        }
    return *fuente_;
}
