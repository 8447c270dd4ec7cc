#pragma once

// What the paired work's parts (TeacherPairedWork*.cpp: the roster, the history, the device
// transcript and a lesson's road) share. Internal to the teacher library.

#include "Veltrane/Teacher/TeacherClient.h"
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

// The sentence for a failed sync: a changed certificate says so, as a lesson's processing does;
// any other failure says `otherwise`.
inline QString pairedSyncFailure(const std::exception_ptr& failure, const QString& otherwise) {
    try {
        std::rethrow_exception(failure);
    } catch (const TeacherNetworkError& e) {
        if (e.code() == TeacherNetworkError::Code::certificateChanged)
            return e.message();
    } catch (...) {
    }
    return otherwise;
}

} // namespace teacherpaired
