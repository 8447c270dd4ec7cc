#pragma once

#include "Common/JsonFwd.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

// A lesson handed to a student as a "vtlesson" file or a link. The only place where the
// byte form of the document, the link and the file is decided. Lessons are not
// authenticated: where one came from is never checked, only whether it is well formed.
struct ZaveSharedLesson {
    qint64 version = 1;
    QUuid id;
    QString title;
    QString recap;
    QString notes;
    std::vector<QString> tasks;
    std::optional<ZaveLessonMaterial> material;         // kinds "scale" and "chord"
    std::optional<ZaveLessonMaterial> extendedMaterial; // every other kind

    bool operator==(const ZaveSharedLesson&) const = default;

    static constexpr qint64 maximumFileBytes = 1'048'576;
    static constexpr qsizetype maximumPayloadCharacters = 12'000;
    static constexpr qsizetype maximumLinkBytes = 12'128;
    // Host of the web site that carries lesson links: the setting "lessons.linkHost", else the
    // build's VELTRANE_LESSON_WEB_HOST; empty (no web host) when neither names a host, and
    // links are then made in the app's own scheme.
    static inline const QString linkHostKey = QStringLiteral("lessons.linkHost");
    static QString linkHost();
    // Where the setting is read from: the app's settings unless a test installs its own
    // reader (nullptr: the app's again). A reader answers nullopt for "not set".
    using LinkHostSetting = std::function<std::optional<QString>()>;
    static void installLinkHostSetting(LinkHostSetting reader);
    // Whether a link's scheme, authority and path are one of the lesson link forms: https on
    // the link host (or the host earlier builds wrote) under "/veltrane/lesson/", or
    // "zto-veltrane://lesson" with an empty path.
    static bool isLessonLinkForm(const QString& scheme, const QString& authority, const QString& path);

    // A lesson that carries one practice material; not validated.
    static ZaveSharedLesson withMaterial(const QString& materialTitle, const ZaveLessonMaterial& target, const QUuid& id);

    // A lesson from a kept wrap-up {id, title, writtenRecap, notes?, tasks[].text,
    // assignedMaterial?}: every task is listed whatever its flags. Not validated.
    template <class KeptWrapUp>
    static ZaveSharedLesson fromKept(const KeptWrapUp& kept) {
        ZaveSharedLesson lesson;
        lesson.id = kept.id;
        lesson.title = kept.title;
        lesson.recap = kept.writtenRecap;
        lesson.notes = kept.notes.value_or(QString());
        for (const auto& task : kept.tasks)
            lesson.tasks.push_back(task.text);
        if (kept.assignedMaterial)
            lesson.place(*kept.assignedMaterial);
        return lesson;
    }

    // Throws ZaveLessonFileError (fileReadCorruptFile) or the material's own errors.
    void validate() const;

    // The lesson as a message body.
    QString text() const;

    // The https lesson link; fileWriteUnknown when the payload exceeds 12000 characters.
    QString link() const;
    // The same on `host` (linkHost() read once for many links; empty: the app's own scheme).
    QString linkOn(const QString& host) const;
    // An https or app-scheme lesson link, validated; fileReadCorruptFile for a malformed link.
    static ZaveSharedLesson readLink(const QString& link);
    // The first check readLink makes: the link text is at most maximumLinkBytes of UTF-8, so
    // nothing longer is even parsed.
    static bool linkTextFits(const QString& link);
    // A local "vtlesson" file of at most 1 MiB, validated.
    static ZaveSharedLesson read(const QUrl& location);
    // Writes "Lesson-wrap-up.vtlesson" into a fresh folder of the temporary folder.
    QUrl attachment() const;
    // The "vtlesson" file's bytes, validated; fileWriteUnknown past 1 MiB.
    QByteArray fileBytes() const;

    static ZaveSharedLesson fromJson(const common::json::Value& v);
    common::json::Value toJson() const;

private:
    // Puts the material in the slot its kind belongs to and sets the version by the format rule.
    void place(const ZaveLessonMaterial& m);
    static ZaveSharedLesson decodeAndValidate(const QByteArray& bytes);
};
