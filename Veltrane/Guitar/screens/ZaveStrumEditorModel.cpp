/*
 * Presents the composition's strum pattern to the editor and carries its edits, library choices
 * and imports to the session. Most getters build on pattern(), a copy of the stored strum whose
 * current bar is replaced by the sounding chain entry while following a running transport. Edits
 * go through editStrum() to the stored strum, so an action that depends on what is shown reads it
 * before editing. playbackMoved() keeps m_followedPattern up to date and emits patternChanged when
 * the display needs reading again.
 */
#include "Veltrane/Guitar/screens/ZaveStrumEditorModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Audio/ZavePlayheadState.h"
#include "Veltrane/Guitar/screens/ZavePatternPlayhead.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QRandomGenerator>
#include <QSettings>

namespace {

QList<int> listOf(const std::vector<int>& values) { return QList<int>(values.begin(), values.end()); }

QStringList stringsOf(const std::vector<QString>& values) { return QStringList(values.begin(), values.end()); }

} // namespace

ZaveStrumEditorModel::ZaveStrumEditorModel(QObject* parent) : SessionViewModel(parent) {
    // With nothing stored yet, following starts on.
    m_followsPlayback = QSettings().value(QLatin1String(followKey), true).toBool();
}

void ZaveStrumEditorModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::compositionChanged, this, &ZaveStrumEditorModel::patternChanged);
        coreslice::follow(this, s, coreslice::playingParts, [this] { emit patternChanged(); });
        connect(s, &ZaveSession::strumLibraryChanged, this, &ZaveStrumEditorModel::libraryChanged);
        watch(s->playheadState(), &ZavePlayheadState::changed, &ZaveStrumEditorModel::playbackMoved);
    }
    // Both signals go out even for a null session, so bindings leave the old session's pattern and
    // library behind.
    emit patternChanged();
    emit libraryChanged();
}

QObject* ZaveStrumEditorModel::playhead() const { return session() ? session()->playheadState() : nullptr; }

ZaveStrumPattern ZaveStrumEditorModel::pattern() const {
    ZaveSession* s = session();
    // Without a session the editor still has a complete pattern to draw.
    if (!s)
        return ZaveStrumPattern::makeDefault();
    ZaveStrumPattern shown = s->composition().strum;
    const ZavePlayheadState* e = s->playheadState();
    if (m_followsPlayback && e && e->isTransportRunning()) {
        if (m_followedPattern) {
            shown.current = *m_followedPattern;
        } else {
            // No entry noted yet, as right after toggleFollow(), so it is looked up from the
            // playing bar. An empty chain or a position that is not finite gives no entry, and the
            // stored current bar stays.
            const QString entry = ZavePatternPlayhead::entry(stringsOf(shown.chain), e->rhythmVisual().bar);
            if (!entry.isEmpty())
                shown.current = entry;
        }
    }
    return shown;
}

// Only a change of the sounding chain entry is noted, so following redraws once a bar at most.
void ZaveStrumEditorModel::playbackMoved() {
    ZaveSession* s = session();
    const ZavePlayheadState* e = s ? s->playheadState() : nullptr;
    if (!e)
        return;
    // The exchange stores the new running state and yields the old one. Starting or stopping needs
    // a redraw even within the same entry, because pattern() moves between the stored and the
    // sounding bar.
    bool changed = std::exchange(m_wasRunning, e->isTransportRunning()) != e->isTransportRunning();
    if (m_followsPlayback && e->isTransportRunning()) {
        const QString entry = ZavePatternPlayhead::entry(stringsOf(s->composition().strum.chain), e->rhythmVisual().bar);
        if (!entry.isEmpty() && m_followedPattern != entry) {
            m_followedPattern = entry;
            changed = true;
        }
    }
    if (changed)
        emit patternChanged();
}

QList<int> ZaveStrumEditorModel::patternA() const { return listOf(pattern().A); }
QList<int> ZaveStrumEditorModel::patternB() const { return listOf(pattern().B); }
QStringList ZaveStrumEditorModel::chain() const { return stringsOf(pattern().chain); }
QString ZaveStrumEditorModel::chainText() const { return chain().join(QStringLiteral(" \u00B7 ")); }
QString ZaveStrumEditorModel::chainChoice() const { return chain().join(QString()); }

