/*
 * Picks the kept lessons whose assigned material suits the chosen destination and turns them into
 * rows. assignments() hands the session's list to listed(), which asks kinds() what to accept. No
 * result is cached, so a new destination or a change in the kept lessons has only to emit changed
 * for views to fetch fresh rows.
 */
#include "Veltrane/Lessons/screens/ZaveTeacherAssignmentsModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QVariantMap>

#include <algorithm>

void ZaveTeacherAssignmentsModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::keptLessonsChanged, this, &ZaveTeacherAssignmentsModel::changed);
    emit changed();
}

void ZaveTeacherAssignmentsModel::setDestination(const QString& destination) {
    if (destination == m_destination)
        return;
    m_destination = destination;
    emit changed();
}

QStringList ZaveTeacherAssignmentsModel::kinds(const QString& destination) {
    if (destination == QLatin1String("rhythm"))
        return {QStringLiteral("groove"), QStringLiteral("strum")};
    return {QStringLiteral("chord"), QStringLiteral("scale"), QStringLiteral("circle"), QStringLiteral("progression")};
}

// The result points into `kept`, so it is usable only while that vector lives and is not modified.
// Lessons without assigned material are left out.
std::vector<const KeptLessonWrapUp*> ZaveTeacherAssignmentsModel::listed(const std::vector<KeptLessonWrapUp>& kept,
                                                                         const QString& destination) {
    const QStringList shown = kinds(destination);
    std::vector<const KeptLessonWrapUp*> list;
    for (const KeptLessonWrapUp& k : kept)
        if (k.assignedMaterial && shown.contains(k.assignedMaterial->kind))
            list.push_back(&k);
    std::stable_sort(list.begin(), list.end(),
                     [](const KeptLessonWrapUp* a, const KeptLessonWrapUp* b) { return a->keptAt > b->keptAt; });
    return list;
}

QVariantList ZaveTeacherAssignmentsModel::assignments() const {
    QVariantList rows;
    if (!session())
        return rows;
    for (const KeptLessonWrapUp* k : listed(session()->keptLessons(), m_destination))
        rows << QVariantMap{{QStringLiteral("id"), common::uuids::upper(k->id)}, {QStringLiteral("title"), k->title}};
    return rows;
}
