#include "Veltrane/Teacher/TeacherDiagram.h"
#include "Common/Json.h"

namespace json = common::json;

namespace {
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
