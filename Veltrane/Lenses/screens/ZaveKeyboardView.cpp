/*
 * Turns mouse, touch and letter input into contacts, each owning at most one MIDI note, and adds
 * the notes toggled without a contact. Input handlers edit m_ownership and then call emitNotes(),
 * which compares the union with m_heldNotes and reports a difference. Values written from outside
 * go through inputsWritten() instead, which redraws and signals but never emits notesChanged.
 * Drawing works from a Look, a copy of the visible state that also serves as the key under which
 * the finished image is kept.
 */
#include "Veltrane/Lenses/screens/ZaveKeyboardView.h"

#include "Common/Clock.h"
#include "Veltrane/Lenses/screens/LensLists.h"
#include "Veltrane/Model/ZaveChord.h"
#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveStyle.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QTouchEvent>

#include <algorithm>
#include <chrono>
#include <cstring>

// A note held by two contacts, or by a contact and a toggle, appears once and stays until the last
// of them lets go.
std::set<int> ZaveKeyboardOwnership::sounding() const {
    std::set<int> out = accessibleNotes;
    for (const auto& [contact, note] : touches)
        out.insert(note);
    return out;
}

namespace {

using lensscreens::toList;

// High octaves run past the MIDI range: at octave 9 the lowest note is 120, so offset 7 gives 127
// and offset 8 is refused.
bool playable(int note) { return note >= 0 && note <= 127; }

// How long a let-go letter waits for the press of a key repeat the platform did not mark (a
// repeat's release and press come together, at most a few milliseconds apart).
constexpr auto kRepeatGrace = std::chrono::milliseconds(30);

} // namespace

ZaveKeyboardView::ZaveKeyboardView(QQuickItem* parent) : ZaveDrawingItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setActiveFocusOnTab(true);
    setFlag(ItemAcceptsInputMethod, false);
    // The theme is part of the Look but not one of the item's properties, so its change has to ask
    // for a redraw itself.
    connect(ZaveAppearance::shared(), &ZaveAppearance::selectedThemeChanged, this, [this] { redraw(); });
}

QString ZaveKeyboardView::noteName(int midi) { return pitchnames::octaveName(midi); }

// ---- Inputs from the surface ----

void ZaveKeyboardView::setOctave(int octave) {
    if (octave == m_octave)
        return;
    // Contacts store absolute notes, worked out with the old octave, so they must go before it
    // changes. A finger or button still down is forgotten and plays again only after a new press.
    releaseAll(false);
    m_octave = octave;
    inputsWritten(false);
}

QList<int> ZaveKeyboardView::heldNoteList() const { return toList(m_heldNotes); }

void ZaveKeyboardView::setHeldNoteList(const QList<int>& notes) {
    std::set<int> given(notes.begin(), notes.end());
    // Compared as sets, so a list that differs only in order or duplicates, or that repeats what
    // this view just reported, stops here and causes no further signals.
    if (given == m_heldNotes)
        return;
    // The session's set replaces what is shown; the contacts stay, and the next change is
    // compared against it.
    m_heldNotes = std::move(given);
    inputsWritten(false);
}

QList<int> ZaveKeyboardView::chordToneList() const { return toList(m_chordTones); }

void ZaveKeyboardView::setChordToneList(const QList<int>& tones) {
    std::set<int> given(tones.begin(), tones.end());
    if (given == m_chordTones)
        return;
    m_chordTones = std::move(given);
    inputsWritten(false);
}

QVariant ZaveKeyboardView::rootValue() const { return m_root ? QVariant(*m_root) : QVariant(); }

void ZaveKeyboardView::setRootValue(const QVariant& root) {
    // An invalid or null value means no root. It can't be folded into 0, because 0 is the pitch
    // class C.
    const std::optional<int> given = root.isValid() && !root.isNull() ? std::optional<int>(root.toInt()) : std::nullopt;
    if (given == m_root)
        return;
    m_root = given;
    inputsWritten(false);
}

void ZaveKeyboardView::setResetToken(quint64 token) {
    // Only a difference counts, not its direction: whichever new token arrives, every contact and
    // hold is dropped without a notesChanged.
    if (token == m_resetToken)
        return;
    m_resetToken = token;
    inputsWritten(true);
}

