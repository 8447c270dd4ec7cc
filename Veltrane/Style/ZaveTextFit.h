#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// When a Text that shrinks to fit (fontSizeMode) may start fitting: from the first frame it
// is shown in, once that frame's layouts have settled. Until then a Text keeps its own size:
// the widths layouts pass through while they settle would each have it try font sizes, and
// each size tried costs a font engine that is never shown.
//
//   fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
class ZaveTextFitAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit ZaveTextFitAttached(QObject* parent);
    bool ready() const { return m_ready; }

signals:
    void readyChanged();

private:
    void watch();
    void settled();

    QPointer<QQuickItem> m_item;
    QMetaObject::Connection m_frame;
    bool m_ready = false;
};

class ZaveTextFit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ZaveTextFit is an attached property")
    QML_ATTACHED(ZaveTextFitAttached)

public:
    static ZaveTextFitAttached* qmlAttachedProperties(QObject* object) { return new ZaveTextFitAttached(object); }
};
