#pragma once

// What the paired work's parts (TeacherPairedWork*.cpp: the roster, the history, the device
// transcript and a lesson's road) share. Internal to the teacher library.

#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherLedger.h"

#include <QUuid>

#include <algorithm>
#include <memory>
#include <optional>

namespace teacherpaired {

inline bool pairedGone(const std::weak_ptr<bool>& alive) {
    const auto flag = alive.lock();
    return !flag || !*flag;
}

inline TeacherError pairedReopen() {
    return TeacherError::invalid(QStringLiteral("Reopen the saved teacher library before making changes."));
}

inline const TeacherLesson* pairedFind(const TeacherLedger& ledger, const QUuid& id) {
    const auto it = std::find_if(ledger.lessons.begin(), ledger.lessons.end(),
                                 [&](const TeacherLesson& l) { return l.id == id; });
    return it == ledger.lessons.end() ? nullptr : &*it;
}

inline std::optional<TeacherLesson> pairedCopy(const TeacherLedger& ledger, const QUuid& id) {
    const TeacherLesson* lesson = pairedFind(ledger, id);
    return lesson ? std::optional<TeacherLesson>(*lesson) : std::nullopt;
}

inline bool pairedCompleteTranscript(const TeacherLesson& lesson) {
    return lesson.deviceTranscript && lesson.deviceTranscript->complete;
}

} // namespace teacherpaired
