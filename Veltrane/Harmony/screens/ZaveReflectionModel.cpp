/*
 * Derives the prompts, word list and note from the session's harmony on each read and caches none
 * of them, so a changed signal is enough to refresh a view. Edits to the words and the note go
 * through the session's editComposition and emit nothing here; the refresh comes from
 * compositionChanged, which follow() forwards. The number of moods offered is local state, so
 * moreWords() emits changed itself.
 */
#include "Veltrane/Harmony/screens/ZaveReflectionModel.h"

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QTextBoundaryFinder>

#include <algorithm>

ZaveReflectionModel::ZaveReflectionModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveReflectionModel::follow(ZaveSession* s) {
    // The signal goes out even without a session, so that views reread the getters, which then
    // give empty texts and no chosen words.
    if (s)
        connect(s, &ZaveSession::compositionChanged, this, &ZaveReflectionModel::changed);
    emit changed();
}

const QStringList& ZaveReflectionModel::moods() {
    // Order matters, since words() offers a prefix of this list: 8 words at first, then 14, then
    // all 20.
    static const QStringList words{"Warm",     "Restless", "Dark",     "Dreamy",     "Bright",     "Open",   "Tense",
                                   "Calm",     "Floating", "Grounded", "Spacious",   "Heavy",      "Tender", "Mysterious",
                                   "Unresolved", "Hopeful", "Uneasy",  "Nostalgic",  "Urgent",     "Still"};
    return words;
}

QString ZaveReflectionModel::ownWord(const QString& typed) {
    const QString trimmed = typed.trimmed();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype end = 0;
    while (count < 24 && graphemes.toNextBoundary() >= 0) {
        // Stored inside the loop because the finder's position becomes -1 once it runs past the
        // end. Cutting at a grapheme boundary keeps an emoji made of several code units whole.
        // Thirty plain letters give 24; blank input leaves 0 and an empty word.
        end = graphemes.position();
        ++count;
    }
    return trimmed.left(end);
}

// Points into the session's own composition, so fetch it for each read rather than keeping it.
const ZaveHarmony* ZaveReflectionModel::harmony() const { return session() ? &session()->composition().harmony : nullptr; }

bool ZaveReflectionModel::isProgression() const { return harmony() && harmony()->view == QLatin1String("progression"); }

std::vector<QString> ZaveReflectionModel::chosen() const {
    return harmony() ? harmony()->reflectionWords.value_or(std::vector<QString>{}) : std::vector<QString>{};
}

QString ZaveReflectionModel::title() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    if (isProgression())
        return QStringLiteral("Context changes the feeling.");
    // A degree outside 0–6 moves to the nearest end, so 9 reads as 6.
    const int degree = std::clamp(h->selectedDegree, 0, 6);
    return h->scaleNames()[std::size_t(degree)] + QStringLiteral(" · ") + h->modeName(degree);
}

QString ZaveReflectionModel::explanation() const {
    const ZaveHarmony* h = harmony();
    if (!h)
        return {};
    if (isProgression())
        return QStringLiteral("Listen to each chord as part of a sentence. The same chord can feel completely different "
                              "depending on what comes before and after it.");
    const int degree = std::clamp(h->selectedDegree, 0, 6);
    // The double modulo brings a negative key into 0–11: -1 becomes 11.
    return QStringLiteral("Use the notes of ") + ZaveHarmony::noteName(((h->keyPc % 12) + 12) % 12) + QLatin1Char(' ')
        + (h->palette == ZaveHarmonyPalette::minor ? QStringLiteral("minor") : QStringLiteral("major"))
        + QStringLiteral(", but let ") + h->scaleNames()[std::size_t(degree)] + QStringLiteral(" feel like home.");
}

QString ZaveReflectionModel::followUp() const {
    if (chosen().empty())
        return {};
    return isProgression()
        ? QStringLiteral("Now move that chord somewhere else in the progression. Does your word still fit?")
        : QStringLiteral("Play it again. Which note, interval, or part of the timbre seems to contribute most to that feeling?");
}

QVariantList ZaveReflectionModel::words() const {
    const std::vector<QString> picked = chosen();
    const QStringList shown = moods().mid(0, m_moodCount);
    auto isChosen = [&](const QString& w) { return std::find(picked.begin(), picked.end(), w) != picked.end(); };
    QVariantList out;
    for (const QString& w : shown)
        out.push_back(QVariantMap{{QStringLiteral("word"), w}, {QStringLiteral("chosen"), isChosen(w)}});
    // Chosen words outside the offered prefix follow it: own words and moods not yet offered. With
    // 8 moods shown, a chosen Floating, the ninth, sits here until moreWords() brings it into the
    // prefix.
    QStringList extra;
    for (const QString& w : picked)
        if (!shown.contains(w) && !extra.contains(w)) {
            extra << w;
            out.push_back(QVariantMap{{QStringLiteral("word"), w}, {QStringLiteral("chosen"), true}});
        }
    return out;
}

QString ZaveReflectionModel::note() const { return harmony() ? harmony()->reflectionNote.value_or(QString()) : QString(); }

void ZaveReflectionModel::moreWords() {
    m_moodCount = std::min(m_moodCount + 6, int(moods().size()));
    emit changed();
}

void ZaveReflectionModel::toggleWord(const QString& word) {
    if (!session())
        return;
    session()->editComposition([word](ZaveComposition& c) {
        std::vector<QString> list = c.harmony.reflectionWords.value_or(std::vector<QString>{});
        const auto found = std::find(list.begin(), list.end(), word);
        // Removes all stored copies, so one tap clears a word even if the list holds it twice.
        if (found != list.end())
            list.erase(std::remove(list.begin(), list.end(), word), list.end());
        else
            list.push_back(word);
        c.harmony.reflectionWords = std::move(list);
    });
}

bool ZaveReflectionModel::addWord(const QString& typed) {
    const QString word = ownWord(typed);
    if (word.isEmpty())
        return false;
    if (session())
        session()->editComposition([word](ZaveComposition& c) {
            std::vector<QString> list = c.harmony.reflectionWords.value_or(std::vector<QString>{});
            // The comparison is exact, so warm can be added beside Warm.
            if (std::find(list.begin(), list.end(), word) == list.end())
                list.push_back(word);
            c.harmony.reflectionWords = std::move(list);
        });
    return true;
}

void ZaveReflectionModel::setNote(const QString& text) {
    // A missing note reads as empty, so writing empty text over it makes no edit.
    if (session() && text != note())
        session()->editComposition([text](ZaveComposition& c) { c.harmony.reflectionNote = text; });
}