void ZaveKeyboardView::setAvailable(bool available) {
    if (available == m_available)
        return;
    // Only the step from available to unavailable releases notes; becoming available again has
    // nothing to let go.
    const bool lost = m_available && !available;
    m_available = available;
    inputsWritten(lost);
}

void ZaveKeyboardView::inputsWritten(bool release) {
    // The release comes first so that whoever reads the properties on these signals finds the keys
    // already up. The focused key is signalled too, since its name follows the octave and its
    // value the held and chord sets.
    if (release)
        releaseAll(false);
    redraw();
    emit inputsChanged();
    emit focusedKeyChanged();
}

QString ZaveKeyboardView::focusedKeyName() const { return noteName(lowestNote() + m_focusedKey); }

QString ZaveKeyboardView::focusedKeyValue() const {
    const int note = lowestNote() + m_focusedKey;
    QString value = m_heldNotes.contains(note) ? QStringLiteral("Held") : QStringLiteral("Released");
    // The second modulo keeps negative notes in 0…11: -1 gives -1 + 12 = 11, a B.
    const int pc = ((note % 12) + 12) % 12;
    // The root is announced only if it is among the chord tones as well; a root outside them reads
    // as a plain key.
    if (m_chordTones.contains(pc))
        value += m_root == pc ? QStringLiteral(", chord root") : QStringLiteral(", chord tone");
    return value;
}

QString ZaveKeyboardView::hint() const {
    return m_available ? QStringLiteral("Press Space to hold or release. Release all stops every key.")
                       : QStringLiteral("Unavailable while the tuner is using the microphone.");
}

// ---- Geometry ----

QRectF ZaveKeyboardView::keyRect(int offset) const { return keyRect(offset, size()); }

QRectF ZaveKeyboardView::keyRect(int offset, QSizeF size) {
    // The eight white keys share the width equally, and a black key is centred on the boundary
    // numbered by its edge. At width 800 a white key takes 100, so C♯ (edge 1) spans 70 to 130 and
    // F♯ (edge 4) 370 to 430. An offset that belongs to no key gets the rectangle of the first
    // white key.
    const double w = size.width() / 8.0;
    const double h = size.height();
    for (const BlackKey& key : blackKeys)
        if (key.pitch == offset)
            return QRectF(key.edge * w - 0.3 * w, 0, 0.6 * w, 0.61 * h);
    const auto white = std::find(std::begin(whiteOffsets), std::end(whiteOffsets), offset);
    const int index = white == std::end(whiteOffsets) ? 0 : int(white - std::begin(whiteOffsets));
    return QRectF(index * w, 0, std::max(w - 1, 1.0), h);
}

std::optional<int> ZaveKeyboardView::keyAt(const QPointF& point) const {
    if (!QRectF(0, 0, width(), height()).contains(point))
        return std::nullopt;
    // Black keys are tried first because they lie over the white ones. At 800 by 100, the point
    // (95, 20) is inside both C and C♯ and yields 1, while (95, 80) is below the black key and
    // yields 0.
    for (const BlackKey& key : blackKeys)
        if (keyRect(key.pitch).contains(point))
            return key.pitch;
    for (int offset : whiteOffsets)
        if (keyRect(offset).contains(point))
            return offset;
    return std::nullopt;
}

// ---- Contacts ----

void ZaveKeyboardView::placeContact(const QUuid& contact, const QPointF& point) {
    // Leaving the keys removes only the note, not the contact kept by the input handler, so a drag
    // that slides off and back on sounds again.
    const std::optional<int> key = m_available ? keyAt(point) : std::nullopt;
    if (key && playable(lowestNote() + *key))
        m_ownership.touches[contact] = lowestNote() + *key;
    else
        m_ownership.touches.erase(contact);
}

void ZaveKeyboardView::endContact(const QUuid& contact) { m_ownership.touches.erase(contact); }

void ZaveKeyboardView::emitNotes() {
    std::set<int> sounding = m_ownership.sounding();
    // Moves within one key end here, so a drag reports only when it changes the set.
    if (sounding == m_heldNotes)
        return;
    // Stored before the signal goes out: a listener that writes the same set back then meets the
    // equality check in setHeldNoteList().
    m_heldNotes = std::move(sounding);
    redraw();
    emit focusedKeyChanged();
    emit notesChanged(toList(m_heldNotes));
}

