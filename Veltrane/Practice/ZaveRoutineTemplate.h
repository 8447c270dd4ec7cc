#pragma once

#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Practice/ZaveRoutine.h"

#include <QString>
#include <optional>
#include <vector>

// A built-in starting routine: catalogue ideas with suggested minutes. Never stored as
// such; adding one makes an ordinary routine of the student's.
struct ZaveRoutineTemplate {
    struct Part {
        QString ideaID;
        qint64 minutes = 0;

        bool operator==(const Part&) const = default;

        // The first catalogue idea with this id ("dorian" is not in the catalogue).
        std::optional<ZavePracticeIdea> idea() const;
    };

    QString id;
    QString title;
    QString detail;
    std::vector<Part> parts;

    bool operator==(const ZaveRoutineTemplate&) const = default;

    // The eight starting routines.
    static const std::vector<ZaveRoutineTemplate>& all();

    // A new routine "My <title>" with one step per part and fresh ids, or
    // ZaveStoreError::invalidDocument; never a partial routine.
    ZaveRoutine makeRoutine() const;
};
