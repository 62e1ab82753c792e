#pragma once

#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class QAction;
class QDBusArgument;
class QMenu;

// An item of the menu and, for the root, its items: (ia{sv}av), each child an item again.
struct ElementoMenuDBus {
    int id = 0;
    QVariantMap propiedades;
    QList<QDBusVariant> hijos;
};
// An item's properties: (ia{sv}).
struct PropiedadesMenuDBus {
    int id = 0;
    QVariantMap propiedades;
};
// The properties that an item no longer has: (ias).
struct PropiedadesQuitadasDBus {
    int id = 0;
    QStringList nombres;
};
// One of the host's events on an item: (isvu).
struct EventoMenuDBus {
    int id = 0;
    QString evento;
    QDBusVariant datos;
    uint instante = 0;
};
Q_DECLARE_METATYPE(ElementoMenuDBus)
Q_DECLARE_METATYPE(PropiedadesMenuDBus)
Q_DECLARE_METATYPE(PropiedadesQuitadasDBus)
Q_DECLARE_METATYPE(EventoMenuDBus)

// A QMenu offered over D-Bus as com.canonical.dbusmenu, for a StatusNotifier host that draws
// an item's menu itself. The root is item 0 and the menu's actions, in order, items 1, 2, ...;
// each has its label (with "_" before the access letter, as the interface marks it), whether
// it is enabled and visible, its check mark where it has one, or the separator type. The
// actions are the menu's when this is made; their changes are announced as they happen. A
// "clicked" event triggers the action, from the event loop. The slots and signals are the
// interface's, named as it names them; registerTypes must have run before it is registered.
class MenuExportado : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ direccion)
    Q_PROPERTY(QString Status READ estado)
    Q_PROPERTY(QStringList IconThemePath READ rutasDeIconos)

public:
    MenuExportado(QMenu* menu, QObject* padre);

    // Registers the D-Bus types above with Qt; once is enough, more does no harm.
    static void registrarTipos();

    uint version() const { return 3; }
    QString direccion() const;
    QString estado() const { return QStringLiteral("normal"); }
    QStringList rutasDeIconos() const { return {}; }

public slots:
    // The layout under `padre` to `profundidad` levels (-1: all), with the properties named
    // (all for none); returns the layout's revision.
    uint GetLayout(int padre, int profundidad, const QStringList& nombres, ElementoMenuDBus& diseno);
    // The properties named (all for none) of the items `ids` (every item for none).
    QList<PropiedadesMenuDBus> GetGroupProperties(const QList<int>& ids, const QStringList& nombres);
    // One property of one item; an empty text for one that it does not have.
    QDBusVariant GetProperty(int id, const QString& nombre);
    void Event(int id, const QString& evento, const QDBusVariant& datos, uint instante);
    // Returns the ids that are not items of the menu.
    QList<int> EventGroup(const QList<EventoMenuDBus>& eventos);
    // The items never change as the menu opens: nothing to update.
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idsDesconocidos);

signals:
    void ItemsPropertiesUpdated(const QList<PropiedadesMenuDBus>& cambiadas,
                                const QList<PropiedadesQuitadasDBus>& quitadas);
    void LayoutUpdated(uint revision, int padre);

private:
    // The action of item `id`, or nullptr for the root and for an unknown id.
    QAction* accion(int id) const;
    QVariantMap propiedades(int id, const QStringList& nombres) const;
    void anunciarCambios();

    QMenu* menu_;
    uint revision_ = 1;
    QSet<int> cambiadas_;  // items changed since the last announcement
};

QDBusArgument& operator<<(QDBusArgument& argumento, const ElementoMenuDBus& elemento);
const QDBusArgument& operator>>(const QDBusArgument& argumento, ElementoMenuDBus& elemento);
QDBusArgument& operator<<(QDBusArgument& argumento, const PropiedadesMenuDBus& p);
const QDBusArgument& operator>>(const QDBusArgument& argumento, PropiedadesMenuDBus& p);
QDBusArgument& operator<<(QDBusArgument& argumento, const PropiedadesQuitadasDBus& p);
const QDBusArgument& operator>>(const QDBusArgument& argumento, PropiedadesQuitadasDBus& p);
QDBusArgument& operator<<(QDBusArgument& argumento, const EventoMenuDBus& e);
const QDBusArgument& operator>>(const QDBusArgument& argumento, EventoMenuDBus& e);
