#pragma once

// Chords on fretted instruments, shared by every page that draws one: the colours that carry
// meaning on them, the fretboard (every location of the chord tones on a scrolling grid, or
// one exact fingering in a chord box) as values its QML view lays out, and the two drawn grip
// boxes of six-string grips. None of them changes the harmony; the fretboard only auditions a
// tapped note through the session.

#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The diagrams' colours in the current theme.
namespace fretpalette {
QColor fretInk();      // fret numbers, grid strings, drawn frets and strings, string names
QColor rootGold();     // root markers, base-fret number of drawn boxes
QColor chordTeal();    // other chord tones, drawn grip dots
QColor bassRed();      // the bass ring of the chord box
QColor parchment();    // the chord box's texts, × and ○ of drawn boxes, a marker's bass ring
QColor markerInk();    // text and rim of a solid marker
QColor hollowGround(); // fill of a hollow marker
} // namespace fretpalette

// The same colours for QML, following the theme.
class ZaveFretPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor fretInk READ fretInk NOTIFY changed)
    Q_PROPERTY(QColor rootGold READ rootGold NOTIFY changed)
    Q_PROPERTY(QColor chordTeal READ chordTeal NOTIFY changed)
    Q_PROPERTY(QColor bassRed READ bassRed NOTIFY changed)
    Q_PROPERTY(QColor parchment READ parchment NOTIFY changed)
    Q_PROPERTY(QColor markerInk READ markerInk NOTIFY changed)
    Q_PROPERTY(QColor hollowGround READ hollowGround NOTIFY changed)

public:
    explicit ZaveFretPalette(QObject* parent = nullptr);
    static QColor fretInk() { return fretpalette::fretInk(); }
    static QColor rootGold() { return fretpalette::rootGold(); }
    static QColor chordTeal() { return fretpalette::chordTeal(); }
    static QColor bassRed() { return fretpalette::bassRed(); }
    static QColor parchment() { return fretpalette::parchment(); }
    static QColor markerInk() { return fretpalette::markerInk(); }
    static QColor hollowGround() { return fretpalette::hollowGround(); }

signals:
    void changed();
};

namespace fretboard {

constexpr int lastFret = 24;
constexpr int fretCount = lastFret + 1;

// One string row of the grid: row 0 (the top) is the last string of the tuning.
struct Row {
    int row = 0;
    int open = 0; // MIDI note of the open string
    QString name; // what the label column shows
    QString accessibleName;
    double stringThickness = 1;
};

// One cell of the grid: string row `row` at `fret`, sounding `note`.
struct Cell {
    int row = 0;
    int fret = 0;
    int note = 0;
    bool tone = false;
    bool root = false;
    QString label; // pitch-class name of the note
    QString accessibleName;
    QString value; // "Root", "Chord tone" or empty

    bool operator==(const Cell&) const = default;
};

// The mark a chord box draws on one string.
struct Mark {
    enum Kind { none, muted, open, pressed };
    Kind kind = none;
    int string = 0; // index into the tuning, drawn from the left
    int fret = 0;
    int note = 0;
    bool root = false;
    bool bass = false;
    QString accessibleName;
};

// A chord box's fret window and marks for one fingering.
struct Box {
    int base = 1;
    int highest = 1;
    int count = 4; // frets drawn
    std::vector<Mark> marks;
};

std::vector<Row> rows(const std::vector<int>& tuning);
// Every cell, row by row from the top, frets 0…24 in each.
std::vector<Cell> cells(const std::vector<int>& tuning, const std::vector<int>& chordTones, int root);
Box chordBox(const std::vector<int>& tuning, const std::vector<std::optional<int>>& fingering, int root);

} // namespace fretboard

// The grid's cells, row by row, 25 to a row, as roles {note, noteLabel, tone, rootNote,
// cellName, cellValue, stringRow, fret}. A new chord changes only the cells whose values
// change, so the grid redraws those and keeps the rest.
class ZaveFretCellList : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { note = Qt::UserRole + 1, noteLabel, tone, rootNote, cellName, cellValue, stringRow, fret };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setCells(std::vector<fretboard::Cell> cells);
    const std::vector<fretboard::Cell>& cells() const { return m_cells; }

private:
    std::vector<fretboard::Cell> m_cells;
};

