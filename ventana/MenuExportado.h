#pragma once

#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class QAction;
class QDBusArgument;
class QMenu;
class QTimer;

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
// it is enabled and visible, its check mark where it has one, or the separator type. The menu
// is followed as it changes: an action added later gets the next id, kept while the action
// lives, so that a host that clicks an item of a layout read before the change never reaches
// another action (an id whose action has left the menu is unknown). Changes are announced
// together from the event loop: ItemsPropertiesUpdated for the items changed, LayoutUpdated
// (with a new revision) for any change, after which hosts read the layout again. A "clicked"
// event triggers the action, from the event loop. The slots and signals are the interface's,
// named as it names them; registerTypes must have run before it is registered.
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
    // The host is about to show the menu (the root, id 0): porAbrirse is emitted first, so
    // that the menu's owner may bring the items up to date. Returns whether the menu has
    // changes that the host has not been told of yet, which it then reads.
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idsDesconocidos);

signals:
    void ItemsPropertiesUpdated(const QList<PropiedadesMenuDBus>& cambiadas,
                                const QList<PropiedadesQuitadasDBus>& quitadas);
    void LayoutUpdated(uint revision, int padre);
    // A host is about to show the menu; emitted inside its call.
    void porAbrirse();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The action of item `id` while it is in the menu, or nullptr for the root and for an
    // unknown id.
    QAction* accion(int id) const;
    // The action's id, given now where it has none.
    int idDe(QAction* accion);
    QVariantMap propiedades(int id, const QStringList& nombres) const;
    void anunciarCambios();

    QMenu* menu_;
    QTimer* aviso_;
    uint revision_ = 1;
    int ultimoId_ = 0;
    QHash<QAction*, int> ids_;
    QHash<int, QAction*> acciones_;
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
