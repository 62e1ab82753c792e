/*
 * Writes window properties straight to the X server over Qt's own xcb connection, and returns
 * early on other platforms or without a native window. Property names become atoms, the Motif
 * hints and both icon names are replaced, and the requests are flushed. No state is kept between
 * calls.
 */
#include "VentanaX11.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// The layout of _MOTIF_WM_HINTS and the bits this window uses (from the Motif window manager).
struct PistasMotif {
    // Sent as raw memory: the five 32-bit fields must match the format 32 and count 5 passed to
    // xcb_change_property.
    std::uint32_t banderas, funciones, decoraciones;
    std::int32_t modoEntrada;
    std::uint32_t estado;
};
constexpr std::uint32_t kPistaFunciones = 1u << 0;
constexpr std::uint32_t kPistaDecoraciones = 1u << 1;
constexpr std::uint32_t kFuncionMover = 1u << 2;
constexpr std::uint32_t kFuncionMinimizar = 1u << 3;
constexpr std::uint32_t kFuncionCerrar = 1u << 5;
constexpr std::uint32_t kDecoracionBorde = 1u << 1;
constexpr std::uint32_t kDecoracionTitulo = 1u << 3;
constexpr std::uint32_t kDecoracionMenu = 1u << 4;
constexpr std::uint32_t kDecoracionMinimizar = 1u << 5;

// Blocks for one server round trip. The 0 makes the server create an unknown name, so NONE means
// the request failed.
xcb_atom_t atomo(xcb_connection_t* c, const char* nombre) {
    const xcb_intern_atom_cookie_t pedido =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(nombre)), nombre);
    xcb_intern_atom_reply_t* respuesta = xcb_intern_atom_reply(c, pedido, nullptr);
    if (!respuesta) return XCB_ATOM_NONE;
    const xcb_atom_t a = respuesta->atom;
    std::free(respuesta);
    return a;
}

void escribirTexto(xcb_connection_t* c, xcb_window_t w, xcb_atom_t propiedad, xcb_atom_t tipo, const QByteArray& texto) {
    if (propiedad == XCB_ATOM_NONE || tipo == XCB_ATOM_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, propiedad, tipo, 8, static_cast<std::uint32_t>(texto.size()),
                        texto.constData());
}

}  // namespace

void avisarAlGestorDeVentanas(QWidget* ventana, const QString& nombreIcono) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QWindow* nativa = ventana->windowHandle();
    if (!x11 || !x11->connection() || !nativa || !nativa->handle()) return;
    xcb_connection_t* c = x11->connection();
    // The QWindow's id, which follows a native window that Qt makes anew; the widget's own may not.
    const auto w = static_cast<xcb_window_t>(nativa->winId());

    if (const xcb_atom_t pistas = atomo(c, "_MOTIF_WM_HINTS"); pistas != XCB_ATOM_NONE) {
        // Functions add up to 4 + 8 + 32 = 44, decorations to 2 + 8 + 16 + 32 = 58. Bit 0 stays
        // clear in both, since it would turn the listed bits into exclusions.
        const PistasMotif motif{kPistaFunciones | kPistaDecoraciones, kFuncionMover | kFuncionMinimizar | kFuncionCerrar,
                                kDecoracionBorde | kDecoracionTitulo | kDecoracionMenu | kDecoracionMinimizar, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pistas, pistas, 32, 5, &motif);
    }
    escribirTexto(c, w, atomo(c, "_NET_WM_ICON_NAME"), atomo(c, "UTF8_STRING"), nombreIcono.toUtf8());
    // STRING is Latin-1, so other characters are lost here; the UTF-8 property above keeps them.
    escribirTexto(c, w, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, nombreIcono.toLatin1());
    // xcb buffers requests; without this they could wait for some later flush.
    xcb_flush(c);
}
