#pragma once

// The strum or gate drawing of the editors: it builds the render payload from its inputs and
// the engine's playing position, applies it only when the text changed, paints the applied
// drawing, and can hand out a still image of it (the notation share).

#include "Veltrane/Guitar/screens/ZaveStrumNotation.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZavePlayheadState;

class ZaveStrumVisual : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // {A, B, current, subdivision, articulationA, articulationB}, as the editors' models give it.
    Q_PROPERTY(QVariantMap pattern READ pattern WRITE setPattern NOTIFY inputsChanged)
    Q_PROPERTY(QObject* playhead READ playheadObject WRITE setPlayhead NOTIFY inputsChanged)
    Q_PROPERTY(QString display READ display WRITE setDisplay NOTIFY inputsChanged)
    Q_PROPERTY(bool showsCounts READ showsCounts WRITE setShowsCounts NOTIFY inputsChanged)
    // A list of sixteen steps for the gate; null for a strum.
    Q_PROPERTY(QVariant gatePattern READ gatePattern WRITE setGatePattern NOTIFY inputsChanged)
    // "A" or "B" to fix the bar; empty to follow the pattern's current one.
    Q_PROPERTY(QString notationPattern READ notationPattern WRITE setNotationPattern NOTIFY inputsChanged)
    // A still view: the live position is left out and an image is wanted.
    Q_PROPERTY(bool capturing READ capturing WRITE setCapturing NOTIFY inputsChanged)
    Q_PROPERTY(QColor ink MEMBER m_ink NOTIFY coloursChanged)
    Q_PROPERTY(QColor muted MEMBER m_muted NOTIFY coloursChanged)
    Q_PROPERTY(QColor accent MEMBER m_accent NOTIFY coloursChanged)
    Q_PROPERTY(QColor playing MEMBER m_playing NOTIFY coloursChanged)
    // The payload last built, and how many payloads were applied.
    Q_PROPERTY(QString payload READ payloadText NOTIFY applied)
    Q_PROPERTY(int applyCount READ applyCount NOTIFY applied)
    // The height a gate notation proposes for the item's width; 0 when it proposes none.
    Q_PROPERTY(double proposedHeight READ proposedHeight NOTIFY applied)

public:
    explicit ZaveStrumVisual(QQuickItem* parent = nullptr);

    const QVariantMap& pattern() const { return m_pattern; }
    void setPattern(const QVariantMap& pattern);
    QObject* playheadObject() const;
    void setPlayhead(QObject* playhead);
    const QString& display() const { return m_display; }
    void setDisplay(const QString& display);
    bool showsCounts() const { return m_showsCounts; }
    void setShowsCounts(bool shows);
    QVariant gatePattern() const;
    void setGatePattern(const QVariant& pattern);
    const QString& notationPattern() const { return m_notationPattern; }
    void setNotationPattern(const QString& letter);
    bool capturing() const { return m_capturing; }
    void setCapturing(bool capturing);

    QString payloadText() const { return QString::fromUtf8(m_payload); }
    int applyCount() const { return m_applyCount; }
    double proposedHeight() const;
    strumnotation::Input input() const;

    void paint(QPainter* painter) override;

    // The applied drawing on a transparent image of this width (the item's aspect kept); a
    // null image when nothing has been applied.
    Q_INVOKABLE QImage capture(int width) const;
    // Whether a payload has been applied, so an image can be taken.
    Q_INVOKABLE bool hasDrawing() const { return m_drawing.has_value(); }
    // Writes capture(width) as a PNG; false when it could not.
    Q_INVOKABLE bool saveImage(const QUrl& file, int width) const;
    // Puts capture(width) on the clipboard; false when there was nothing to put.
    Q_INVOKABLE bool copyImage(int width) const;

signals:
    void inputsChanged();
    void coloursChanged();
    void applied();

private:
    void update();
    strumnotation::Colours colours() const;

    QVariantMap m_pattern;
    QPointer<ZavePlayheadState> m_playhead;
    QString m_display = QStringLiteral("notation");
    bool m_showsCounts = true;
    std::optional<std::vector<int>> m_gatePattern;
    QString m_notationPattern;
    bool m_capturing = false;
    QColor m_ink{0xEA, 0xD9, 0xBB};
    QColor m_muted{0x9F, 0xA9, 0x96};
    QColor m_accent{0xCB, 0x52, 0x27};
    QColor m_playing{0xDC, 0x9C, 0x2F};

    QByteArray m_payload;
    QByteArray m_applied;
    std::optional<strumnotation::Drawing> m_drawing;
    int m_applyCount = 0;
};
