/*
 * Holds the built-in starting routines and turns one into an ordinary routine. A part names its
 * catalogue idea only by id, which is looked up when the routine is made. makeRoutine() then
 * copies the idea's title and guide into a new step, and since it builds a local value, a throw at
 * any part leaves the caller with nothing half made.
 */
#include "Veltrane/Practice/ZaveRoutineTemplate.h"

#include "Common/UuidText.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <QSet>

std::optional<ZavePracticeIdea> ZaveRoutineTemplate::Part::idea() const { return ZavePracticeIdea::inCatalog(ideaID); }

const std::vector<ZaveRoutineTemplate>& ZaveRoutineTemplate::all() {
    // Built once, on the first call; later calls return a reference to the same constant vector,
    // which callers may keep.
    static const std::vector<ZaveRoutineTemplate> templates = [] {
        auto make = [](const char* id, const char* title, const char* detail,
                       std::initializer_list<std::pair<const char*, qint64>> parts) {
            ZaveRoutineTemplate t{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(detail), {}};
            for (const auto& [ideaID, minutes] : parts)
                t.parts.push_back({QString::fromUtf8(ideaID), minutes});
            return t;
        };
        // Each pair is an idea id and its minutes; the first routine comes to 3 + 4 + 5 + 3 = 15.
        // Ids may not repeat within a routine, though two routines may share one, as with "beat".
        return std::vector<ZaveRoutineTemplate>{
            make("listen-then-play", "Listen, then play", "Let your ears and voice get there before your fingers.",
                 {{"beat", 3}, {"voice", 4}, {"copy-ear", 5}, {"space", 3}}),
            make("find-your-pocket", "Find your pocket", "Move with the pulse, then explore where your part sits.",
                 {{"walk", 2}, {"beat", 3}, {"subdivide", 4}, {"behind-ahead", 6}}),
            make("ease-into-playing", "Ease into playing", "Slow down, notice effort, and stay with one small thing.",
                 {{"slow", 3}, {"repeat", 4}, {"dynamics", 3}}),
            make("one-small-idea", "One small idea", "Make a little material say more, without chasing more notes.",
                 {{"three-notes", 4}, {"motif", 6}, {"space", 4}, {"register", 3}, {"free", 3}}),
            make("hear-the-harmony", "Hear the harmony", "Hear structure, color, tension and release against a chord.",
                 {{"chord-tones", 5}, {"target-third", 4}, {"one-note", 5}, {"question-note", 6}}),
            make("change-what-feels-home", "Change what feels like home",
                 "Keep your ears on the center while the same notes change character.",
                 {{"drone-center", 5}, {"explore-modes", 5}, {"sing-root", 5}}),
            make("chord-everywhere", "The chord, everywhere", "Find familiar sounds outside your familiar shapes.",
                 {{"see-chord-everywhere", 8}, {"one-string", 4}, {"guide-tones", 5}, {"transpose", 3}}),
            make("rhythm-into-music", "Turn rhythm into music",
                 "Start with a rhythm, move it, then give it a harmonic setting.",
                 {{"rhythm-only", 4}, {"rhythm-shift", 4}, {"context", 4}, {"motif", 3}}),
        };
    }();
    return templates;
}

ZaveRoutine ZaveRoutineTemplate::makeRoutine() const {
    QSet<QString> ideaIDs;
    for (const auto& part : parts)
        ideaIDs.insert(part.ideaID);
    // The set drops repeated ids, so a smaller set means a duplicate: four parts with "beat" twice
    // leave 3 ids, and 3 < 4 throws.
    if (parts.empty() || size_t(ideaIDs.size()) < parts.size())
        throw ZaveStoreError::invalidDocument(QStringLiteral("Incomplete starting routine"));

    ZaveRoutine routine;
    for (const auto& part : parts) {
        const auto idea = part.idea();
        // The idea is tested first because the lines below dereference it.
        if (!idea || part.minutes < 1 || part.minutes > 720)
            throw ZaveStoreError::invalidDocument(QStringLiteral("Missing routine idea or invalid duration"));
        ZavePracticeGuide guide = idea->guide();
        guide.validate();
        // Each step gets a new id and no setup, and owns its copy of the guide.
        routine.steps.push_back({common::uuids::make(), idea->title, part.minutes, std::nullopt, std::move(guide)});
    }
    routine.id = common::uuids::make();
    routine.title = QStringLiteral("My ") + title;
    // This id is the template's own. Adding one template twice gives two routines with different
    // ids and the same source.
    routine.sourceTemplateID = id;
    return routine;
}
