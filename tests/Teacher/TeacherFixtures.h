/*
 * Builds the records the teacher tests start from and pins the surroundings that affect their
 * results: time zone, locale, settings and clock. The record functions derive ids from a small
 * number, so a test can name a lesson or material again without keeping it. FixedEnvironment
 * changes process-wide state in its constructor and puts it back in its destructor, so it must
 * outlive the code that depends on it.
 */
#pragma once

// Small records and a fixed environment shared by the teacher tests.

#include "support/TestSupport.h"

#include "Common/Clock.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherLesson.h"

#include <QTimeZone>

#include <memory>

namespace teacherfixtures {

// While it lives: the zone America/New_York, the locale en_US, settings in memory and a
// virtual clock at 2026-01-01T00:00:00Z.
class FixedEnvironment {
public:
    FixedEnvironment(const QByteArray& zone = "America/New_York")
        : m_settings(std::make_shared<TeacherMemorySettings>()) {
        // The environment shares ownership of the settings, so a value changed through settings()
        // is seen by the code under test.
        TeacherEnvironment::install({QTimeZone(zone), QLocale(QLocale::English, QLocale::UnitedStates), m_settings});
        common::Clock::install(&m_clock);
    }
    // The clock was installed by address. This body runs before the members are destroyed, so the
    // global pointer is cleared while m_clock still exists.
    ~FixedEnvironment() {
        common::Clock::install(nullptr);
        TeacherEnvironment::restoreSystem();
    }
    // A copy would reset the global clock and environment when it went away, while the first
    // object was still in use.
    FixedEnvironment(const FixedEnvironment&) = delete;
    FixedEnvironment& operator=(const FixedEnvironment&) = delete;

    TeacherMemorySettings& settings() { return *m_settings; }
    common::VirtualClock& clock() { return m_clock; }

private:
    std::shared_ptr<TeacherMemorySettings> m_settings;
    common::VirtualClock m_clock;
};

using testsupport::outcome;

inline TeacherDate date(const char* iso) { return TeacherDate::fromDateTime(testsupport::at(iso)); }

inline TeacherStudent student(int n = 1, const QString& name = QStringLiteral("Ada Lovelace")) {
    return {testsupport::uuid(n), name, QStringLiteral("ada@example.com"), QStringLiteral("Guitar"),
            QStringLiteral("Barre chords")};
}

// The number sets both the id and the link: material(3) has uuid(1003) and a link ending in #m3.
// Calling it again with another title gives the same material renamed.
inline TeacherMaterial material(int n, const QString& title = QStringLiteral("C major scale")) {
    return {testsupport::uuid(1000 + n), title,
            QStringLiteral("https://example.com/veltrane/lesson/#m%1").arg(n), std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// A complete result for the lesson, addressed to the student's e-mail.
inline TeacherResult result(const QUuid& lessonID, const TeacherStudent& to = student()) {
    TeacherResult r;
    r.id = lessonID.toString(QUuid::WithoutBraces);
    r.transcript = QStringLiteral("We worked on the C major scale and barre chords today.");
    r.privateNotes = QStringLiteral("Left hand tension.");
    r.wrapUp = QStringLiteral("Great work on barre chords today.");
    r.practiceSteps = {QStringLiteral("Scale at 80 BPM")};
    r.emailTo = to.email;
    r.emailSubject = QStringLiteral("Your lesson wrap-up");
    r.emailBody = QStringLiteral("Hi Ada,\n\nGreat work on barre chords today.");
    // Sixty-four equal letters have the length of a digest but are not computed from the content,
    // so tests may change the result freely.
    r.digest = QString(64, QLatin1Char('a'));
    return r;
}

// lesson(1) has uuid(101). The default creation time is 10:00 on March 4 in New York, which is why
// many tests expect the subject "3/4 wrap-up".
inline TeacherLesson lesson(int n, const TeacherStudent& who = student(), const char* created = "2026-03-04T15:00:00Z") {
    TeacherLesson l;
    l.id = testsupport::uuid(100 + n);
    l.student = who;
    l.createdAt = date(created);
    l.state = teacherstate::ready;
    return l;
}

inline TeacherLesson savedLesson(int n, const TeacherStudent& who = student()) {
    TeacherLesson l = lesson(n, who);
    l.state = teacherstate::saved;
    l.result = result(l.id, who);
    return l;
}

} // namespace teacherfixtures