void ZaveKeyboardView::releaseAll(bool notify) {
    // Taken before the clearing, and from the contacts and toggles rather than m_heldNotes: notes
    // merely shown from outside are cleared without a report.
    const bool held = !m_ownership.sounding().empty();
    m_touchContacts.clear();
    m_mouseContact.reset();
    m_letterContacts.clear();
    m_letterReleases.clear();
    m_ownership = {};
    m_heldNotes.clear();
    redraw();
    emit focusedKeyChanged();
    if (notify && held)
        emit notesChanged({});
}

bool ZaveKeyboardView::toggleAccessible(int midi) {
    if (!m_available)
        return false;
    if (playable(midi)) {
        // erase() returns 0 when the note was not held, and only then is it inserted, which makes
        // this a toggle. An unplayable note changes nothing but still returns true.
        if (!m_ownership.accessibleNotes.erase(midi))
            m_ownership.accessibleNotes.insert(midi);
    }
    emitNotes();
    return true;
}

void ZaveKeyboardView::mousePressEvent(QMouseEvent* event) {
    if (!m_available) {
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    // This path creates no contact, so the button's release leaves the note held.
    if (event->modifiers() & Qt::ControlModifier) {
        // A held key stays down until it is clicked again this way.
        if (const auto key = keyAt(event->position()))
            toggleAccessible(lowestNote() + *key);
        event->accept();
        return;
    }
    if (!m_mouseContact)
        m_mouseContact = QUuid::createUuid();
    placeContact(*m_mouseContact, event->position());
    emitNotes();
    event->accept();
}

void ZaveKeyboardView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_mouseContact)
        return;
    placeContact(*m_mouseContact, event->position());
    emitNotes();
}

void ZaveKeyboardView::mouseReleaseEvent(QMouseEvent*) {
    if (!m_mouseContact)
        return;
    endContact(*m_mouseContact);
    m_mouseContact.reset();
    emitNotes();
}

void ZaveKeyboardView::mouseUngrabEvent() {
    // When the grab is taken away no release event follows, so the note ends here. After a normal
    // release the contact is already gone and this does nothing.
    if (!m_mouseContact)
        return;
    endContact(*m_mouseContact);
    m_mouseContact.reset();
    emitNotes();
}

void ZaveKeyboardView::touchEvent(QTouchEvent* event) {
    for (const QEventPoint& point : event->points()) {
        switch (point.state()) {
        case QEventPoint::Pressed: {
            if (!m_available)
                break; // ignored entirely: no contact, not followed later
            // Contacts get an id of their own because touch point ids can be used again for later
            // fingers.
            const QUuid contact = QUuid::createUuid();
            m_touchContacts[point.id()] = contact;
            placeContact(contact, point.position());
            break;
        }
        case QEventPoint::Updated:
        case QEventPoint::Stationary:
            if (const auto found = m_touchContacts.find(point.id()); found != m_touchContacts.end())
                placeContact(found->second, point.position());
            break;
        case QEventPoint::Released:
            if (const auto found = m_touchContacts.find(point.id()); found != m_touchContacts.end()) {
                endContact(found->second);
                m_touchContacts.erase(found);
            }
            break;
        default:
            break;
        }
    }
    // Sent after all points are handled, so two fingers landing in one event are reported as one
    // set of two notes.
    emitNotes();
    event->accept();
}

void ZaveKeyboardView::touchUngrabEvent() {
    for (const auto& [id, contact] : m_touchContacts)
        endContact(contact);
    m_touchContacts.clear();
    emitNotes();
}

