#pragma once

// The device's zone, the user's locale and the settings the teacher side reads, in one place
// that tests set.

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <map>

#include <memory>
#include <optional>

// Text settings by key, as the platform keeps user defaults.
class TeacherSettings {
public:
    virtual ~TeacherSettings() = default;
    // The text under key; a missing key or a value that is not text is absent.
    virtual std::optional<QString> text(const QString& key) const = 0;
    virtual void setText(const QString& key, const QString& value) = 0;
};

// The application's settings (QSettings).
class TeacherSystemSettings final : public TeacherSettings {
public:
    std::optional<QString> text(const QString& key) const override;
    void setText(const QString& key, const QString& value) override;
};

// Settings held in memory, for tests.
class TeacherMemorySettings final : public TeacherSettings {
public:
    std::optional<QString> text(const QString& key) const override;
    void setText(const QString& key, const QString& value) override;
    void remove(const QString& key);

private:
    std::map<QString, QString> m_values;
};

struct TeacherEnvironment {
    QTimeZone zone;
    QLocale locale;
    std::shared_ptr<TeacherSettings> settings;

    // The zone the teacher's times are shown in: the system's, or, where the system names a zone
    // this computer does not know, the one the teacher chose for a lesson time (UTC until then).
    QTimeZone shownZone() const;
    // Where the chosen zone is kept.
    static inline const QString chosenZoneKey = QStringLiteral("teacher.timeZone");

    // The system's zone, locale and settings unless a test installed others.
    static const TeacherEnvironment& current();
    static void install(TeacherEnvironment environment);
    static void restoreSystem();
};