QList<int> ZaveStrumEditorModel::visibleSlots() const {
    const bool sixteenths = subdivision() == QLatin1String("sixteenth");
    QList<int> visible;
    // Slots are sixteenths in either subdivision; eighths show the even ones, 0, 2 … 14. Any value
    // other than "sixteenth" is treated as eighths.
    for (int slot = 0; slot < 16; slot += sixteenths ? 1 : 2)
        visible.push_back(slot);
    return visible;
}

QVariantMap ZaveStrumEditorModel::shownPattern() const {
    const ZaveStrumPattern p = pattern();
    QVariantMap map;
    map[QStringLiteral("title")] = p.title;
    map[QStringLiteral("A")] = QVariant::fromValue(listOf(p.A));
    map[QStringLiteral("B")] = QVariant::fromValue(listOf(p.B));
    map[QStringLiteral("current")] = p.current;
    map[QStringLiteral("subdivision")] = p.subdivision;
    // A missing articulation keeps its key with an invalid QVariant, so the drawing can tell it
    // from an empty list.
    map[QStringLiteral("articulationA")] = p.articulationA ? QVariant(stringsOf(*p.articulationA)) : QVariant();
    map[QStringLiteral("articulationB")] = p.articulationB ? QVariant(stringsOf(*p.articulationB)) : QVariant();
    return map;
}

