/*
 * Keeps the inputs of a strum or gate drawing as item properties and turns them into a picture on
 * screen, in a file or on the clipboard. A changed input emits inputsChanged, which runs update:
 * it builds the payload, applies it if the text is new and asks for a repaint. Painting and
 * capturing both use the last drawing that was applied, never the raw inputs, while colours are
 * passed in at paint time.
 */
#include "Veltrane/Guitar/screens/ZaveStrumVisual.h"

#include "Veltrane/Audio/ZavePlayheadState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace {

// A value that is not a list gives an empty vector, which the drawing later pads to sixteen silent
// slots.
std::vector<int> intsOf(const QVariant& value) {
    std::vector<int> out;
    for (const QVariant& v : value.toList())
        out.push_back(v.toInt());
    return out;
}

} // namespace

ZaveStrumVisual::ZaveStrumVisual(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &ZaveStrumVisual::inputsChanged, this, &ZaveStrumVisual::update);
    // Colours are not part of the payload, so a new colour needs a repaint but no new drawing.
    connect(this, &ZaveStrumVisual::coloursChanged, this, [this] { QQuickPaintedItem::update(); });
    // The proposed height depends on the width, which the payload does not hold, so applied is
    // emitted directly.
    connect(this, &QQuickItem::widthChanged, this, &ZaveStrumVisual::applied);
}

void ZaveStrumVisual::setPattern(const QVariantMap& pattern) {
    if (pattern == m_pattern)
        return;
    // The new value is stored before the signal because update reads the members while the signal
    // is being handled; the other setters keep the same order.
    m_pattern = pattern;
    emit inputsChanged();
}

QObject* ZaveStrumVisual::playheadObject() const { return m_playhead.data(); }

void ZaveStrumVisual::setPlayhead(QObject* playhead) {
    // An object of another type casts to null and so clears the playhead.
    auto* typed = qobject_cast<ZavePlayheadState*>(playhead);
    if (typed == m_playhead)
        return;
    // Without this the former playhead would go on triggering update.
    if (m_playhead)
        disconnect(m_playhead, nullptr, this, nullptr);
    m_playhead = typed;
    if (m_playhead)
        connect(m_playhead, &ZavePlayheadState::changed, this, &ZaveStrumVisual::update);
    emit inputsChanged();
}

void ZaveStrumVisual::setDisplay(const QString& display) {
    if (display == m_display)
        return;
    m_display = display;
    emit inputsChanged();
}

void ZaveStrumVisual::setShowsCounts(bool shows) {
    if (shows == m_showsCounts)
        return;
    m_showsCounts = shows;
    emit inputsChanged();
}

QVariant ZaveStrumVisual::gatePattern() const {
    if (!m_gatePattern)
        return {};
    QVariantList list;
    for (int v : *m_gatePattern)
        list.push_back(v);
    return list;
}

void ZaveStrumVisual::setGatePattern(const QVariant& pattern) {
    std::optional<std::vector<int>> next;
    // An invalid or null value switches back to the strum, whereas an empty list stays a gate with
    // sixteen silent steps.
    if (pattern.isValid() && !pattern.isNull())
        next = intsOf(pattern);
    if (next == m_gatePattern)
        return;
    m_gatePattern = std::move(next);
    emit inputsChanged();
}

void ZaveStrumVisual::setNotationPattern(const QString& letter) {
    if (letter == m_notationPattern)
        return;
    m_notationPattern = letter;
    emit inputsChanged();
}

void ZaveStrumVisual::setCapturing(bool capturing) {
    if (capturing == m_capturing)
        return;
    m_capturing = capturing;
    emit inputsChanged();
}

// An empty letter means that no bar is pinned. Without a playhead the transport counts as stopped
// and the visual state keeps its defaults.
strumnotation::Input ZaveStrumVisual::input() const {
    strumnotation::Input in;
    in.A = intsOf(m_pattern.value(QStringLiteral("A")));
    in.B = intsOf(m_pattern.value(QStringLiteral("B")));
    in.current = m_pattern.value(QStringLiteral("current")).toString();
    in.subdivision = m_pattern.value(QStringLiteral("subdivision")).toString();
    in.articulationA = m_pattern.value(QStringLiteral("articulationA")).toStringList();
    in.articulationB = m_pattern.value(QStringLiteral("articulationB")).toStringList();
    in.gatePattern = m_gatePattern;
    in.display = m_display;
    in.showsCounts = m_showsCounts;
    if (!m_notationPattern.isEmpty())
        in.notationPattern = m_notationPattern;
    in.capturing = m_capturing;
    if (m_playhead) {
        in.transportRunning = m_playhead->isTransportRunning();
        in.visual = m_playhead->rhythmVisual();
    }
    return in;
}

// The drawing is applied only when the payload text changed, so a position report that
// changes nothing drawn costs no repaint.
void ZaveStrumVisual::update() {
    m_payload = strumnotation::payload(input());
    if (m_payload == m_applied)
        return;
    try {
        m_drawing = strumnotation::Drawing::apply(m_payload);
    } catch (const std::exception&) {
        // The last drawing stays; the next change is applied again.
        return;
    }
    // Recorded only after apply has succeeded, so a refused payload is not taken for the one on
    // screen.
    m_applied = m_payload;
    ++m_applyCount;
    emit applied();
    // The qualified name is needed: a plain update() would call this method again and not schedule
    // a repaint.
    QQuickPaintedItem::update();
}

double ZaveStrumVisual::proposedHeight() const { return strumnotation::proposedHeight(input(), width()).value_or(0); }

strumnotation::Colours ZaveStrumVisual::colours() const { return {m_ink, m_muted, m_accent, m_playing}; }

void ZaveStrumVisual::paint(QPainter* painter) {
    if (m_drawing)
        m_drawing->paint(*painter, width(), height(), colours());
}

// Redraws the applied drawing at the asked width, so a playing slot shows in the image unless
// capturing was set beforehand. The height follows the item's proportions: an item of 680 by 164
// captured at 1360 gives 328. An item without a size uses a fixed ratio, 328 to 1360 with counts
// and 276 to 1360 without.
QImage ZaveStrumVisual::capture(int width) const {
    if (!m_drawing || width <= 0)
        return {};
    const double aspect = this->width() > 0 && height() > 0 ? height() / this->width() : (m_showsCounts ? 328.0 / 1360 : 276.0 / 1360);
    return m_drawing->image(width, int(std::round(width * aspect)), colours());
}

bool ZaveStrumVisual::saveImage(const QUrl& file, int width) const {
    const QImage image = capture(width);
    if (image.isNull() || !file.isLocalFile())
        return false;
    // Written aside and moved into place, so a failed write leaves no half image.
    QSaveFile out(file.toLocalFile());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&out, "png");
    // commit runs only after a successful write; otherwise QSaveFile drops its temporary file and
    // an existing image stays as it was.
    return writer.write(image) && out.commit();
}

// Returns false before anything has been applied or for a width of zero or less, and the clipboard
// then keeps its content.
bool ZaveStrumVisual::copyImage(int width) const {
    const QImage image = capture(width);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull() || !clipboard)
        return false;
    clipboard->setImage(image);
    return true;
}
