/*
 * Supplies the lesson tests with valid starting objects and a way to compare errors as text.
 * ofKind() builds on scale() and adds the content its kind requires, groove() makes grooves of a
 * chosen size on top of meter(), and outcome() runs a call and reduces its result to one string.
 */
#pragma once

#include "support/TestSupport.h"

#include "Common/Error.h"
#include "Veltrane/Lessons/ZaveLessonFileError.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>


namespace lessontest {

// "ok", the file error's code name, or the sentence of a user-facing error.
inline QString outcome(const std::function<void()>& f) {
    // Exceptions of other types are not caught here; they reach gtest and fail the test.
    try {
        f();
    } catch (const ZaveLessonFileError& e) {
        return QString::fromLatin1(e.what());
    } catch (const common::UserFacingError& e) {
        return e.message();
    }
    return QStringLiteral("ok");
}

inline const QString corrupt = QStringLiteral("fileReadCorruptFile");

// A valid meter of `beats` quarter notes in one group.
inline VTMeter meter(int beats) { return VTMeter{beats, 4, {beats}}; }

inline ZaveLessonMaterial scale() {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("scale");
    m.root = 2;
    m.collection = QStringLiteral("Major");
    m.modeIndex = 1;
    m.family = QStringLiteral("CAGED");
    m.positionIndex = 0;
    m.tempo = 96;
    return m;
}

inline ZaveLessonMaterial ofKind(const char* kind) {
    ZaveLessonMaterial m = scale();
    m.kind = QString::fromUtf8(kind);
    if (m.kind == QLatin1String("chord") || m.kind == QLatin1String("progression"))
        m.harmony = ZaveHarmony();
    if (m.kind == QLatin1String("strum"))
        m.strum = ZaveStrumPattern::makeDefault();
    if (m.kind == QLatin1String("groove")) {
        ZaveGroove g;
        // The id is new on every call, so two grooves built alike still differ in it; compare
        // against the same object.
        g.id = QUuid::createUuid();
        g.meter = meter(4);
        g.measures = {ZaveGrooveMeasure::blank(QStringLiteral("m1"), g.meter)};
        m.groove = g;
    }
    return m;
}

// A groove of `bars` bars, each of `beats` beats of `steps` cells.
inline ZaveGroove groove(int bars, int beats, int steps) {
    ZaveGroove g;
    g.id = QUuid::createUuid();
    g.meter = meter(beats);
    for (int b = 0; b < bars; ++b) {
        auto m = ZaveGrooveMeasure::blank(QStringLiteral("m%1").arg(b), g.meter);
        // One entry per beat: 5 beats of 4 steps give {4, 4, 4, 4, 4}.
        m.subdivisions.assign(size_t(beats), steps);
        g.measures.push_back(m);
    }
    return g;
}

} // namespace lessontest