void ZaveKeyboardView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // The thirteen keys are offsets 0 to 12; the focus stops at either end instead of
        // wrapping.
        m_focusedKey = std::clamp(m_focusedKey + (key == Qt::Key_Left ? -1 : 1), 0, 12);
        redraw();
        emit focusedKeyChanged();
        event->accept();
        return;
    }
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Without this check, holding Space down would switch the note on and off with every
        // repeat.
        if (!event->isAutoRepeat())
            toggleAccessible(lowestNote() + m_focusedKey);
        event->accept();
        return;
    }
    // Shift is the only modifier let through, so combinations such as Ctrl+A are passed on. Qt's
    // codes for A to Z equal the capital ASCII letters, which lets the key be looked up directly,
    // and the range check keeps strchr from matching the closing zero.
    const char* letter = key >= Qt::Key_A && key <= Qt::Key_Z && !(event->modifiers() & ~Qt::ShiftModifier)
                             ? std::strchr(letters, char(key))
                             : nullptr;
    if (!letter) {
        event->ignore();
        return;
    }
    event->accept();
    // Removing the token cancels the waiting release, and the letter's contact was never ended, so
    // there is no gap in the note.
    if (m_letterReleases.erase(key) > 0)
        return; // the press of an unmarked repeat: the note rings on
    if (event->isAutoRepeat() || !m_available || m_letterContacts.contains(key))
        return;
    // The letter's position is the semitone offset: D is at index 4, so at octave 4 it plays 60 +
    // 4 = 64, E4.
    const int note = lowestNote() + int(letter - letters);
    if (!playable(note))
        return;
    const QUuid contact = QUuid::createUuid();
    m_letterContacts[key] = contact;
    m_ownership.touches[contact] = note;
    emitNotes();
}

void ZaveKeyboardView::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat())
        return;
    const auto found = m_letterContacts.find(event->key());
    if (found == m_letterContacts.end()) {
        event->ignore();
        return;
    }
    event->accept();
    // Each release has its own token. With release, press and release inside the grace time, the
    // first wait finds a different token and gives up, and the second ends the note.
    const QUuid token = QUuid::createUuid();
    m_letterReleases[event->key()] = token;
    finishLetterRelease(event->key(), token);
}

QCoro::Task<> ZaveKeyboardView::finishLetterRelease(int key, QUuid token) {
    // The item may be destroyed during the wait, so no member may be touched afterwards until this
    // pointer is checked. Key and token are passed by value to outlive the caller.
    const QPointer<ZaveKeyboardView> self(this);
    co_await common::Clock::shared().sleep(kRepeatGrace);
    if (!self)
        co_return;
    const auto pending = m_letterReleases.find(key);
    if (pending == m_letterReleases.end() || pending->second != token)
        co_return; // a repeat's press came, or everything was let go meanwhile
    m_letterReleases.erase(pending);
    if (const auto found = m_letterContacts.find(key); found != m_letterContacts.end()) {
        endContact(found->second);
        m_letterContacts.erase(found);
        emitNotes();
    }
}

void ZaveKeyboardView::focusOutEvent(QFocusEvent* event) {
    // A letter let go elsewhere would never come back here: those notes end now.
    for (const auto& [key, contact] : m_letterContacts)
        endContact(contact);
    m_letterContacts.clear();
    // Waits still running then find no token and stop. Touches, the mouse contact and toggled
    // notes don't depend on focus and ring on.
    m_letterReleases.clear();
    emitNotes();
    ZaveDrawingItem::focusOutEvent(event);
}

// Hiding the item counts like losing its window. The release notifies here, unlike one caused by a
// written input, because the listener has not asked for it and would go on holding the notes.
void ZaveKeyboardView::itemChange(ItemChange change, const ItemChangeData& value) {
    // A keyboard that leaves its window lets go of everything, and says so.
    if ((change == ItemSceneChange && !value.window) || (change == ItemVisibleHasChanged && !value.boolValue))
        releaseAll(true);
    if (change == ItemActiveFocusHasChanged)
        redraw(); // the focused key's ring
    ZaveDrawingItem::itemChange(change, value);
}

// ---- Drawing ----

size_t qHash(const ZaveKeyboardView::Look& look, size_t seed) {
    // The two fonts are left out of the hash but not of operator==, so looks differing only in
    // font share a hash and are still told apart.
    return qHashMulti(seed, look.size.width(), look.size.height(), look.pixelRatio, look.lowestNote,
                      qHashRange(look.heldNotes.begin(), look.heldNotes.end()),
                      qHashRange(look.chordTones.begin(), look.chordTones.end()), look.root, look.focusedKey,
                      int(look.theme));
}

namespace {

KeptDrawings<ZaveKeyboardView::Look>& keyboardDrawings() {
    // One store serves all keyboard views. It is made on first use, and the language guarantees a
    // single initialisation even when several threads arrive together.
    static KeptDrawings<ZaveKeyboardView::Look> kept(4 * 1024);
    return kept;
}

} // namespace

