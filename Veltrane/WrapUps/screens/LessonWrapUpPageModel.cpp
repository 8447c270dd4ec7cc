/*
 * Turns the session's active lesson into a draft id text, worked out again whenever the active
 * lesson or the drafts change.
 */
#include "Veltrane/WrapUps/screens/LessonWrapUpPageModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"

void LessonWrapUpPageModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::activeLessonIDChanged, this, &LessonWrapUpPageModel::refresh);
        connect(s, &ZaveSession::lessonDraftsChanged, this, &LessonWrapUpPageModel::refresh);
    }
    // Without a session this empties the id.
    refresh();
}

void LessonWrapUpPageModel::refresh() {
    QString id;
    if (session())
        if (const auto index = session()->activeLessonIndex())
            id = common::uuids::upper(session()->lessonDrafts()[*index].id);
    if (id == m_activeDraftID)
        return;
    // Stored before the signal, so slots reading activeDraftID get the new id.
    m_activeDraftID = id;
    emit activeDraftIDChanged();
}
