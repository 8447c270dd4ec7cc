/*
 * Turns a practice session into readable text and tells whether anything has been done in it.
 * output() collects its lines in one list and puts an empty line before each block after the
 * first, so an absent block leaves no gap.
 */
#include "Veltrane/Practice/ZavePracticeRun.h"

#include "Veltrane/Speech/ZaveDuration.h"

// A goal or notes made only of white space count as nothing here, while output() still prints
// them.
bool ZavePracticeRun::holdsNothing() const {
    return elapsedSeconds <= 0 && takes.empty() && nextTasks.empty() && goal.trimmed().isEmpty()
           && notes.trimmed().isEmpty() && !finishedAt;
}

QString ZavePracticeRun::displayTitle() const {
    return practicetext::isBlank(title) ? QStringLiteral("Practice Idea") : title;
}

QString ZavePracticeRun::output() const {
    QStringList lines{displayTitle(), QStringLiteral("Practice time: ") + ZaveDuration::label(elapsedSeconds)};
    auto section = [&lines](const char* heading, const QString& body) {
        lines << QString() << QString::fromUtf8(heading) << body;
    };
    if (modeStudy) {
        // A mode study takes the place of the stored guide: its guide is computed from the current
        // tonic and mode.
        lines << QString() << QStringLiteral("Mode exploration") << modeStudy->summary() << modeStudy->guide().help();
    } else if (guide) {
        section("Try this", guide->help());
    }
    if (chordStudy)
        section("Chord exploration", chordStudy->summary());
    if (!goal.isEmpty())
        section("Goal", goal);
    if (!notes.isEmpty())
        section("Notes", notes);
    if (!takes.empty()) {
        lines << QString() << QStringLiteral("Takes");
        for (size_t i = 0; i < takes.size(); ++i) {
            const auto& take = takes[i];
            // Takes are numbered from 1 in list order. "linked recording" says only that an id is
            // stored, not that the recording was found.
            QString line = QString::number(qulonglong(i + 1)) + QStringLiteral(" · ") + ZaveDuration::label(take.elapsedSeconds)
                + (take.recordingID ? QStringLiteral(" · linked recording") : QStringLiteral(" · marker"));
            if (!take.note.isEmpty())
                line += QStringLiteral(" · ") + take.note;
            lines << line;
        }
    }
    if (!nextTasks.empty()) {
        lines << QString() << QStringLiteral("Next practice");
        for (const auto& task : nextTasks)
            lines << (task.keptAt ? QStringLiteral("Kept: ") : QStringLiteral("Draft: ")) + task.text;
    }
    return lines.join(QLatin1Char('\n'));
}
