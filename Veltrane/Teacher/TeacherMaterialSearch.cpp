// Finding materials for a typed or spoken phrase: word matching on a normal form of the query
// and of each material's title, aliases and diagram kind, with kind filters and a ranking that
// prefers exact and prefix matches and newer catalogue revisions.

#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <QCollator>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace {

// Lower case without accents, the way a case- and diacritic-insensitive fold reads it, one
// character at a time (a whole-text normalisation per title would dominate the search).
QString searchFold(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += (u >= 'A' && u <= 'Z') ? QChar(u + 32) : c;
            continue;
        }
        // A free-standing combining accent is dropped, so "e" followed by U+0301 folds to "e",
        // just like the single character "é".
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        QChar base = c;
        // Only canonical decompositions are opened, and their first character is kept: "é" splits
        // into "e" and an accent and yields "e". A compatibility form such as "²" stays as it is.
        if (c.decompositionTag() == QChar::Canonical) {
            const QString parts = c.decomposition();
            if (!parts.isEmpty())
                base = parts.front();
        }
        out += base.toCaseFolded();
    }
    return out;
}

bool searchWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// "eb" → "e flat" and "am" → "a minor" for whole words of a letter a–g and "b" or "m".
QString searchSpellLetterWords(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // The pair must be a whole word: "am" becomes "a minor", while "am7" and "amber" stay as
        // they are. The bounds are tested before s[i + 1] and s[i + 2] are read, so a pair at the
        // very end still counts.
        if (c >= u'a' && c <= u'g' && i + 1 < n && (s[i + 1] == u'b' || s[i + 1] == u'm')
            && (i == 0 || !searchWordChar(s[i - 1])) && (i + 2 >= n || !searchWordChar(s[i + 2]))) {
            out += c;
            out += s[i + 1] == u'b' ? QLatin1String(" flat") : QLatin1String(" minor");
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

namespace {

QStringList searchWords(const QString& normalized) {
    return normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The query's root phrase, or a text's leading root: a letter word, with "sharp" or "flat".
QString searchLeadingRoot(const QStringList& words, bool lettersOnly) {
    if (words.isEmpty())
        return {};
    static const QStringList letters{"a", "b", "c", "d", "e", "f", "g"};
    // With lettersOnly, a query such as "blues" gives an empty root, which run reads as no root
    // filter. Stored texts are read without it, so their first word is returned whatever it is.
    if (lettersOnly && !letters.contains(words[0]))
        return {};
    // The accidental belongs to the root: "c sharp minor" gives "c sharp", so a query for "c" does
    // not match a title led by it.
    if (words.size() > 1 && (words[1] == QLatin1String("sharp") || words[1] == QLatin1String("flat")))
        return words[0] + QLatin1Char(' ') + words[1];
    return words[0];
}

} // namespace

// Query and stored texts must both pass through here, because run compares the results by plain
// equality. The order matters: symbols and letter words are spelled out first, since the pitch
// table below looks for the spelled form. "D♭ Scale" becomes "d flat scale" and then "c sharp
// scale".
QString TeacherMaterialCatalog::normalize(const QString& text) {
    QString s = searchFold(text);
    // Each replacement runs only where its text can occur: most titles need none of them.
    if (s.contains(u'♭'))
        s.replace(QStringLiteral("♭"), QStringLiteral(" flat "));
    if (s.contains(u'♯'))
        s.replace(QStringLiteral("♯"), QStringLiteral(" sharp "));
    if (s.contains(u'#'))
        s.replace(QStringLiteral("#"), QStringLiteral(" sharp "));
    s = searchSpellLetterWords(s);
    if (s.contains(QLatin1String("flat")) || s.contains(QLatin1String("sharp"))) {
        // Brings equal pitches to one spelling, so "Db" and "C#" meet at "c sharp". No result in
        // this table is itself a source, so the order of the pairs does not matter.
        static const std::pair<const char*, const char*> enharmonic[] = {
            {"d flat", "c sharp"}, {"d sharp", "e flat"}, {"g flat", "f sharp"}, {"g sharp", "a flat"}, {"a sharp", "b flat"}};
        for (const auto& [from, to] : enharmonic)
            s.replace(QLatin1String(from), QLatin1String(to));
    }
    if (s.contains(QLatin1String("notes"))) {
        // Has to run before punctuation is dropped below, since one of the phrases contains a
        // slash.
        for (const char* phrase : {"three notes per string", "3 notes per string", "3 notes/string"})
            s.replace(QLatin1String(phrase), QLatin1String("3nps"));
    }

    QString out;
    out.reserve(s.size());
    // A run of other characters becomes one blank, written only when a letter or digit follows, so
    // the result has no leading, trailing or double blanks: "12-bar blues!" gives "12 bar blues".
    bool pendingBlank = false;
    for (const QChar c : s) {
        if (c.isLetterOrNumber()) {
            if (pendingBlank && !out.isEmpty())
                out += QLatin1Char(' ');
            pendingBlank = false;
            out += c;
        } else {
            pendingBlank = true;
        }
    }
    return out;
}

// The words of title, aliases and kind are pooled, so a query may take one word from the title and
// another from an alias. The texts are also kept whole for the exact-match bonus.
TeacherMaterialSearchIndex::Entry TeacherMaterialSearchIndex::prepare(const TeacherMaterial& m) {
    Entry e;
    e.kind = m.diagram ? m.diagram->kind : QString();
    e.title = TeacherMaterialCatalog::normalize(m.title);
    e.texts << e.title;
    for (const QString& alias : m.aliases.value_or(QStringList{}))
        e.texts << TeacherMaterialCatalog::normalize(alias);
    e.texts << TeacherMaterialCatalog::normalize(e.kind);
    // The set removes duplicates and leaves the words sorted, which the binary search in run
    // requires.
    std::set<QString> words;
    for (const QString& t : e.texts) {
        const QStringList split = searchWords(t);
        e.leadingRoots << searchLeadingRoot(split, false);
        for (const QString& w : split)
            words.insert(w);
    }
    e.words.assign(words.begin(), words.end());
    return e;
}

TeacherMaterialSearchIndex::TeacherMaterialSearchIndex(std::vector<TeacherMaterial> materials)
    : m_materials(std::move(materials)) {
    // Entries follow the order of m_materials, since search uses one index for both.
    m_entries.reserve(m_materials.size());
    for (const TeacherMaterial& m : m_materials)
        m_entries.push_back(prepare(m));
}

std::vector<TeacherMaterial> TeacherMaterialSearchIndex::search(const QString& query, int limit) const {
    return run(query, m_materials, limit, [&](std::size_t i) -> const Entry& { return m_entries[i]; });
}

// The entry callback is asked at most once per material, and its reference is used only until the
// next call, so a caller may reuse one buffer for all of them.
std::vector<TeacherMaterial> TeacherMaterialSearchIndex::run(const QString& query,
                                                            const std::vector<TeacherMaterial>& materials, int limit,
                                                            const std::function<const Entry&(std::size_t)>& entry) {
    std::vector<TeacherMaterial> out;
    if (limit <= 0)
        return out;
    const QString q = TeacherMaterialCatalog::normalize(query);
    const QStringList words = searchWords(q);
    // A query without letters or digits offers blues titles instead, matched on the raw,
    // case-sensitive title and in list order.
    if (words.isEmpty()) {
        for (const TeacherMaterial& m : materials) {
            if (int(out.size()) == limit)
                break;
            if (m.title.startsWith(QStringLiteral("Minor 12-bar blues")) || m.title.startsWith(QStringLiteral("12-bar blues")))
                out.push_back(m);
        }
        return out;
    }
    // Naming just one of "scale" and "chord" restricts the kind; naming both asks for a
    // progression instead.
    const bool hasScale = words.contains(QStringLiteral("scale"));
    const bool hasChord = words.contains(QStringLiteral("chord"));
    const bool scaleWanted = hasScale && !hasChord;
    const bool chordWanted = hasChord && !hasScale;
    const bool progressionWanted =
        words.contains(QStringLiteral("progression")) || words.contains(QStringLiteral("blues")) || (hasChord && hasScale);
    const bool arpeggioWanted = words.contains(QStringLiteral("arpeggio"));
    const QString rootPhrase = searchLeadingRoot(words, true);

    struct Scored {
        const TeacherMaterial* material;
        qint64 score;
    };
    std::vector<Scored> found;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const TeacherMaterial& m = materials[i];
        const QString kind = m.diagram ? m.diagram->kind : QString();
        if (scaleWanted && kind != QLatin1String("scale"))
            continue;
        if (chordWanted && kind != QLatin1String("chord"))
            continue;
        if (progressionWanted && kind != QLatin1String("progression"))
            continue;
        // The kind filters stand before this call because the uncached search normalizes the whole
        // material here.
        const Entry& e = entry(i);
        if (scaleWanted && e.title.contains(QStringLiteral("arpeggio")))
            continue;
        if (arpeggioWanted && !e.title.contains(QStringLiteral("arpeggio")))
            continue;
        if (!rootPhrase.isEmpty() && !e.leadingRoots.contains(rootPhrase))
            continue;
        // Each query word must equal a whole stored word: "pent" does not find "pentatonic".
        if (!std::all_of(words.begin(), words.end(),
                         [&](const QString& w) { return std::binary_search(e.words.begin(), e.words.end(), w); }))
            continue;
        // Bonuses are added to the revision, taken as 1 when none is set. At revision 3, an exact
        // title scores 3 + 100 + 30 = 133, an exact alias alone 103, and a title that only begins
        // with the query 33.
        qint64 score = m.catalogueRevision.value_or(1);
        if (e.texts.contains(q))
            score += 100;
        if (e.title.startsWith(q))
            score += 30;
        found.push_back({&m, score});
    }

    // Equal scores fall back to the title, with digit runs compared by value, so "Position 2"
    // comes before "Position 10". Equal titles keep list order.
    QCollator collator(TeacherEnvironment::current().locale);
    collator.setNumericMode(true);
    std::stable_sort(found.begin(), found.end(), [&](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return collator.compare(a.material->title, b.material->title) < 0;
    });
    for (const Scored& s : found) {
        if (int(out.size()) == limit)
            break;
        out.push_back(*s.material);
    }
    return out;
}

std::vector<TeacherMaterial> TeacherMaterialCatalog::search(const QString& query,
                                                            const std::vector<TeacherMaterial>& materials, int limit) {
    // The whole catalogue is searched through its normal forms made once, on first use.
    if (TeacherMaterialCatalog::isCatalogue(materials)) {
        // Built from the catalogue passed in on the first call and kept for the life of the
        // program; later calls search that copy, not their argument.
        static const TeacherMaterialSearchIndex catalogue(materials);
        return catalogue.search(query, limit);
    }
    // Each material's normal forms are made only when its kind passes the filters.
    std::optional<TeacherMaterialSearchIndex::Entry> held;
    return TeacherMaterialSearchIndex::run(query, materials, limit, [&](std::size_t i) -> const TeacherMaterialSearchIndex::Entry& {
        held = TeacherMaterialSearchIndex::prepare(materials[i]);
        return *held;
    });
}
