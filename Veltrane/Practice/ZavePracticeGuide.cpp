/*
 * Checks a practice guide for completeness and lays it out as one help text: the body, the
 * numbered steps, then the question, with a blank line between the parts.
 */
#include "Veltrane/Practice/ZavePracticeGuide.h"

#include "Common/Json.h"
#include "Common/Text.h"
#include "Veltrane/Model/ZaveStoreError.h"

namespace practicetext {

QString help(const QString& body, const std::vector<QString>& steps, const QString& question) {
    QString text = body + QStringLiteral("\n\n");
    for (size_t i = 0; i < steps.size(); ++i) {
        // The line break goes before each step but the first, so the list ends without one and the
        // gap before the question stays a single blank line.
        if (i > 0)
            text += QLatin1Char('\n');
        text += QString::number(qulonglong(i + 1)) + QStringLiteral(". ") + steps[i];
    }
    text += QStringLiteral("\n\n") + question;
    return text;
}

bool isBlank(const QString& text) { return common::text::trimmed(text).isEmpty(); }

} // namespace practicetext

// Needs 1 to 32 steps, none of them blank. The title and steps are trimmed before the test, so
// spaces alone do not count as text there; the question is not checked.
void ZavePracticeGuide::validate() const {
    const bool complete = !ideaID.isEmpty() && !practicetext::isBlank(title) && !body.isEmpty() && !steps.empty()
        && steps.size() <= 32
        && std::none_of(steps.begin(), steps.end(), [](const QString& s) { return practicetext::isBlank(s); });
    if (!complete)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Incomplete practice instructions"));
}

QString ZavePracticeGuide::help() const { return practicetext::help(body, steps, question); }

ZavePracticeGuide ZavePracticeGuide::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZavePracticeGuide>(v); }

common::json::Value ZavePracticeGuide::toJson() const { return common::json::encodeFields(*this); }
