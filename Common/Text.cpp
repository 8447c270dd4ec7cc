/*
 * Counts and cuts text at grapheme boundaries, so that a combining accent or a joined emoji is not
 * split, and turns titles into file names.
 */
#include "Common/Text.h"

#include <QTextBoundaryFinder>

namespace common::text {

qsizetype characterCount(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString trimmed(const QString& text) { return text.trimmed(); }

// For e + combining accent + x and a count of 1, the first boundary is at 2, so both code units of
// the accented letter are kept. A count beyond the end gives the whole text.
QString prefixCharacters(const QString& text, qsizetype count) {
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype pos = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        pos = next;
        ++seen;
    }
    return text.left(pos);
}

QString suffixCharacters(const QString& text, qsizetype count) {
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype seen = 0;
    qsizetype pos = text.size();
    while (seen < count) {
        const qsizetype previous = finder.toPreviousBoundary();
        // Reaching 0 means that the whole text is needed: "abc" with a count of 2 stops at 1 and
        // gives "bc", while 3 arrives here.
        if (previous <= 0)
            return text;
        pos = previous;
        ++seen;
    }
    return text.mid(pos);
}

QString readableFileName(const QString& title, const QString& fallback, const QString& suffix) {
    QString name;
    // simplified() has already made tabs and line breaks into spaces, so they do not become "-".
    for (const QChar c : title.simplified())
        name += c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c) ? QLatin1Char('-') : c;
    name = name.simplified();
    // Trimming after each dot also uncovers dots behind spaces: ". .a" ends as "a".
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    if (name.isEmpty())
        name = fallback;
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

} // namespace common::text
