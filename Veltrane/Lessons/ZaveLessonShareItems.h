#pragma once

// What a screen hands the share sheet: a text and a location (a local lesson file or a web
// link). Each request has a new id, so the same lesson shared twice presents a fresh sheet.

#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QUuid>

struct ZaveLessonShareItems {
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QUrl url MEMBER url)

public:
    QUuid id;
    QString text;
    QUrl url;

    QString idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }
    bool operator==(const ZaveLessonShareItems&) const = default;

    static ZaveLessonShareItems make(QString text, QUrl url);
    // The lesson's plain text with its lesson file, written now into a fresh temporary folder.
    // Throws ZaveLessonFileError (fileWriteUnknown) when the file cannot be written.
    static ZaveLessonShareItems file(const ZaveSharedLesson& lesson);
    // An invitation of the caller's own with the lesson's link. Throws ZaveLessonFileError
    // (fileWriteUnknown) when the lesson is too long for a link.
    static ZaveLessonShareItems link(const ZaveSharedLesson& lesson, QString invitation);
};

Q_DECLARE_METATYPE(ZaveLessonShareItems)
