#pragma once

// The chord lens's own drawings, as vector paths redrawn from their inputs in the theme's
// colours: a fretboard (one fingering, or every location of the chord's tones), a guitar grip
// box and a piano keyboard with the voicing's keys marked. Each is decorative: the lens's
// texts next to it carry what it shows for accessibility.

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
    static QColor brick();
    static QColor muted();
    static QColor ink();
};

// A fretboard, low string at the bottom, frets 0…`fretCount` from the left. With `frets` (one
// per string, −1 muted) it marks that fingering: the root in gold, the lowest note as the bass
// ringed in brick, the others teal; with `allLocations` every fret whose note is a chord tone.
class ZaveLensFretboard : public ZaveLensDiagram {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<int> tuning MEMBER m_tuning NOTIFY inputsChanged)
    Q_PROPERTY(QList<int> frets MEMBER m_frets NOTIFY inputsChanged)
    Q_PROPERTY(QList<int> tones MEMBER m_tones NOTIFY inputsChanged)
    Q_PROPERTY(int root MEMBER m_root NOTIFY inputsChanged)
    Q_PROPERTY(bool allLocations MEMBER m_allLocations NOTIFY inputsChanged)
    Q_PROPERTY(int fretCount MEMBER m_fretCount NOTIFY inputsChanged)
    Q_PROPERTY(qreal fretWidth MEMBER m_fretWidth NOTIFY inputsChanged)
    Q_PROPERTY(qreal stringHeight MEMBER m_stringHeight NOTIFY inputsChanged)

public:
    explicit ZaveLensFretboard(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void inputsChanged();

private:
    QList<int> m_tuning;
    QList<int> m_frets;
    QList<int> m_tones;
    int m_root = 0;
    bool m_allLocations = false;
    int m_fretCount = 12;
    qreal m_fretWidth = 44;
    qreal m_stringHeight = 30;
};

// A guitar grip as a chord box: six strings from low E at the left, five frets from `base`,
// × over a muted string, ○ over an open one, a dot on each fretted string (gold on the root).
class ZaveLensGripDiagram : public ZaveLensDiagram {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<int> frets MEMBER m_frets NOTIFY inputsChanged)
    Q_PROPERTY(int base MEMBER m_base NOTIFY inputsChanged)
    Q_PROPERTY(int root MEMBER m_root NOTIFY inputsChanged)

public:
    explicit ZaveLensGripDiagram(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void inputsChanged();

private:
    QList<int> m_frets;
    int m_base = 1;
    int m_root = 0;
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
