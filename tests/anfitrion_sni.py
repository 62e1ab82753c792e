"""A StatusNotifier host that draws only what an item exports over D-Bus, for ventana_xvfb.sh.

    anfitrion_sni.py vigilar FILE   the org.kde.StatusNotifierWatcher of the session, with a
                                    host registered; writes each item's service to FILE, and
                                    FILE.listo once it has the watcher's name
    anfitrion_sni.py menu SERVICE   the item's exported menu: its visible items' labels, one a line
    anfitrion_sni.py pista SERVICE  the item's ToolTip: title, then text, one a line
    anfitrion_sni.py pulsar SERVICE LABEL   clicks the visible menu item of that label
    anfitrion_sni.py cambio SERVICE ORDER...  runs ORDER while it listens to the item's menu;
                                    once the menu announces a new layout (LayoutUpdated, within
                                    ten seconds), reads it again as a host does (AboutToShow,
                                    then the layout) and prints its visible items' labels
    anfitrion_sni.py activar SERVICE        activates the item, as a host does on a click
"""
import subprocess
import sys

from gi.repository import Gio, GLib

VIGILANTE = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg name="servicio" type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg name="servicio" type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
<signal name="StatusNotifierHostRegistered"/>
</interface></node>"""


def vigilar(archivo):
    elementos = []
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    interfaz = Gio.DBusNodeInfo.new_for_xml(VIGILANTE).interfaces[0]

    def metodo(conexion, remitente, ruta, nombre_interfaz, metodo, parametros, invocacion):
        if metodo == 'RegisterStatusNotifierItem':
            servicio = parametros.unpack()[0]
            # An item may give its object path instead of its service: then the sender is it.
            if servicio.startswith('/'):
                servicio = remitente
            elementos.append(servicio)
            with open(archivo, 'a') as f:
                f.write(servicio + '\n')
            conexion.emit_signal(None, '/StatusNotifierWatcher', 'org.kde.StatusNotifierWatcher',
                                 'StatusNotifierItemRegistered', GLib.Variant('(s)', (servicio,)))
        invocacion.return_value(None)

    def propiedad(conexion, remitente, ruta, nombre_interfaz, nombre):
        if nombre == 'RegisteredStatusNotifierItems':
            return GLib.Variant('as', elementos)
        if nombre == 'IsStatusNotifierHostRegistered':
            return GLib.Variant('b', True)
        return GLib.Variant('i', 0)

    bus.register_object('/StatusNotifierWatcher', interfaz, metodo, propiedad, None)
    def adquirido(conexion, nombre):
        open(archivo + '.listo', 'w').close()

    Gio.bus_own_name_on_connection(bus, 'org.kde.StatusNotifierWatcher', Gio.BusNameOwnerFlags.NONE, adquirido, None)
    GLib.MainLoop().run()


def propiedad_de(bus, servicio, ruta, interfaz, nombre):
    respuesta = bus.call_sync(servicio, ruta, 'org.freedesktop.DBus.Properties', 'Get',
                              GLib.Variant('(ss)', (interfaz, nombre)), None, Gio.DBusCallFlags.NONE, 5000, None)
    return respuesta.unpack()[0]


def items_visibles(bus, servicio):
    ruta_menu = propiedad_de(bus, servicio, '/StatusNotifierItem', 'org.kde.StatusNotifierItem', 'Menu')
    respuesta = bus.call_sync(servicio, ruta_menu, 'com.canonical.dbusmenu', 'GetLayout',
                              GLib.Variant('(iias)', (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    _, (_, _, hijos) = respuesta.unpack()
    visibles = []
    for identificador, propiedades, _ in hijos:
        if propiedades.get('visible', True) and propiedades.get('type', 'standard') != 'separator':
            visibles.append((identificador, propiedades.get('label', '').replace('_', '')))
    return ruta_menu, visibles


def main():
    orden = sys.argv[1]
    if orden == 'vigilar':
        vigilar(sys.argv[2])
        return
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    servicio = sys.argv[2]
    if orden == 'menu':
        for _, etiqueta in items_visibles(bus, servicio)[1]:
            print(etiqueta)
    elif orden == 'pista':
        _, _, titulo, texto = propiedad_de(bus, servicio, '/StatusNotifierItem', 'org.kde.StatusNotifierItem', 'ToolTip')
        print(titulo)
        print(texto)
    elif orden == 'pulsar':
        ruta_menu, visibles = items_visibles(bus, servicio)
        for identificador, etiqueta in visibles:
            if etiqueta == sys.argv[3]:
                bus.call_sync(servicio, ruta_menu, 'com.canonical.dbusmenu', 'Event',
                              GLib.Variant('(isvu)', (identificador, 'clicked', GLib.Variant('s', ''), 0)),
                              None, Gio.DBusCallFlags.NONE, 5000, None)
                return
        sys.exit('no visible item ' + sys.argv[3])
    elif orden == 'cambio':
        ruta_menu = propiedad_de(bus, servicio, '/StatusNotifierItem', 'org.kde.StatusNotifierItem', 'Menu')
        bucle = GLib.MainLoop()
        revisiones = []

        def disenado(conexion, remitente, ruta, interfaz, senal, parametros):
            revisiones.append(parametros.unpack()[0])
            bucle.quit()

        bus.signal_subscribe(None, 'com.canonical.dbusmenu', 'LayoutUpdated', ruta_menu, None,
                             Gio.DBusSignalFlags.NONE, disenado)
        subprocess.run(sys.argv[3:], check=True)
        GLib.timeout_add_seconds(10, bucle.quit)
        bucle.run()
        if not revisiones:
            sys.exit('the menu announced no new layout')
        bus.call_sync(servicio, ruta_menu, 'com.canonical.dbusmenu', 'AboutToShow', GLib.Variant('(i)', (0,)),
                      None, Gio.DBusCallFlags.NONE, 5000, None)
        for _, etiqueta in items_visibles(bus, servicio)[1]:
            print(etiqueta)
    elif orden == 'activar':
        bus.call_sync(servicio, '/StatusNotifierItem', 'org.kde.StatusNotifierItem', 'Activate',
                      GLib.Variant('(ii)', (0, 0)), None, Gio.DBusCallFlags.NONE, 5000, None)


main()
