// Whether a material from a wrap-up result is one the app allows, or is backed by the lesson's
// words and carries exactly the diagram the app draws for it.

#include "Veltrane/Teacher/TeacherMaterial.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QUrl>

#include <algorithm>

namespace {

// A lesson link in one of the forms the app makes and reads.
bool checksAcceptableLink(const QString& link) {
    // Strict parsing refuses malformed text instead of repairing it, and the host test drops links
    // that parse but name no host.
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && ZaveSharedLesson::isLessonLinkForm(url.scheme(), url.host(), url.path());
}

// A link that can't be read becomes an empty result, so the callers treat it as a mismatch and no
// exception leaves the check.
std::optional<ZaveSharedLesson> checksRead(const QString& link) {
    try {
        return ZaveSharedLesson::readLink(link);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// `material` wins when both are set. The result can still be empty, so it has to be tested before
// it is read.
const std::optional<ZaveLessonMaterial>& checksCarried(const ZaveSharedLesson& lesson) {
    return lesson.material ? lesson.material : lesson.extendedMaterial;
}

// "4" for an integer, the text itself for a string, the compact JSON of anything else.
QString checksText(const common::json::Value* v) {
    if (!v)
        return QStringLiteral("missing");
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

// Absent text, text that doesn't parse and JSON that isn't an object all give the same empty
// result.
std::optional<common::json::Value> checksGrooveObject(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    try {
        common::json::Value v = common::json::parse(text->toUtf8());
        if (!v.is_object())
            return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// One line of text per note, sorted so that the order of notes in the JSON doesn't matter while
// repeated notes still count. Bar 1, beat 2, step 0, role "snare" with no articulation gives
// "1|2|0|snare|missing". A list that is absent or holds a non-object gives no signatures at all.
QStringList checksNoteSignatures(const common::json::Value& groove) {
    QStringList out;
    const auto notes = groove.find("notes");
    if (notes == groove.end() || !notes->is_array()
        || !std::all_of(notes->begin(), notes->end(), [](const auto& n) { return n.is_object(); }))
        return out;
    for (const auto& note : *notes) {
        QStringList parts;
        for (const char* key : {"bar", "beat", "step", "role", "articulation"}) {
            const auto at = note.find(key);
            parts << checksText(at == note.end() ? nullptr : &*at);
        }
        out << parts.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Two absent grooves don't match, because each side must parse. The four grid keys must be present
// on both sides, whereas a key lacking in a note is compared as "missing". Other keys play no
// part.
bool checksSameGroove(const std::optional<QString>& a, const std::optional<QString>& b) {
    const auto x = checksGrooveObject(a);
    const auto y = checksGrooveObject(b);
    if (!x || !y)
        return false;
    for (const char* key : {"bars", "beats", "denominator", "subdivisions"}) {
        const auto i = x->find(key);
        const auto j = y->find(key);
        if (i == x->end() || j == y->end() || checksText(&*i) != checksText(&*j))
            return false;
    }
    const QStringList signatures = checksNoteSignatures(*x);
    // Without the second test, two grooves with empty or malformed note lists would count as
    // equal.
    return signatures == checksNoteSignatures(*y) && !signatures.isEmpty();
}

} // namespace

// Identical links settle the match at once. Links that differ are decoded and compared by content,
// and that route can succeed for progressions only.
bool TeacherMaterial::matchesCatalogue(const TeacherMaterial& other) const {
    if (id != other.id || title != other.title || diagram != other.diagram)
        return false;
    if (url == other.url)
        return true;
    if (!checksAcceptableLink(url))
        return false;
    // Scheme, host and path must agree, which leaves a difference to the rest of the link, such as
    // its query or fragment.
    const QUrl mine(url, QUrl::StrictMode);
    const QUrl theirs(other.url, QUrl::StrictMode);
    if (!theirs.isValid() || theirs.scheme() != mine.scheme() || theirs.host() != mine.host()
        || theirs.path() != mine.path())
        return false;
    const auto a = checksRead(url);
    const auto b = checksRead(other.url);
    if (!a || !b)
        return false;
    if (a->id != b->id || a->title != b->title || a->version != b->version || a->recap != b->recap
        || a->notes != b->notes || a->tasks != b->tasks)
        return false;
    // These are copies because the loop below overwrites their step ids.
    std::optional<ZaveLessonMaterial> x = checksCarried(*a);
    std::optional<ZaveLessonMaterial> y = checksCarried(*b);
    // The equal step counts let one index run over both lists below.
    if (!x || !y || x->kind != QLatin1String("progression") || y->kind != QLatin1String("progression") || !x->harmony
        || !y->harmony || x->harmony->progressionSteps.size() != y->harmony->progressionSteps.size())
        return false;
    // Progressions are compared by content: the step identities are made equal first.
    for (size_t i = 0; i < x->harmony->progressionSteps.size(); ++i) {
        const QUuid same = TeacherMaterialCatalog::stableID(QStringLiteral("catalog-comparison:") + common::uuids::upper(id)
                                                            + QLatin1Char(':') + QString::number(i));
        x->harmony->progressionSteps[i].id = same;
        y->harmony->progressionSteps[i].id = same;
    }
    // Apart from the step ids, the whole material still has to be equal, not just its harmony.
    return *x == *y;
}

bool TeacherMaterial::verifiedSpoken(const QString& transcript) const {
    // An absent `reviewRequired` counts as false. The evidence must occur word for word in the
    // transcript, and the empty case needs its own test because every string contains the empty
    // string.
    if (!reviewRequired.value_or(false) || !spokenEvidence || spokenEvidence->isEmpty()
        || teachertext::count(*spokenEvidence) > 12000 || !transcript.contains(*spokenEvidence))
        return false;
    if (!checksAcceptableLink(url))
        return false;
    const auto lesson = checksRead(url);
    if (!lesson || lesson->id != id || lesson->title != title)
        return false;
    const auto& carried = checksCarried(*lesson);
    if (!carried)
        return false;
    const ZaveLessonMaterial& m = *carried;
    const QLocale& locale = TeacherEnvironment::current().locale;
    // A progression qualifies only as a chord scale: exactly seven shapes, and "chord scale"
    // somewhere in the title in any letter case.
    const bool chordScale = m.kind == QLatin1String("progression") && m.chordScaleShapes
        && m.chordScaleShapes->size() == 7
        && locale.toLower(title).contains(locale.toLower(QStringLiteral("chord scale")));
    if (m.kind != QLatin1String("strum") && m.kind != QLatin1String("groove") && !chordScale)
        return false;
    if (!diagram || diagram->kind != m.kind || diagram->title != title)
        return false;
    const TeacherDiagram& d = *diagram;
    // The expected diagram is drawn from the material inside the link, with legacy spelling off
    // and no grip supplied, so the claimed diagram is never its own proof.
    const TeacherDiagram e = TeacherMaterialCatalog::diagram(title, m, false);
    // Only the fields that carry this kind's musical content are compared; a differing caption
    // doesn't fail the check.
    if (m.kind == QLatin1String("progression"))
        return d.chords == e.chords && d.progressionFrets == e.progressionFrets && d.notes == e.notes;
    if (m.kind == QLatin1String("strum"))
        return d.strumA == e.strumA && d.strumB == e.strumB && d.counts == e.counts && d.chain == e.chain;
    // Grooves are compared by content, as the same notes may be written in another order.
    return checksSameGroove(d.grooveNotation, e.grooveNotation);
}