QString ZaveStrumEditorModel::shareCode() const {
    try {
        // The URL-safe alphabet and dropped padding let the code sit in a link unescaped: four
        // bytes give six characters instead of eight. A failed export gives an empty code.
        return QString::fromLatin1(
            pattern().exportData().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    } catch (const std::exception&) {
        return {};
    }
}

void ZaveStrumEditorModel::setStrokeTouch(const QString& touch) {
    if (touch == m_strokeTouch)
        return;
    m_strokeTouch = touch;
    emit strokeTouchChanged();
}

ZaveLessonMaterial ZaveStrumEditorModel::teacherTarget() const {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("strum");
    m.collection = QStringLiteral("Major");
    m.family = QStringLiteral("CAGED");
    m.tempo = tempo();
    // The strum is the shown pattern, so while following playback its current bar is the sounding
    // one.
    m.strum = pattern();
    return m;
}

QVariant ZaveStrumEditorModel::teacherTargetValue() const {
    return session() ? QVariant::fromValue(teacherTarget()) : QVariant();
}

double ZaveStrumEditorModel::tempo() const { return session() ? session()->core().transport.tempoBPM : 0; }

QVariantList ZaveStrumEditorModel::savedStrums() const {
    QVariantList rows;
    // The id text is what useSaved() parses back into a UUID to find the strum.
    if (ZaveSession* s = session())
        for (const ZaveStrumPattern& p : s->strumLibrary())
            rows.push_back(QVariantMap{{QStringLiteral("id"), common::uuids::upper(p.id)}, {QStringLiteral("title"), p.title}});
    return rows;
}

QVariantList ZaveStrumEditorModel::starters() const {
    QVariantList rows;
    for (const ZaveStrumStarter& s : ZaveStrumPattern::starters())
        rows.push_back(QVariantMap{{QStringLiteral("key"), s.key}, {QStringLiteral("title"), s.pattern.title}});
    return rows;
}

QString ZaveStrumEditorModel::stroke(int slot) const {
    // Strokes alternate down and up over the visible slots, so eighths halve the slot first. Slot
    // 6 is position 3 and goes up in eighths, but stays 6 and goes down in sixteenths.
    const int position = subdivision() == QLatin1String("sixteenth") ? slot : slot / 2;
    return position % 2 ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
}

QString ZaveStrumEditorModel::strokeFor(const QString& bar, int slot) const { return pattern().strokeLabel(slot, bar); }

void ZaveStrumEditorModel::editStrum(const std::function<void(ZaveStrumPattern&)>& change) {
    // The change runs on the stored strum, not on the copy from pattern(); without a session
    // nothing happens.
    if (ZaveSession* s = session())
        s->editComposition([&](ZaveComposition& c) { change(c.strum); });
}

void ZaveStrumEditorModel::setFollowsPlayback(bool follows) {
    if (follows == m_followsPlayback)
        return;
    m_followsPlayback = follows;
    QSettings().setValue(QLatin1String(followKey), follows);
    emit followChanged();
    // The flag decides whether pattern() replaces the current bar, so the shown bar may change
    // with it.
    emit patternChanged();
}

void ZaveStrumEditorModel::choosePattern(const QString& letter) {
    // Following is switched off first, or the sounding entry would keep covering the chosen bar
    // during playback.
    setFollowsPlayback(false);
    editStrum([&](ZaveStrumPattern& p) { p.current = letter; });
}

void ZaveStrumEditorModel::chooseSubdivision(const QString& subdivision) {
    editStrum([&](ZaveStrumPattern& p) { p.subdivision = subdivision; });
}

void ZaveStrumEditorModel::chooseChain(const QString& letters) {
    std::vector<QString> chain;
    // Each character becomes one entry, so "AAB" gives a chain of three bars.
    for (QChar c : letters)
        chain.emplace_back(c);
    editStrum([&](ZaveStrumPattern& p) { p.chain = chain; });
}

void ZaveStrumEditorModel::toggleFollow() {
    // Noted while pattern() still follows, then stored once following is off, so the editor stays
    // on the bar that was sounding. The old note must go before setFollowsPlayback() emits, or
    // switching on could first show an outdated bar.
    const QString noted = current();
    const bool follows = !m_followsPlayback;
    m_followedPattern.reset();
    setFollowsPlayback(follows);
    if (!follows)
        editStrum([&](ZaveStrumPattern& p) { p.current = noted; });
}

void ZaveStrumEditorModel::toggle(const QString& bar, int slot) {
    setFollowsPlayback(false);
    editStrum([&](ZaveStrumPattern& p) {
        // The painted bar also becomes the stored current one, so the editor shows the bar being
        // worked on.
        p.current = bar;
        p.paintContact(slot, bar, m_strokeTouch);
    });
}

void ZaveStrumEditorModel::generatePattern() {
    const ZaveStrumPattern shown = pattern();
    const bool eighths = shown.subdivision == QLatin1String("eighth");
    // Slots hidden by the subdivision keep this 0, so eighths leave no contacts on odd slots.
    std::vector<int> bar(16, 0);
    for (int slot : visibleSlots()) {
        if (slot % 4 == 0) {
            bar[size_t(slot)] = 1;
            continue;
        }
        const double r = QRandomGenerator::system()->generateDouble();
        // Beats are fixed; the rest sound with a chance of 42% in eighths, and in sixteenths 38%
        // halfway between beats and 27% on odd slots. A draw of 0.6 at slot 2 sounds in eighths
        // but not in sixteenths.
        const double threshold = eighths ? 0.58 : slot % 4 == 2 ? 0.62 : 0.73;
        bar[size_t(slot)] = r > threshold ? 1 : 0;
    }
    // Decided from the shown pattern, since the stored current bar may differ while following. The
    // new steps replace the bar on screen and leave the stored selection alone.
    const bool isA = shown.current == QLatin1String("A");
    editStrum([&](ZaveStrumPattern& p) { (isA ? p.A : p.B) = bar; });
}

void ZaveStrumEditorModel::setTitle(const QString& title) {
    editStrum([&](ZaveStrumPattern& p) { p.title = title; });
}

void ZaveStrumEditorModel::save() {
    if (ZaveSession* s = session())
        s->saveStrum();
}

void ZaveStrumEditorModel::importText(const QString& text) {
    if (ZaveSession* s = session())
        s->importStrumText(text); // runs on by itself; the session records the outcome
}

void ZaveStrumEditorModel::useStarter(const QString& key) {
    if (ZaveSession* s = session())
        s->useStrumStarter(key);
}

void ZaveStrumEditorModel::useSaved(const QString& id) {
    if (ZaveSession* s = session())
        s->useStrum(QUuid::fromString(id));
}
