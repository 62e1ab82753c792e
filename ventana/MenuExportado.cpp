/*
 * Mirrors a QMenu over D-Bus for a host that draws it: the host reads the items by id, sends
 * clicks back and hears of changes through signals. Two tables kept in step tie each QAction to
 * its id, while id 0 stands for the menu itself. The menu's action events start a single-shot
 * timer; when it fires, the changes gathered so far are announced together under a new revision.
 * The stream operators at the end carry the structures over the bus, and registrarTipos() must
 * have run before any of them is sent or received.
 */
#include "MenuExportado.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QMenu>
#include <QTimer>

namespace {

// Qt marks the access letter with "&" and writes "&&" for an "&"; the interface marks it with
// "_" and writes "__" for a "_": "&Guardar_todo && salir" is "_Guardar__todo & salir".
QString etiquetaDBus(const QString& texto) {
    QString etiqueta;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // The inner ++i swallows the character after "&", so the second half of "&&" is not taken
        // for a new mark. An "&" that ends the text has no letter to mark and stays as it is.
        if (c == u'&' && i + 1 < texto.size()) etiqueta += texto[++i] == u'&' ? QStringLiteral("&") : u'_' + texto[i];
        else if (c == u'_') etiqueta += QStringLiteral("__");
        else etiqueta += c;
    }
    return etiqueta;
}

}  // namespace

MenuExportado::MenuExportado(QMenu* menu, QObject* padre) : QObject(padre), menu_(menu), aviso_(new QTimer(this)) {
    // The changes of one moment (hiding the window changes several items) go out together.
    aviso_->setSingleShot(true);
    aviso_->setInterval(0);
    connect(aviso_, &QTimer::timeout, this, &MenuExportado::anunciarCambios);
    // These actions were added before the filter was in place, so no event will bring them their
    // ids.
    for (QAction* a : menu_->actions()) idDe(a);
    // The menu hears of every action added, changed or taken out, as QActionEvents.
    menu_->installEventFilter(this);
}

// An id is given at first sight and kept for the action's whole life: one taken out of the menu
// and put back keeps its number.
int MenuExportado::idDe(QAction* a) {
    if (const auto i = ids_.constFind(a); i != ids_.cend()) return *i;
    const int id = ++ultimoId_;
    ids_.insert(a, id);
    acciones_.insert(id, a);
    // Its id is never given again: a stale click on it finds nothing.
    connect(a, &QObject::destroyed, this, [this, a, id] {
        // `a` serves only as a key here: when destroyed() is emitted its QAction part is already
        // gone, so it must not be dereferenced.
        ids_.remove(a);
        acciones_.remove(id);
    });
    return id;
}

