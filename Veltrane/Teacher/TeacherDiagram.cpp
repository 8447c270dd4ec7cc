/*
 * Converts a diagram to and from JSON along two paths: through a json::Value tree, and directly
 * through a text reader and writer that build no tree. Both paths must agree on key names, on
 * which keys are required and on how an absent one reads, so a new field has to be added to all
 * four functions, and to tied() for equality to notice it.
 */
#include "Veltrane/Teacher/TeacherDiagram.h"
#include "Common/Json.h"
#include "Common/JsonStream.h"

namespace json = common::json;

namespace {
// The difference between absent and empty ends here: a record without "notes" reads as an empty
// list, and toJson then writes it as [].
template <class T>
T listOrEmpty(const json::Value& v, const char* key) {
    return json::optional<T>(v, key).value_or(T{});
}
} // namespace

TeacherDiagram TeacherDiagram::fromJson(const json::Value& v) {
    TeacherDiagram d;
    d.kind = json::required<QString>(v, "kind");
    d.title = json::required<QString>(v, "title");
    d.notes = listOrEmpty<QStringList>(v, "notes");
    d.pitches = listOrEmpty<std::vector<std::int64_t>>(v, "pitches");
    // Stays optional rather than falling back to a number, so a stored 0 remains distinct from no
    // tonic.
    d.tonic = json::optional<std::int64_t>(v, "tonic");
    d.stringNames = listOrEmpty<QStringList>(v, "stringNames");
    d.dots = listOrEmpty<std::vector<std::vector<std::int64_t>>>(v, "dots");
    d.chords = listOrEmpty<QStringList>(v, "chords");
    d.chordFrets = listOrEmpty<std::vector<std::int64_t>>(v, "chordFrets");
    d.progressionFrets = listOrEmpty<std::vector<std::vector<std::int64_t>>>(v, "progressionFrets");
    d.durations = listOrEmpty<std::vector<double>>(v, "durations");
    d.strumA = listOrEmpty<QStringList>(v, "strumA");
    d.strumB = listOrEmpty<QStringList>(v, "strumB");
    d.counts = listOrEmpty<QStringList>(v, "counts");
    d.chain = listOrEmpty<QStringList>(v, "chain");
    d.grooveNotation = json::optional<QString>(v, "grooveNotation");
    d.caption = json::optional<QString>(v, "caption").value_or(QString());
    return d;
}

json::Value TeacherDiagram::toJson() const {
    json::Value v = json::Value::object();
    // The order of these assignments does not shape the text, since the tree writes its keys in
    // byte order; writeJson has to keep that order by hand.
    v["kind"] = json::encode(kind);
    v["title"] = json::encode(title);
    v["notes"] = json::encode(notes);
    v["pitches"] = json::encode(pitches);
    json::putOptional(v, "tonic", tonic);
    v["stringNames"] = json::encode(stringNames);
    v["dots"] = json::encode(dots);
    v["chords"] = json::encode(chords);
    v["chordFrets"] = json::encode(chordFrets);
    v["progressionFrets"] = json::encode(progressionFrets);
    v["durations"] = json::encode(durations);
    v["strumA"] = json::encode(strumA);
    v["strumB"] = json::encode(strumB);
    v["counts"] = json::encode(counts);
    v["chain"] = json::encode(chain);
    json::putOptional(v, "grooveNotation", grooveNotation);
    v["caption"] = json::encode(caption);
    return v;
}

void TeacherDiagram::writeJson(json::TextWriter& w) const {
    // The keys in the byte order toJson's tree writes them.
    w.beginObject();
    // Capitals sort before small letters in byte order, so "chordFrets" precedes "chords" ('F' is
    // 0x46, 's' is 0x73). A new key goes at its sorted place, not at its place in the struct, or
    // the two writers' texts differ.
    w.field("caption", caption);
    w.field("chain", chain);
    w.field("chordFrets", chordFrets);
    w.field("chords", chords);
    w.field("counts", counts);
    w.field("dots", dots);
    w.field("durations", durations);
    w.optionalField("grooveNotation", grooveNotation);
    w.field("kind", kind);
    w.field("notes", notes);
    w.field("pitches", pitches);
    w.field("progressionFrets", progressionFrets);
    w.field("stringNames", stringNames);
    w.field("strumA", strumA);
    w.field("strumB", strumB);
    w.field("title", title);
    w.optionalField("tonic", tonic);
    w.endObject();
}

TeacherDiagram TeacherDiagram::readJson(json::TextReader& r) {
    TeacherDiagram d;
    json::RequiredMembers seen;
    // A list or caption that is missing or null reads as empty, as in fromJson.
    const auto orEmpty = [&r](std::string_view key, auto& out) {
        // As out is a reference, decltype gives a reference type, which std::optional cannot hold;
        // the reference is stripped to get the plain list or string type.
        std::optional<std::remove_reference_t<decltype(out)>> read;
        json::readOptional(r, key, read);
        out = std::move(read).value_or(std::remove_reference_t<decltype(out)>{});
    };
    // Keys may arrive in any order. Each branch takes the value belonging to its key, and an
    // unknown key's value is skipped, so the reader stands at the next member when the callback
    // returns.
    r.readObject([&](std::string_view key) {
        if (key == "kind")
            json::readRequired(r, key, 0, seen, d.kind);
        else if (key == "title")
            json::readRequired(r, key, 1, seen, d.title);
        else if (key == "notes")
            orEmpty(key, d.notes);
        else if (key == "pitches")
            orEmpty(key, d.pitches);
        else if (key == "tonic")
            json::readOptional(r, key, d.tonic);
        else if (key == "stringNames")
            orEmpty(key, d.stringNames);
        else if (key == "dots")
            orEmpty(key, d.dots);
        else if (key == "chords")
            orEmpty(key, d.chords);
        else if (key == "chordFrets")
            orEmpty(key, d.chordFrets);
        else if (key == "progressionFrets")
            orEmpty(key, d.progressionFrets);
        else if (key == "durations")
            orEmpty(key, d.durations);
        else if (key == "strumA")
            orEmpty(key, d.strumA);
        else if (key == "strumB")
            orEmpty(key, d.strumB);
        else if (key == "counts")
            orEmpty(key, d.counts);
        else if (key == "chain")
            orEmpty(key, d.chain);
        else if (key == "grooveNotation")
            json::readOptional(r, key, d.grooveNotation);
        else if (key == "caption")
            orEmpty(key, d.caption);
        else
            r.skip();
    });
    // Runs only after the whole object is read, because a required key may come last. The names
    // follow the indexes given to readRequired, 0 for "kind" and 1 for "title"; keep both in step
    // when adding a required key.
    seen.check({"kind", "title"});
    return d;
}
