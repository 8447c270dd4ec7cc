#pragma once

// Music words repaired from a recogniser's alternative readings: a fret heard as "fred", a
// tempo's "beats" heard as "beaks", a note name before "major scale", and strum directions that
// must match the subdivisions the teacher just stated. Every repair adds a fixed review note.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct LessonSpeechAlternative {
    QString text;              // one final segment as delivered, not trimmed
    QStringList alternatives;  // the recogniser's other readings of it, in its order

    bool operator==(const LessonSpeechAlternative&) const = default;
};

namespace LessonSpeechAlternatives {

struct Resolved {
    QString text;                 // the segments joined with no separator
    std::vector<QString> notes;   // each at most once, in the order first added
};

Resolved resolve(const std::vector<LessonSpeechAlternative>& segments);

// The strum words of a text made only of "down"/"up" (optionally after "use"); empty otherwise.
QStringList tokens(const QString& text);
// The strum words a strum-pattern description implies; empty when it implies none.
QStringList expected(const QString& description);

} // namespace LessonSpeechAlternatives