ZaveKeyboardView::Look ZaveKeyboardView::look() const {
    Look look;
    look.size = size();
    look.pixelRatio = pixelRatio();
    look.lowestNote = lowestNote();
    look.heldNotes = toList(m_heldNotes);
    look.chordTones = toList(m_chordTones);
    look.root = m_root.value_or(-1);
    // Without active focus no key is ringed, so moving the focused key then leaves the Look
    // unchanged.
    look.focusedKey = hasActiveFocus() ? m_focusedKey : -1;
    look.theme = ZaveStyle::theme();
    look.label = ZaveStyle::body();
    look.label.setPixelSize(10);
    look.label.setWeight(QFont::DemiBold);
    look.marker = look.label;
    look.marker.setPixelSize(8);
    look.marker.setWeight(QFont::Bold);
    return look;
}

QImage ZaveKeyboardView::image(const Look& look) {
    return keyboardDrawings().get(look, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                                  [&look](QPainter* painter) { paint(painter, look); });
}

void ZaveKeyboardView::paint(QPainter* painter, const Look& look) {
    const auto themed = [&look](const QColor& original, quint32 dark, quint32 light) {
        return ZaveStyle::palette(look.theme, original, dark, light);
    };
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(QPointF(0, 0), look.size), themed(QColor(21, 25, 23), 0x242523, 0xE5DDC9));

    const auto drawKey = [&](int offset, bool black) {
        const QRectF r = keyRect(offset, look.size);
        const int note = look.lowestNote + offset;
        const bool held = look.heldNotes.contains(note);
        const int pc = ((note % 12) + 12) % 12;
        const bool chord = look.chordTones.contains(pc);
        const bool isRoot = chord && look.root == pc;

        QColor fill;
        // Held wins over root, and root over chord tone. A held root is filled as held but keeps
        // its bar and "ROOT" mark, because those depend on the chord alone.
        if (held)
            fill = themed(QColor(203, 82, 39), 0xC35D36, 0xB35130);
        else if (isRoot)
            fill = themed(QColor(220, 156, 47), 0xDDA94E, 0xBE842B);
        else if (chord)
            fill = themed(QColor(99, 143, 130), 0x789585, 0x64887C);
        else
            fill = ZaveStyle::colour(black ? ZaveStyle::Colour::pianoBlack : ZaveStyle::Colour::pianoWhite, look.theme);
        painter->fillRect(r, fill);

        const QColor dark = themed(QColor(19, 25, 23), 0x25251F, 0x25251F);
        const QColor outline = chord && !held ? dark : themed(QColor(58, 60, 53), 0x5B5A4C, 0xF5ECD7);
        painter->setPen(QPen(outline, chord ? 1.5 : 1.0));
        painter->setBrush(Qt::NoBrush);
        // The inset is half of the widest pen, 1.5, which keeps the outline inside the key.
        painter->drawRect(r.adjusted(0.75, 0.75, -0.75, -0.75));

        const QColor ink = held || (black && !chord) ? ZaveStyle::colour(ZaveStyle::Colour::onDark, look.theme) : dark;
        painter->setPen(ink);
        painter->setFont(look.label);
        // Measured up from the key's bottom edge, the name takes 24 to 6, the bar 5 to 2 and the
        // marker 41 to 26, so the three never overlap.
        painter->drawText(QRectF(r.left(), r.bottom() - 24, r.width(), 18), Qt::AlignCenter, noteName(note));
        if (chord) {
            painter->fillRect(QRectF(r.left() + 2, r.bottom() - 5, std::max(r.width() - 4, 1.0), 3), ink);
            painter->setFont(look.marker);
            painter->drawText(QRectF(r.left(), r.bottom() - 41, r.width(), 15), Qt::AlignCenter,
                              isRoot ? QStringLiteral("ROOT") : QStringLiteral("•"));
        }
        if (offset == look.focusedKey) {
            // The focus ring of the key Space holds.
            painter->setPen(QPen(ZaveStyle::colour(ZaveStyle::Colour::actionTint, look.theme), 2.5));
            painter->drawRoundedRect(r.adjusted(2, 2, -2, -2), 3, 3);
        }
    };
    // White keys are painted first so that the black ones cover them, the same precedence keyAt()
    // gives to a point.
    for (int offset : whiteOffsets)
        drawKey(offset, false);
    for (const BlackKey& key : blackKeys)
        drawKey(key.pitch, true);
}
