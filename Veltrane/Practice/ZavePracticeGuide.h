#pragma once

#include "Common/JsonFwd.h"

#include <QString>
#include <vector>

// Practice instructions: what to try in a few numbered steps and a question to listen for.
// Travels from ideas, mode studies and routine steps into a practice session.
struct ZavePracticeGuide {
    QString ideaID;
    QString tag;
    QString title;
    QString body;
    std::vector<QString> steps;
    QString question;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("ideaID", &ZavePracticeGuide::ideaID),
                          field("tag", &ZavePracticeGuide::tag),
                          field("title", &ZavePracticeGuide::title),
                          field("body", &ZavePracticeGuide::body),
                          field("steps", &ZavePracticeGuide::steps),
                          field("question", &ZavePracticeGuide::question)};
    }
    bool operator==(const ZavePracticeGuide& other) const { return common::json::equalFields(*this, other); }

    // Throws ZaveStoreError::invalidDocument("Incomplete practice instructions").
    void validate() const;

    // Body, a blank line, the numbered steps, a blank line, the question. Nothing trimmed.
    QString help() const;

    static ZavePracticeGuide fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

namespace practicetext {
// Body, blank line, "1. step" lines, blank line, question: shared by guides and ideas.
QString help(const QString& body, const std::vector<QString>& steps, const QString& question);
// True when nothing is left after trimming white space and line breaks from both ends.
bool isBlank(const QString& text);
} // namespace practicetext
