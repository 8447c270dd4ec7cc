#pragma once

// The lenses' keyboard drawings, as vector paths redrawn from their inputs in the theme's
// colours: the chord lens's piano keyboard with the voicing's keys marked and the scale lens's
// keyboard. Each is decorative: the lens's texts next to it carry what it shows for
// accessibility. Fretboards and grip boxes are drawn by Veltrane.GuitarScreens.

#include <QList>
#include <QVariant>

#include <optional>
#include <vector>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class ZaveLensDiagram : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit ZaveLensDiagram(QQuickItem* parent = nullptr);

protected:
    // The theme's colour of the lens's roles.
    static QColor gold();
    static QColor teal();
    static QColor ink();
};

// A piano keyboard over whole octaves around `notes`, at least two, fitted to the width: the
// voicing's keys marked (the root's pitch class gold, the others teal) and named.
class ZaveLensKeyboardDiagram : public ZaveLensDiagram {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<int> notes MEMBER m_notes NOTIFY inputsChanged)
    Q_PROPERTY(int root MEMBER m_root NOTIFY inputsChanged)

public:
    explicit ZaveLensKeyboardDiagram(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    // The MIDI range drawn: from a C to a B.
    std::pair<int, int> range() const;

signals:
    void inputsChanged();

private:
    QList<int> m_notes;
    int m_root = 0;
};

// A stretch of piano keyboard that just covers `notes`, from a white key to a white key, with
// the notes' keys marked: roots gold with "R", other marked keys teal with "•", each key named
// (marked keys by scale degree while `showsDegrees`), and `highlightedNote` ringed. Painted in
// one pass; it plays nothing. The item is drawn at its own size: a scrolling holder gives it
// at least 44 points per white key.
class ZaveScaleLensKeyboard : public ZaveLensDiagram {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<int> notes MEMBER m_notes NOTIFY inputsChanged)
    Q_PROPERTY(int root MEMBER m_root NOTIFY inputsChanged)
    Q_PROPERTY(QVariant highlightedNote MEMBER m_highlighted NOTIFY inputsChanged)
    Q_PROPERTY(bool showsDegrees MEMBER m_showsDegrees NOTIFY inputsChanged)
    Q_PROPERTY(bool fitsWidth MEMBER m_fitsWidth NOTIFY inputsChanged)
    Q_PROPERTY(int whiteKeyCount READ whiteKeyCount NOTIFY inputsChanged)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY inputsChanged)

public:
    explicit ZaveScaleLensKeyboard(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    struct Key {
        int note = 0;
        bool black = false;
        QRectF rect;
    };
    // The keys drawn in a drawing of this size, white keys first, each group lowest first.
    std::vector<Key> keys(const QSizeF& size) const;
    int whiteKeyCount() const;
    QString accessibilityValue() const;
    // The label a key carries.
    QString keyLabel(int note) const;

    void setNotes(const QList<int>& notes) { m_notes = notes; emit inputsChanged(); }
    void setRoot(int root) { m_root = root; emit inputsChanged(); }
    void setShowsDegrees(bool degrees) { m_showsDegrees = degrees; emit inputsChanged(); }
    void setHighlightedNote(std::optional<int> note) {
        m_highlighted = note ? QVariant(*note) : QVariant();
        emit inputsChanged();
    }
    void setFitsWidth(bool fits) { m_fitsWidth = fits; emit inputsChanged(); }

signals:
    void inputsChanged();

private:
    std::pair<int, int> drawnRange() const;
    QString degreeOf(int note) const;

    QList<int> m_notes;
    int m_root = 0;
    QVariant m_highlighted;
    bool m_showsDegrees = false;
    bool m_fitsWidth = false;
};