bool MenuExportado::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == menu_) {
        switch (evento->type()) {
        case QEvent::ActionChanged:
            // Only the id is noted. The properties are read when the timer fires, so several
            // changes to one item go out once, in their final state.
            cambiadas_.insert(idDe(static_cast<QActionEvent*>(evento)->action()));
            aviso_->start();
            break;
        case QEvent::ActionAdded:
            idDe(static_cast<QActionEvent*>(evento)->action());
            aviso_->start();
            break;
        case QEvent::ActionRemoved:
            aviso_->start();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(objeto, evento);
}

void MenuExportado::registrarTipos() {
    qDBusRegisterMetaType<ElementoMenuDBus>();
    qDBusRegisterMetaType<PropiedadesMenuDBus>();
    qDBusRegisterMetaType<QList<PropiedadesMenuDBus>>();
    qDBusRegisterMetaType<PropiedadesQuitadasDBus>();
    qDBusRegisterMetaType<QList<PropiedadesQuitadasDBus>>();
    qDBusRegisterMetaType<EventoMenuDBus>();
    qDBusRegisterMetaType<QList<EventoMenuDBus>>();
}

QString MenuExportado::direccion() const {
    return menu_->layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QAction* MenuExportado::accion(int id) const {
    // The table alone is not enough: an action taken out of the menu but still alive keeps its
    // entry, and must be refused here.
    QAction* a = acciones_.value(id);
    return a && menu_->actions().contains(a) ? a : nullptr;
}

QVariantMap MenuExportado::propiedades(int id, const QStringList& nombres) const {
    QVariantMap p;
    if (id == 0) {
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const QAction* a = accion(id)) {
        if (a->isSeparator()) {
            p.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            p.insert(QStringLiteral("label"), etiquetaDBus(a->text()));
            p.insert(QStringLiteral("enabled"), a->isEnabled());
            if (a->isCheckable()) {
                // A checked action in an exclusive group gives "radio" and 1; an unchecked one
                // without a group gives "checkmark" and 0.
                const bool radio = a->actionGroup() && a->actionGroup()->isExclusive();
                p.insert(QStringLiteral("toggle-type"), radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
                p.insert(QStringLiteral("toggle-state"), a->isChecked() ? 1 : 0);
            }
        }
        p.insert(QStringLiteral("visible"), a->isVisible());
    }
    // An empty list of names asks for every property. Names that the item does not have are left
    // out of the answer.
    if (nombres.isEmpty()) return p;
    QVariantMap pedidas;
    for (const QString& nombre : nombres)
        if (p.contains(nombre)) pedidas.insert(nombre, p.value(nombre));
    return pedidas;
}

uint MenuExportado::GetLayout(int padre, int profundidad, const QStringList& nombres, ElementoMenuDBus& diseno) {
    diseno = {padre, propiedades(padre, nombres), {}};
    // One level is described, so a depth of 1 and one of -1 give the same children, and an item
    // asked about as parent shows none.
    if (padre == 0 && profundidad != 0) {
        for (QAction* a : menu_->actions()) {
            const int id = idDe(a);
            diseno.hijos << QDBusVariant(QVariant::fromValue(ElementoMenuDBus{id, propiedades(id, nombres), {}}));
        }
    }
    return revision_;
}

QList<PropiedadesMenuDBus> MenuExportado::GetGroupProperties(const QList<int>& ids, const QStringList& nombres) {
    // An empty list stands for the menu and all its items. Ids that match nothing are dropped from
    // the answer without an error.
    QList<int> todos = ids;
    if (todos.isEmpty()) {
        todos << 0;
        for (QAction* a : menu_->actions()) todos << idDe(a);
    }
    QList<PropiedadesMenuDBus> lista;
    for (const int id : todos)
        if (id == 0 || accion(id)) lista << PropiedadesMenuDBus{id, propiedades(id, nombres)};
    return lista;
}

QDBusVariant MenuExportado::GetProperty(int id, const QString& nombre) {
    // An unknown name gives an empty string, because a variant without a value cannot be sent over
    // D-Bus.
    return QDBusVariant(propiedades(id, {nombre}).value(nombre, QString()));
}

// The host may be drawing an older layout, so the item's state is checked at the moment of the
// click. The action is also the context of the queued call, which Qt drops if the action is
// destroyed first.
void MenuExportado::Event(int id, const QString& evento, const QDBusVariant&, uint) {
    QAction* a = accion(id);
    // From the event loop: the action may hide the item and take this object off the bus,
    // which must not happen inside the call that the bus is delivering.
    if (evento == QStringLiteral("clicked") && a && !a->isSeparator() && a->isEnabled() && a->isVisible())
        QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
}

QList<int> MenuExportado::EventGroup(const QList<EventoMenuDBus>& eventos) {
    QList<int> desconocidos;
    for (const EventoMenuDBus& e : eventos) {
        // A known id is never reported back, even when Event() does nothing with what was sent.
        if (e.id == 0 || accion(e.id)) Event(e.id, e.evento, e.datos, e.instante);
        else desconocidos << e.id;
    }
    return desconocidos;
}

bool MenuExportado::AboutToShow(int id) {
    // The signal must come before the return value is worked out: a slot that changes an item's
    // text starts the timer through eventFilter(), and the running timer then tells the host to
    // read the menu again.
    if (id == 0) emit porAbrirse();
    return aviso_->isActive();
}

QList<int> MenuExportado::AboutToShowGroup(const QList<int>& ids, QList<int>& idsDesconocidos) {
    idsDesconocidos.clear();
    for (const int id : ids)
        if (id != 0 && !accion(id)) idsDesconocidos << id;
    // Only the menu itself can open, so the answer is {0} when it has changes waiting and empty
    // otherwise.
    if (!ids.contains(0)) return {};
    return AboutToShow(0) ? QList<int>{0} : QList<int>{};
}

void MenuExportado::anunciarCambios() {
    QList<PropiedadesMenuDBus> cambiadas;
    for (const int id : std::as_const(cambiadas_))
        if (accion(id)) cambiadas << PropiedadesMenuDBus{id, propiedades(id, {})};
    // Cleared before the signals go out, so that a change made by a slot during them is kept for
    // the next round.
    cambiadas_.clear();
    if (!cambiadas.isEmpty()) emit ItemsPropertiesUpdated(cambiadas, {});
    // The revision rises before it is sent, so a host that answers with GetLayout() gets the
    // number just announced. Parent 0 means that the whole menu is to be read anew.
    emit LayoutUpdated(++revision_, 0);
}

QDBusArgument& operator<<(QDBusArgument& argumento, const ElementoMenuDBus& elemento) {
    argumento.beginStructure();
    argumento << elemento.id << elemento.propiedades;
    // Children travel as variants because each has the same structure as its parent, and a D-Bus
    // signature cannot contain itself.
    argumento.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QDBusVariant& hijo : elemento.hijos) argumento << hijo;
    argumento.endArray();
    argumento.endStructure();
    return argumento;
}

const QDBusArgument& operator>>(const QDBusArgument& argumento, ElementoMenuDBus& elemento) {
    argumento.beginStructure();
    argumento >> elemento.id >> elemento.propiedades;
    argumento.beginArray();
    // Emptied first, so that an element read into twice does not keep its earlier children.
    elemento.hijos.clear();
    while (!argumento.atEnd()) {
        QDBusVariant hijo;
        argumento >> hijo;
        elemento.hijos << hijo;
    }
    argumento.endArray();
    argumento.endStructure();
    return argumento;
}

// The order of the fields is the wire format: both operators of a pair must name the same fields
// in the same order, or the signatures no longer match.
QDBusArgument& operator<<(QDBusArgument& argumento, const PropiedadesMenuDBus& p) {
    argumento.beginStructure();
    argumento << p.id << p.propiedades;
    argumento.endStructure();
    return argumento;
}

const QDBusArgument& operator>>(const QDBusArgument& argumento, PropiedadesMenuDBus& p) {
    argumento.beginStructure();
    argumento >> p.id >> p.propiedades;
    argumento.endStructure();
    return argumento;
}

QDBusArgument& operator<<(QDBusArgument& argumento, const PropiedadesQuitadasDBus& p) {
    argumento.beginStructure();
    argumento << p.id << p.nombres;
    argumento.endStructure();
    return argumento;
}

const QDBusArgument& operator>>(const QDBusArgument& argumento, PropiedadesQuitadasDBus& p) {
    argumento.beginStructure();
    argumento >> p.id >> p.nombres;
    argumento.endStructure();
    return argumento;
}

// The four fields follow the arguments of Event(), to which EventGroup() hands them one by one.
QDBusArgument& operator<<(QDBusArgument& argumento, const EventoMenuDBus& e) {
    argumento.beginStructure();
    argumento << e.id << e.evento << e.datos << e.instante;
    argumento.endStructure();
    return argumento;
}

const QDBusArgument& operator>>(const QDBusArgument& argumento, EventoMenuDBus& e) {
    argumento.beginStructure();
    argumento >> e.id >> e.evento >> e.datos >> e.instante;
    argumento.endStructure();
    return argumento;
}
