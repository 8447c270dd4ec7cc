#pragma once

// What a practice tool hands the teacher's lesson bookmark, seen from the tool's own tests: a
// stand-in component in the bookmark's place that only keeps its three inputs. The teacher
// screens (and the real button) are above these folders; the shell's tests drive the real one.

#include "Veltrane/Lessons/ZaveLessonMaterial.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace bookmarktest {

// A `lessonBookmark:` value for a tool's QML, e.g. "ZaveCircleView { lessonBookmark: " + standIn() + " }".
inline QString standIn() {
    return QStringLiteral("Component { Item { objectName: \"bookmarkStandIn\"; property string title; "
                          "property var target; property string buttonTitle; implicitWidth: 80; implicitHeight: 44 } }");
}

struct Handed {
    QString title;
    QString buttonTitle;
    std::optional<ZaveLessonMaterial> target;
};

inline Handed handed(const QObject* standIn) {
    Handed out;
    if (!standIn)
        return out;
    out.title = standIn->property("title").toString();
    out.buttonTitle = standIn->property("buttonTitle").toString();
    QVariant target = standIn->property("target");
    if (target.metaType() == QMetaType::fromType<QJSValue>())
        target = target.value<QJSValue>().toVariant();
    if (target.metaType() == QMetaType::fromType<ZaveLessonMaterial>())
        out.target = target.value<ZaveLessonMaterial>();
    return out;
}

} // namespace bookmarktest
