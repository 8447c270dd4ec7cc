#pragma once

// Shows the connection code's picture scaled to fit, module edges kept sharp.

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace companion {

class CodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CodeImage)
    // The companion whose connection code it shows.
    Q_PROPERTY(QObject* companion READ companion WRITE setCompanion NOTIFY companionChanged)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY imageChanged)

public:
    explicit CodeImage(QQuickItem* parent = nullptr);
    QObject* companion() const { return m_companion; }
    void setCompanion(QObject* companion);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool empty() const { return m_image.isNull(); }
    void paint(QPainter* painter) override;

signals:
    void companionChanged();
    void imageChanged();

private:
    QPointer<QObject> m_companion;
    QImage m_image;
};

} // namespace companion