// The fretboard's view of one chord on one instrument, for its QML view: the grid's rows and
// cells, the chord box's window and marks, and the audition of a tapped note.
class ZaveFretboardModel : public SessionViewModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Open-string MIDI notes in tuning order.
    Q_PROPERTY(QList<int> tuning READ tuning WRITE setTuning NOTIFY inputsChanged)
    // Pitch classes of the chord (or of its context when one is set).
    Q_PROPERTY(QList<int> chordTones READ chordTones WRITE setChordTones NOTIFY inputsChanged)
    Q_PROPERTY(int root READ root WRITE setRoot NOTIFY inputsChanged)
    // One entry per string in tuning order: a fret, or null for a string not played. Empty
    // when there is no fingering.
    Q_PROPERTY(QVariantList fingering READ fingering WRITE setFingering NOTIFY inputsChanged)

    // {row, name, accessibleName, thickness} per grid row, top first: they follow the tuning
    // alone, so a new chord leaves every row as it was.
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY rowsChanged)
    Q_PROPERTY(QAbstractListModel* cells READ cellList CONSTANT)
    Q_PROPERTY(bool hasFingering READ hasFingering NOTIFY inputsChanged)
    Q_PROPERTY(int baseFret READ baseFret NOTIFY inputsChanged)
    Q_PROPERTY(int boxFretCount READ boxFretCount NOTIFY inputsChanged)
    // {string, kind ("muted", "open", "pressed" or ""), fret, note, root, bass, accessibleName,
    // name} per string in tuning order.
    Q_PROPERTY(QVariantList marks READ markList NOTIFY inputsChanged)

public:
    explicit ZaveFretboardModel(QObject* parent = nullptr);

    QList<int> tuning() const;
    void setTuning(const QList<int>& tuning);
    QList<int> chordTones() const;
    void setChordTones(const QList<int>& tones);
    int root() const { return m_root; }
    void setRoot(int root);
    QVariantList fingering() const;
    void setFingering(const QVariantList& fingering);

    QVariantList rowList() const;
    QAbstractListModel* cellList() const { return &m_cells; }
    bool hasFingering() const { return !m_fingering.empty(); }
    int baseFret() const { return box().base; }
    int boxFretCount() const { return box().count; }
    QVariantList markList() const;

    // Plays one note through the session, as a tap on it does.
    Q_INVOKABLE void hear(int note);

    // Made by QML, the grid is built once its first inputs are all set.
    void classBegin() override { m_made = false; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void rowsChanged();

private:
    fretboard::Box box() const;
    // A chord's root and tones arrive one after the other: the grid is built once for both, in
    // the next turn of the event loop, before the frame that shows it.
    void cellsDue();
    void refreshCells();

    bool m_made = true;
    bool m_cellsDue = false;

    std::vector<int> m_tuning;
    std::vector<int> m_tones;
    int m_root = 0;
    std::vector<std::optional<int>> m_fingering;
    mutable ZaveFretCellList m_cells;
};

// A six-string grip drawn as a chord box: the chord lens's grip diagram (its fret window from
// the grip's diagram base, as tall as the grip needs), or with `practice` the practice lens's
// reference diagram (a fixed four-fret window). It draws into the frame it is given and
// reacts to nothing; its QML wrappers make it one accessible element with `accessibleLabel`.
class ZaveGripDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // {name, frets}: frets from the low E string, −1 muted, 0 open, n fret n.
    Q_PROPERTY(QVariantMap shape READ shapeMap WRITE setShapeMap NOTIFY shapeChanged)
    Q_PROPERTY(bool practice READ practice WRITE setPractice NOTIFY shapeChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY shapeChanged)

public:
    // Where the drawing puts things in a frame `width` wide.
    struct Layout {
        int base = 1;
        int count = 4;
        double spacing = 32;
        double x0 = 0;
        double x1 = 0;
        double nutWidth = 1;
        struct Mark {
            int string = 0;
            enum Kind { muted, open, dot } kind = dot;
            QPointF centre;
        };
        std::vector<Mark> marks;
        double stringX(int k) const { return x0 + k * (x1 - x0) / 5; }
    };

    explicit ZaveGripDrawing(QQuickItem* parent = nullptr);

    const ZaveGuitarShape& shape() const { return m_shape; }
    void setShape(const ZaveGuitarShape& shape);
    QVariantMap shapeMap() const;
    void setShapeMap(const QVariantMap& shape);
    bool practice() const { return m_practice; }
    void setPractice(bool practice);
    QString accessibleLabel() const;

    static Layout layout(const ZaveGuitarShape& shape, double width, bool practice);
    void paint(QPainter* painter) override;

signals:
    void shapeChanged();

private:
    ZaveGuitarShape m_shape;
    bool m_practice = false;
};
