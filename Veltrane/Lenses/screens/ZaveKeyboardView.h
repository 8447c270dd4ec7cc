#pragma once

// The playable one-octave piano keyboard (C to the C above): any number of simultaneous
// contacts (touch points, the mouse, letter keys of the computer keyboard, holds made from a
// focused key) turn into one set of held MIDI notes, reported after every change through
// `notesChanged`. It draws held keys, chord tones and the root, and names every key. It knows
// nothing of the session: its surface feeds it the session's keyboard state.
//
// Mouse: press a key to sound it, drag across keys to move the note, release to let go;
// Ctrl+click holds or releases a key for good, so several keys can sound from the mouse.
// Computer keyboard: A W S E D F T G Y H U J K play C … C as on desktop music apps, held while
// the letter is down; the focused key (Left/Right move it) is held or released with Space.

#include <QColor>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <QRectF>
#include <QSet>
#include <QUuid>
#include "Veltrane/Style/ZaveConsoleTheme.h"
#include "Veltrane/Style/ZaveKeptDrawing.h"

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <set>

// Which contact holds which note, and the holds made without a contact.
struct ZaveKeyboardOwnership {
    std::map<QUuid, int> touches;
    std::set<int> accessibleNotes;

    std::set<int> sounding() const;
    bool operator==(const ZaveKeyboardOwnership&) const = default;
};

class ZaveKeyboardView : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int octave READ octave WRITE setOctave NOTIFY inputsChanged)
    Q_PROPERTY(QList<int> heldNotes READ heldNoteList WRITE setHeldNoteList NOTIFY inputsChanged)
    Q_PROPERTY(QList<int> chordTones READ chordToneList WRITE setChordToneList NOTIFY inputsChanged)
    Q_PROPERTY(QVariant root READ rootValue WRITE setRootValue NOTIFY inputsChanged)
    Q_PROPERTY(quint64 resetToken READ resetToken WRITE setResetToken NOTIFY inputsChanged)
    Q_PROPERTY(bool available READ available WRITE setAvailable NOTIFY inputsChanged)
    // The key the keyboard focus is on (0…12), for Space and the arrows.
    Q_PROPERTY(int focusedKey READ focusedKey NOTIFY focusedKeyChanged)
    // The accessible text of the focused key: its name and whether it is held.
    Q_PROPERTY(QString focusedKeyName READ focusedKeyName NOTIFY focusedKeyChanged)
    Q_PROPERTY(QString focusedKeyValue READ focusedKeyValue NOTIFY focusedKeyChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY inputsChanged)

public:
    static constexpr int whiteOffsets[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    struct BlackKey {
        int pitch;
        int edge;
    };
    static constexpr BlackKey blackKeys[5] = {{1, 1}, {3, 2}, {6, 4}, {8, 5}, {10, 6}};
    // The letters that play the thirteen keys, in key order.
    static constexpr char letters[14] = "AWSEDFTGYHUJK";

    explicit ZaveKeyboardView(QQuickItem* parent = nullptr);

    // The sharp name and octave of a MIDI note: 60 is "C4", 61 "C♯4", 0 "C-1".
    Q_INVOKABLE static QString noteName(int midi);

    int octave() const { return m_octave; }
    void setOctave(int octave);
    const std::set<int>& heldNotes() const { return m_heldNotes; }
    QList<int> heldNoteList() const;
    void setHeldNoteList(const QList<int>& notes);
    QList<int> chordToneList() const;
    void setChordToneList(const QList<int>& tones);
    QVariant rootValue() const;
    void setRootValue(const QVariant& root);
    quint64 resetToken() const { return m_resetToken; }
    void setResetToken(quint64 token);
    bool available() const { return m_available; }
    void setAvailable(bool available);
    int focusedKey() const { return m_focusedKey; }
    QString focusedKeyName() const;
    QString focusedKeyValue() const;
    QString hint() const;

    // The rectangle of the key `offset` semitones above the keyboard's C.
    QRectF keyRect(int offset) const;
    // The key under a point: its offset, or none (outside, or in a gap below the black keys).
    std::optional<int> keyAt(const QPointF& point) const;
    // Drops every contact and hold; with `notify`, a keyboard that held notes reports none.
    Q_INVOKABLE void releaseAll(bool notify);
    // Holds or releases a note without a contact; false (and nothing changes) while unavailable.
    Q_INVOKABLE bool toggleAccessible(int midi);
    const ZaveKeyboardOwnership& ownership() const { return m_ownership; }

    // All a drawing of the keyboard shows: it is drawn on a worker once per look and kept.
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        int lowestNote = 60;
        QList<int> heldNotes;
        QList<int> chordTones;
        int root = -1;        // a pitch class, or -1 without a chord
        int focusedKey = -1;  // the ringed key, or -1 without keyboard focus
        ZaveConsoleTheme theme = ZaveConsoleTheme::original;
        QFont label;
        QFont marker;
        bool operator==(const Look&) const = default;
        friend size_t qHash(const Look& look, size_t seed);
    };
    Look look() const;
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    // The rectangle of the key `offset` semitones above C on a keyboard of `size`.
    static QRectF keyRect(int offset, QSizeF size);

signals:
    void notesChanged(const QList<int>& notes);
    void inputsChanged();
    void focusedKeyChanged();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveKeyboardView>(look()); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    int lowestNote() const { return (m_octave + 1) * 12; }
    // A contact's note from where it is now: set, replaced or dropped.
    void placeContact(const QUuid& contact, const QPointF& point);
    void endContact(const QUuid& contact);
    void emitNotes();
    void inputsWritten(bool release);

    int m_octave = 4;
    std::set<int> m_heldNotes;
    std::set<int> m_chordTones;
    std::optional<int> m_root;
    quint64 m_resetToken = 0;
    bool m_available = true;
    std::map<int, QUuid> m_touchContacts; // touch point id → contact
    std::optional<QUuid> m_mouseContact;
    std::map<int, QUuid> m_letterContacts; // Qt key → contact
    // Letters let go but still held for a moment: a press of the same key within it is the
    // key's auto-repeat, where the platform did not mark the pair as one (Qt key → token).
    std::map<int, QUuid> m_letterReleases;
    QCoro::Task<> finishLetterRelease(int key, QUuid token);
    ZaveKeyboardOwnership m_ownership;
    int m_focusedKey = 0;
};
