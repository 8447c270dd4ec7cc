/*
 * Gives Qt Quick items that declare an accessibleValue property an accessibility interface that
 * reports that value as text. install() registers factory(), which Qt calls when it needs an
 * interface for an object; factory() accepts or declines the item and connects the property's
 * change signal to a ValueAnnouncer. ValueAccessible then answers queries by reading the item and
 * its attached Accessible object at the time of the call, so it holds no copy that could go stale.
 */
#include "Veltrane/Style/ZaveAccessibleValue.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

constexpr const char* valueProperty = "accessibleValue";

// The item's attached `Accessible` object, made by QML when the item names one of its
// properties; none when the item is not accessible.
QObject* attachedOf(const QQuickItem* item) {
    // The attached type is private to Qt Quick, so it is recognised by class name instead of a
    // cast. The item must not be null.
    for (QObject* child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    return nullptr;
}

// The role QML gives the item; a control whose role is its type's own (a button) has it set
// on its attached object only once assistive technology is active, so its type answers.
QAccessible::Role roleOf(const QQuickItem* item) {
    QObject* a = item ? attachedOf(item) : nullptr;
    const int r = a ? a->property("role").toInt() : 0;
    if (r != QAccessible::NoRole)
        return QAccessible::Role(r);
    if (item && item->inherits("QQuickAbstractButton"))
        return QAccessible::Button;
    return QAccessible::Client;
}

// Controls whose value Qt Quick already reads as a number and steps: left to it.
bool hasNumericValue(QAccessible::Role role) {
    return role == QAccessible::Slider || role == QAccessible::Dial || role == QAccessible::SpinBox
        || role == QAccessible::ScrollBar;
}

// An item marked as ignored counts as not accessible, just like one with no attached object.
bool isAccessibleItem(const QQuickItem* item) {
    QObject* attached = attachedOf(item);
    return attached && !attached->property("ignored").toBool();
}

// Collects the nearest accessible descendants. For a plain row holding two buttons, the buttons
// are listed in the row's place. The search stops at each accessible item, whose own descendants
// are found through its own interface.
void accessibleChildren(const QQuickItem* item, QList<QQuickItem*>& out) {
    for (QQuickItem* child : item->childItems()) {
        if (isAccessibleItem(child))
            out.push_back(child);
        else
            accessibleChildren(child, out);
    }
}

class ValueAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ValueAccessible(QQuickItem* item) : QAccessibleObject(item) {}

    // The cast relies on factory() creating this class for QQuickItems only. The object can be
    // gone while the interface is still held, which is why the callers test for null.
    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    QObject* attached() const { return item() ? attachedOf(item()) : nullptr; }

    QWindow* window() const override { return item() ? item()->window() : nullptr; }

    QAccessibleInterface* parent() const override {
        QQuickItem* up = item() ? item()->parentItem() : nullptr;
        QQuickWindow* win = item() ? item()->window() : nullptr;
        QQuickItem* content = win ? win->contentItem() : nullptr;
        // Mirrors accessibleChildren(): ancestors that are not accessible are skipped, so an
        // item's parent is the one that lists it as a child. Reaching the content item means the
        // window itself is the parent.
        while (up && up != content && !isAccessibleItem(up))
            up = up->parentItem();
        if (!up || up == content)
            return win ? QAccessible::queryAccessibleInterface(win) : nullptr;
        return QAccessible::queryAccessibleInterface(up);
    }
    QList<QQuickItem*> kids() const {
        QList<QQuickItem*> out;
        if (item())
            accessibleChildren(item(), out);
        return out;
    }
    int childCount() const override { return int(kids().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QQuickItem*> list = kids();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(kids().indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QList<QQuickItem*> list = kids();
        // Later children are normally painted over earlier ones, so the search runs from the back
        // and the topmost match wins.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (QAccessibleInterface* c = QAccessible::queryAccessibleInterface(*it); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

    QRect rect() const override {
        QQuickItem* it = item();
        if (!it || !it->window() || !it->isVisible())
            return {};
        // Accessibility rectangles are in screen coordinates, hence the global mapping. An item
        // that is hidden or has no window reports an empty rectangle.
        const QPointF topLeft = it->mapToGlobal(QPointF(0, 0));
        return QRect(topLeft.toPoint(), QSize(int(it->width()), int(it->height())));
    }

    QAccessible::Role role() const override { return roleOf(item()); }

    QAccessible::State state() const override {
        QAccessible::State s;
        QQuickItem* it = item();
        QObject* a = attached();
        if (!it)
            return s;
        // Without an attached object every flag reads as false.
        const auto flag = [a](const char* name) { return a && a->property(name).toBool(); };
        s.checkable = flag("checkable");
        s.checked = flag("checked");
        s.selected = flag("selected");
        s.selectable = flag("selectable");
        s.pressed = flag("pressed");
        s.focusable = it->activeFocusOnTab() || flag("focusable");
        s.focused = it->hasActiveFocus();
        s.disabled = !it->isEnabled();
        // A fully transparent item, or one whose window is hidden, also counts as invisible,
        // though its own visible property may be true.
        s.invisible = !it->isVisible() || qFuzzyIsNull(it->opacity()) || !it->window() || !it->window()->isVisible();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        QObject* a = attached();
        switch (t) {
        case QAccessible::Name:
            return a ? a->property("name").toString() : QString();
        case QAccessible::Description:
            return a ? a->property("description").toString() : QString();
        case QAccessible::Value:
            // The value comes from the item itself, while name and description come from the
            // attached object.
            return item() ? item()->property(valueProperty).toString() : QString();
        default:
            return {};
        }
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // QAccessibleObject does not offer the action interface, so without this branch the
        // actions below would never be found. The cast must come before the conversion to void*,
        // because the action base sits at a different address within the object.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleObject::interface_cast(type);
    }

    QStringList actionNames() const override {
        QStringList names;
        const QAccessible::Role r = role();
        // Press is offered by role alone, whether or not the item handles it.
        if (r == QAccessible::Button || r == QAccessible::CheckBox || r == QAccessible::RadioButton
            || r == QAccessible::ButtonMenu || r == QAccessible::Cell || r == QAccessible::ListItem)
            names << pressAction();
        if (state().focusable)
            names << setFocusAction();
        return names;
    }
    void doAction(const QString& name) override {
        QQuickItem* it = item();
        if (!it)
            return;
        if (name == setFocusAction()) {
            it->forceActiveFocus(Qt::OtherFocusReason);
            return;
        }
        // The item's own `Accessible.onPressAction` handler, as for any Qt Quick item.
        if (name == pressAction())
            if (QObject* a = attached())
                QMetaObject::invokeMethod(a, "pressAction");
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Tells assistive technology when a value changes under it (a step painted, a key lit).
class ValueAnnouncer : public QObject {
    Q_OBJECT
public:
    // The item is the parent, so the announcer is deleted together with it.
    explicit ValueAnnouncer(QQuickItem* item) : QObject(item), m_item(item) {}

public slots:
    void announce() {
        // Skips building the event while no assistive technology is listening.
        if (!m_item || !QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent event(m_item.data(), m_item->property(valueProperty));
        QAccessible::updateAccessibility(&event);
    }

private:
    QPointer<QQuickItem> m_item;
};

// Returning null declines the object and lets Qt try its other factories. The class name is
// ignored because the declared property decides, not the type.
QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    const int index = item->metaObject()->indexOfProperty(valueProperty);
    if (index < 0 || !isAccessibleItem(item) || hasNumericValue(roleOf(item)))
        return nullptr;
    // One interface per item (the cache keeps it), so one announcer.
    const QMetaProperty property = item->metaObject()->property(index);
    // The property is found at run time, so the connection is made with meta-methods; announce()
    // takes no arguments and therefore fits any notify signal. Without a notify signal the value
    // can still be read, but its changes are not announced.
    if (property.hasNotifySignal()) {
        auto* announcer = new ValueAnnouncer(item);
        QObject::connect(item, property.notifySignal(), announcer,
                         ValueAnnouncer::staticMetaObject.method(ValueAnnouncer::staticMetaObject.indexOfSlot("announce()")));
    }
    return new ValueAccessible(item);
}

} // namespace

namespace zaveaccessible {

// Repeated calls do nothing. Qt tries the factory added last first, so this one is asked before
// those installed earlier. An item whose interface is already cached keeps it, so this should run
// before items are queried.
void install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

} // namespace zaveaccessible

#include "ZaveAccessibleValue.moc"
