#pragma once

// A teaching material of a lesson (a title, its lesson link, an optional diagram) and a diagram
// already drawn as a PNG for a wrap-up result.

#include "Veltrane/Teacher/TeacherDiagram.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

struct TeacherMaterial {
    QUuid id;
    QString title;
    QString url; // the lesson link; two materials with equal links are the same material in lists
    std::optional<TeacherDiagram> diagram;
    std::optional<QStringList> aliases;
    std::optional<qint64> catalogueRevision;
    std::optional<bool> automatic;
    std::optional<bool> reviewRequired;
    std::optional<QString> spokenEvidence;

    auto tied() const {
        return std::tie(id, title, url, diagram, aliases, catalogueRevision, automatic, reviewRequired, spokenEvidence);
    }
    bool operator==(const TeacherMaterial& o) const { return teacherequal::same(tied(), o.tied()); }

    // Called on an allowed or catalogue material: whether `other` is that same material (equal
    // links, or progression links that carry the same lesson apart from step identities).
    bool matchesCatalogue(const TeacherMaterial& other) const;
    // Whether a material proposed from the lesson's words is backed by the transcript and
    // carries exactly the diagram this app draws for it.
    bool verifiedSpoken(const QString& transcript) const;

    static TeacherMaterial fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
    void writeJson(common::json::TextWriter& w) const;
    static TeacherMaterial readJson(common::json::TextReader& r);
};

struct TeacherDiagramAttachment {
    QUuid id;
    QUuid materialID;
    QString filename;
    QString data; // the PNG in standard base64, no line breaks

    auto tied() const { return std::tie(id, materialID, filename, data); }
    bool operator==(const TeacherDiagramAttachment& o) const { return teacherequal::same(tied(), o.tied()); }

    // The PNG bytes after the name, size, base64, signature and header checks; throws
    // TeacherError "Invalid lesson diagram. Recording retained." or "Lesson diagram too large.
    // Recording retained.". Only the first 24 bytes of the image are looked at.
    QByteArray png() const;

    static TeacherDiagramAttachment fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
    void writeJson(common::json::TextWriter& w) const;
    static TeacherDiagramAttachment readJson(common::json::TextReader& r);
};
