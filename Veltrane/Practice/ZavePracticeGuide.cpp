#include "Veltrane/Practice/ZavePracticeGuide.h"

#include "Common/Json.h"
#include "Common/Text.h"
#include "Veltrane/Model/ZaveStoreError.h"

namespace practicetext {

QString help(const QString& body, const std::vector<QString>& steps, const QString& question) {
    QString text = body + QStringLiteral("\n\n");
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QString::number(qulonglong(i + 1)) + QStringLiteral(". ") + steps[i];
    }
    text += QStringLiteral("\n\n") + question;
    return text;
}

bool isBlank(const QString& text) { return common::text::trimmed(text).isEmpty(); }

} // namespace practicetext

void ZavePracticeGuide::validate() const {
    const bool complete = !ideaID.isEmpty() && !practicetext::isBlank(title) && !body.isEmpty() && !steps.empty()
        && steps.size() <= 32
        && std::none_of(steps.begin(), steps.end(), [](const QString& s) { return practicetext::isBlank(s); });
    if (!complete)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Incomplete practice instructions"));
}

QString ZavePracticeGuide::help() const { return practicetext::help(body, steps, question); }

ZavePracticeGuide ZavePracticeGuide::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZavePracticeGuide g;
    g.ideaID = required<QString>(v, "ideaID");
    g.tag = required<QString>(v, "tag");
    g.title = required<QString>(v, "title");
    g.body = required<QString>(v, "body");
    g.steps = required<std::vector<QString>>(v, "steps");
    g.question = required<QString>(v, "question");
    return g;
}

common::json::Value ZavePracticeGuide::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["ideaID"] = encode(ideaID);
    v["tag"] = encode(tag);
    v["title"] = encode(title);
    v["body"] = encode(body);
    v["steps"] = encode(steps);
    v["question"] = encode(question);
    return v;
}
