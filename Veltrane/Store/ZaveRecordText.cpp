/*
 * Moves saved records straight between their structs and JSON text, with a streaming reader and
 * writer and no value tree in between. Apart from the composition codec, which only writes, each
 * codec pairs a write that emits members in byte order of their names with a read that accepts
 * them in whatever order the text has. The reads give Members a list of required names and a chain
 * of calls that claim keys. Maps keyed by text and groove lanes go through helper pairs. A
 * member's name is spelt separately in the write, the required list and the chain, so a change has
 * to reach all of them.
 */
#include "Veltrane/Store/ZaveRecordText.h"

#include <algorithm>
#include <map>
#include <string>

namespace cj = common::json;

namespace {

// The members of one object. Each required(name, out) / optional(name, out) reads the value
// when the key is that name; a key no call claims is skipped. Required names are checked,
// in the order the tree decoder asks for them, once the object has been read.
class Members {
public:
    // Copying an initializer_list copies a view and not its array, so m_required is valid only
    // until the end of the full expression that made the list. That is why the codecs build a
    // Members and call read on it in one statement. A Members kept in a named variable with a
    // braced list would walk a dead array in the later calls.
    Members(cj::TextReader& r, std::initializer_list<const char*> required) : m_r(r), m_required(required) {}

    // Runs the whole chain of calls once for each key in the object, and at most one call in the
    // chain consumes the value. A key that appears twice goes through the chain twice, so its
    // second value is read into the same field again.
    template <class F>
    void read(F&& each) {
        // Each value has to be consumed exactly once, by the call that matches or by skip.
        // Otherwise the reader would still stand on the value when it looks for the next key.
        m_r.readObject([&](std::string_view key) {
            m_key = key;
            m_done = false;
            each(*this);
            if (!m_done)
                m_r.skip();
        });
        // This has to wait for the end of the object, since a required member may come anywhere in
        // it. An empty object makes no callback and arrives here with nothing marked.
        m_seen.check(m_required);
    }

    // The name must also be in the constructor's list, because its position there is the bit that
    // records it in m_seen. The order of the calls in a chain is free.
    template <class T>
    Members& required(const char* name, T& out) {
        // m_done is tested before the key, so after one call has consumed the value the rest of
        // the chain falls through without comparing anything.
        if (!m_done && m_key == name) {
            int bit = 0;
            for (const char* n : m_required) {
                if (std::string_view(n) == name)
                    break;
                // Counts up to the position of the name. In the ZaveAsset list "displayName"
                // follows "id" and "kind", so it gets bit 2. A name that is not listed would end
                // at the length of the list, a bit that belongs to no entry.
                ++bit;
            }
            // The helper gets both the bit and m_seen, so that the final check can tell which
            // names turned up.
            cj::readRequired(m_r, name, bit, m_seen, out);
            m_done = true;
        }
        // Returned whether or not the key matched, as the next call in the chain has to get its
        // turn.
        return *this;
    }

    // Leaves no mark in m_seen, so a missing optional key passes the final check and out keeps the
    // value it had before the read. Such a name does not belong in the constructor's list.
    template <class T>
    Members& optional(const char* name, std::optional<T>& out) {
        if (!m_done && m_key == name) {
            cj::readOptional(m_r, name, out);
            m_done = true;
        }
        return *this;
    }

    // A required member read by the caller: read(reader) consumes the value (not null).
    template <class F>
    Members& requiredBy(const char* name, F&& read) {
        // Does the same matching as required, but marks m_seen itself, since the callback knows
        // nothing of names or bits.
        if (!m_done && m_key == name) {
            int bit = 0;
            for (const char* n : m_required) {
                if (std::string_view(n) == name)
                    break;
                ++bit;
            }
            // "mapping" is the sixth name in the ZaveDrumKit list, so its bit is 5 and its mask
            // 32. "data" in ZaveGrooveMeasure has bit 2 and mask 4. Widening the 1 before the
            // shift makes positions up to 63 usable.
            const std::uint64_t mask = std::uint64_t(1) << bit;
            // A null is consumed right here and the callback is not run, so whatever the callback
            // fills stays untouched.
            if (m_r.takeNull()) {
                // A bit is set in one of the two masks at a time, and the last occurrence of a
                // repeated key decides. An object followed by a null ends up as null, and a null
                // followed by an object ends up as present.
                m_seen.null |= mask;
                m_seen.present &= ~mask;
            } else {
                // The marks are set only after the callback returns, so a value that throws
                // halfway is not counted as present.
                read();
                m_seen.present |= mask;
                m_seen.null &= ~mask;
            }
            m_done = true;
        }
        return *this;
    }

private:
    // Borrowed from the caller. Callbacks given to requiredBy read through the same reader, so
    // they carry on from the position where the key was matched.
    cj::TextReader& m_r;
    // The position of a name in this list is its bit in m_seen.
    std::initializer_list<const char*> m_required;
    // Collected over the whole object and not reset between keys, unlike the two fields below.
    cj::RequiredMembers m_seen;
    // A view of the current key and not a copy, replaced for each key.
    std::string_view m_key;
    // True once the value of the current key has been consumed.
    bool m_done = false;
};

// An object keyed by text read into a map, as the tree decoders read kit mappings and groove
// lanes: "<name>: expected an object", and each value's error under "<name>.<key>: ".
template <class V, class ReadValue>
void readKeyedObject(cj::TextReader& r, const char* name, std::map<QString, V>& out, ReadValue&& readValue) {
    // Tested before the clear, so a value of the wrong kind leaves the map as it was.
    if (r.peek() != cj::TextReader::Kind::object)
        cj::fail(std::string(name) + ": expected an object");
    // When the member itself is repeated, the later object replaces the earlier one and is not
    // merged into it.
    out.clear();
    r.readObject([&](std::string_view key) {
        // Copied because the key is needed again for the error text, after readValue has moved the
        // reader on.
        std::string k(key);
        try {
            // Since C++17 the right side of an assignment is evaluated first, so a value that
            // fails to read adds no empty entry. Of two equal keys the later value stays.
            out[QString::fromStdString(k)] = readValue();
        } catch (const cj::SyntaxError&) {
            // Handlers are tried in order, so this one has to stay first: a syntax error then
            // leaves with its own text and no member path in front.
            throw;
        } catch (const common::DecodingError& e) {
            // With the name "mapping" and the key "kick", an inner message "m" becomes
            // "mapping.kick: m".
            cj::fail(std::string(name) + "." + k + ": " + e.what());
        }
    });
}

// A map keyed by text written as the tree writes it: keys as UTF-8 in byte order, and of two
// keys with the same UTF-8 the later one.
template <class V, class WriteValue>
void writeKeyedObject(cj::TextWriter& w, const std::map<QString, V>& in, WriteValue&& writeValue) {
    // Accepts code units up to 0x7F, which take one byte in UTF-8. An empty key counts as ASCII.
    const auto ascii = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    w.beginObject();
    // One key outside ASCII sends the whole map down the other branch, since the order has to hold
    // across all entries. An empty map passes the test and is written as an empty object.
    if (std::all_of(in.begin(), in.end(), [&](const auto& entry) { return ascii(entry.first); })) {
        // ASCII keys sort alike as UTF-16 and as UTF-8, and no two share a UTF-8 form.
        std::string utf8;
        for (const auto& [key, value] : in) {
            // One char for each code unit is exact here, because each is below 0x80 and the
            // narrowing loses nothing. The string is reused, so it holds a key only until the next
            // turn.
            utf8.resize(size_t(key.size()));
            std::transform(key.begin(), key.end(), utf8.begin(), [](QChar c) { return char(c.unicode()); });
            w.key(utf8);
            writeValue(value);
        }
    } else {
        // QString compares UTF-16 units, which differs from byte order above the basic plane.
        // U+10000 starts with the unit D800 and sorts before U+E000, but in UTF-8 it starts with
        // F0 and sorts after EE. Sorting again by the encoded key settles that. Keys with unpaired
        // surrogates can encode alike, and then the assignment keeps the one that comes later in
        // the source map. The pointers refer to entries of that map, which must not change until
        // the loop below is done.
        std::map<std::string, const V*> sorted;
        for (const auto& [key, value] : in)
            sorted[key.toStdString()] = &value;
        for (const auto& [key, value] : sorted) {
            w.key(key);
            writeValue(*value);
        }
    }
    w.endObject();
}

} // namespace

namespace common::json {

// ---- stored files ----

void TextCodec<ZaveAsset>::write(TextWriter& w, const ZaveAsset& v) {
    // The calls follow the byte order of the names, not the order of the struct, and they alone
    // decide the order in the text. A new member has to be slotted in by its name.
    w.beginObject();
    w.field("byteCount", v.byteCount);
    w.field("displayName", v.displayName);
    w.field("fileExtension", v.fileExtension);
    w.field("id", v.id);
    w.field("importedAt", v.importedAt);
    w.field("kind", v.kind);
    w.endObject();
}

ZaveAsset TextCodec<ZaveAsset>::read(TextReader& r) {
    ZaveAsset v;
    // The order of this list fixes the bits and the order of the final check. The order of the
    // chain below has no effect on the result.
    Members(r, {"id", "kind", "displayName", "fileExtension", "byteCount", "importedAt"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("kind", v.kind)
            .required("displayName", v.displayName)
            .required("fileExtension", v.fileExtension)
            .required("byteCount", v.byteCount)
            .required("importedAt", v.importedAt);
    });
    return v;
}

void TextCodec<ZaveImportRecord>::write(TextWriter& w, const ZaveImportRecord& v) {
    w.beginObject();
    w.field("conversionState", v.conversionState);
    // Goes through optionalField here and optional in the read, and is left out of the required
    // list. Making such a member required means changing all three.
    w.optionalField("detectedKind", v.detectedKind);
    w.field("id", v.id);
    w.field("importedAt", v.importedAt);
    w.field("originalAssetID", v.originalAssetID);
    w.endObject();
}

ZaveImportRecord TextCodec<ZaveImportRecord>::read(TextReader& r) {
    ZaveImportRecord v;
    // Four names are listed for five members: detectedKind may be missing from the text.
    Members(r, {"id", "originalAssetID", "importedAt", "conversionState"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("originalAssetID", v.originalAssetID)
            .optional("detectedKind", v.detectedKind)
            .required("importedAt", v.importedAt)
            .required("conversionState", v.conversionState);
    });
    return v;
}

// ---- practice list and routines ----

void TextCodec<ZavePracticeTask>::write(TextWriter& w, const ZavePracticeTask& v) {
    w.beginObject();
    w.field("id", v.id);
    // Comes before text although the struct declares it last, because the names are sorted.
    w.field("isDone", v.isDone);
    w.field("text", v.text);
    w.endObject();
}

ZavePracticeTask TextCodec<ZavePracticeTask>::read(TextReader& r) {
    // Every member is given, so no fresh id is made only to be replaced.
    ZavePracticeTask v{QUuid(), QString(), false};
    // A task without an id is not given a fresh one. The name is in the list, so its absence is
    // left to the final check, and the null id above is only a placeholder.
    Members(r, {"id", "text", "isDone"}).read([&](Members& m) {
        m.required("id", v.id).required("text", v.text).required("isDone", v.isDone);
    });
    return v;
}

void TextCodec<ZavePracticeGuide>::write(TextWriter& w, const ZavePracticeGuide& v) {
    w.beginObject();
    w.field("body", v.body);
    w.field("ideaID", v.ideaID);
    w.field("question", v.question);
    w.field("steps", v.steps);
    w.field("tag", v.tag);
    w.field("title", v.title);
    w.endObject();
}

ZavePracticeGuide TextCodec<ZavePracticeGuide>::read(TextReader& r) {
    ZavePracticeGuide v;
    // All six members are required, so a guide is stored whole. The choice of having none is made
    // one level up, where ZaveRoutineStep treats its guide as optional.
    Members(r, {"ideaID", "tag", "title", "body", "steps", "question"}).read([&](Members& m) {
        m.required("ideaID", v.ideaID)
            .required("tag", v.tag)
            .required("title", v.title)
            .required("body", v.body)
            .required("steps", v.steps)
            .required("question", v.question);
    });
    return v;
}

void TextCodec<ZaveRoutineStep>::write(TextWriter& w, const ZaveRoutineStep& v) {
    w.beginObject();
    w.optionalField("guide", v.guide);
    w.field("id", v.id);
    w.field("minutes", v.minutes);
    w.optionalField("setupID", v.setupID);
    w.field("title", v.title);
    w.endObject();
}

ZaveRoutineStep TextCodec<ZaveRoutineStep>::read(TextReader& r) {
    ZaveRoutineStep v;
    // A step with just these three members is complete. setupID and guide then keep the values
    // that the struct starts with.
    Members(r, {"id", "title", "minutes"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("title", v.title)
            .required("minutes", v.minutes)
            .optional("setupID", v.setupID)
            .optional("guide", v.guide);
    });
    return v;
}

void TextCodec<ZaveRoutine>::write(TextWriter& w, const ZaveRoutine& v) {
    w.beginObject();
    w.field("id", v.id);
    // Sorts ahead of steps, as "so" is less than "st".
    w.optionalField("sourceTemplateID", v.sourceTemplateID);
    w.field("steps", v.steps);
    w.field("title", v.title);
    w.endObject();
}

ZaveRoutine TextCodec<ZaveRoutine>::read(TextReader& r) {
    ZaveRoutine v;
    // The steps member itself is required, so a routine without steps still has to carry it as an
    // empty list.
    Members(r, {"id", "title", "steps"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("title", v.title)
            .required("steps", v.steps)
            .optional("sourceTemplateID", v.sourceTemplateID);
    });
    return v;
}

// ---- lessons ----

void TextCodec<ZaveLessonQuestion>::write(TextWriter& w, const ZaveLessonQuestion& v) {
    w.beginObject();
    w.field("answer", v.answer);
    w.field("createdAt", v.createdAt);
    w.optionalField("discussedAt", v.discussedAt);
    w.field("id", v.id);
    // "id" is a prefix of "ideaID", and the shorter name sorts first.
    w.optionalField("ideaID", v.ideaID);
    w.optionalField("practiceRunID", v.practiceRunID);
    w.optionalField("removedAt", v.removedAt);
    w.optionalField("sourceTitle", v.sourceTitle);
    w.field("text", v.text);
    w.endObject();
}

ZaveLessonQuestion TextCodec<ZaveLessonQuestion>::read(TextReader& r) {
    // The nine initialisers are matched to the struct by position, not by name. A member added or
    // moved in the struct has to be followed here, or a value lands in the wrong place.
    ZaveLessonQuestion v{QUuid(), QDateTime(), {}, {}, {}, {}, {}, {}, {}};
    Members(r, {"id", "createdAt", "text", "answer"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("createdAt", v.createdAt)
            .required("text", v.text)
            .required("answer", v.answer)
            .optional("practiceRunID", v.practiceRunID)
            .optional("ideaID", v.ideaID)
            .optional("sourceTitle", v.sourceTitle)
            .optional("discussedAt", v.discussedAt)
            .optional("removedAt", v.removedAt);
    });
    return v;
}

void TextCodec<LessonTaskDraft>::write(TextWriter& w, const LessonTaskDraft& v) {
    w.beginObject();
    w.field("id", v.id);
    w.field("isDone", v.isDone);
    w.field("keep", v.keep);
    w.field("text", v.text);
    w.endObject();
}

LessonTaskDraft TextCodec<LessonTaskDraft>::read(TextReader& r) {
    // Given by position as well: id, text and two flags. All four are overwritten when the text is
    // complete.
    LessonTaskDraft v{QUuid(), QString(), false, false};
    Members(r, {"id", "text", "keep", "isDone"}).read([&](Members& m) {
        m.required("id", v.id).required("text", v.text).required("keep", v.keep).required("isDone", v.isDone);
    });
    return v;
}

void TextCodec<LessonProposal>::write(TextWriter& w, const LessonProposal& v) {
    w.beginObject();
    w.field("notes", v.notes);
    w.field("sourceText", v.sourceText);
    w.field("tasks", v.tasks);
    w.endObject();
}

LessonProposal TextCodec<LessonProposal>::read(TextReader& r) {
    LessonProposal v;
    // An empty list of tasks still needs its key, since tasks is among the required names.
    Members(r, {"sourceText", "notes", "tasks"}).read([&](Members& m) {
        m.required("sourceText", v.sourceText).required("notes", v.notes).required("tasks", v.tasks);
    });
    return v;
}

void TextCodec<LessonWrapUpDraft>::write(TextWriter& w, const LessonWrapUpDraft& v) {
    w.beginObject();
    w.field("id", v.id);
    w.field("keepNotes", v.keepNotes);
    w.field("notes", v.notes);
    w.optionalField("pendingTranscriptID", v.pendingTranscriptID);
    w.optionalField("proposal", v.proposal);
    // "recap" precedes "recordingID" because the first difference is "a" against "o" in the fourth
    // letter.
    w.field("recap", v.recap);
    w.optionalField("recordingID", v.recordingID);
    w.optionalField("simpleEditorMigrated", v.simpleEditorMigrated);
    w.field("tasks", v.tasks);
    w.field("title", v.title);
    w.optionalField("transcript", v.transcript);
    w.endObject();
}

LessonWrapUpDraft TextCodec<LessonWrapUpDraft>::read(TextReader& r) {
    // Eleven initialisers for the eleven members claimed below, again matched by position. The
    // first six names in the chain are required, and the five optional ones have no bit in the
    // check.
    LessonWrapUpDraft v{QUuid(), {}, {}, {}, false, {}, {}, {}, {}, {}, {}};
    Members(r, {"id", "title", "recap", "notes", "keepNotes", "tasks"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("title", v.title)
            .required("recap", v.recap)
            .required("notes", v.notes)
            .required("keepNotes", v.keepNotes)
            .required("tasks", v.tasks)
            .optional("recordingID", v.recordingID)
            .optional("transcript", v.transcript)
            .optional("pendingTranscriptID", v.pendingTranscriptID)
            .optional("proposal", v.proposal)
            .optional("simpleEditorMigrated", v.simpleEditorMigrated);
    });
    return v;
}

void TextCodec<KeptLessonWrapUp>::write(TextWriter& w, const KeptLessonWrapUp& v) {
    w.beginObject();
    w.optionalField("assignedMaterial", v.assignedMaterial);
    w.field("id", v.id);
    w.field("keptAt", v.keptAt);
    // Optional in a kept wrap-up, whereas LessonWrapUpDraft requires its notes. The two records
    // look alike, but their required lists cannot be shared.
    w.optionalField("notes", v.notes);
    w.field("tasks", v.tasks);
    w.field("title", v.title);
    w.field("writtenRecap", v.writtenRecap);
    w.endObject();
}

KeptLessonWrapUp TextCodec<KeptLessonWrapUp>::read(TextReader& r) {
    KeptLessonWrapUp v;
    // The list skips notes and assignedMaterial, so keptAt is the fifth name and has bit 4,
    // although it comes sixth in the chain.
    Members(r, {"id", "title", "writtenRecap", "tasks", "keptAt"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("title", v.title)
            .required("writtenRecap", v.writtenRecap)
            .optional("notes", v.notes)
            .required("tasks", v.tasks)
            .required("keptAt", v.keptAt)
            .optional("assignedMaterial", v.assignedMaterial);
    });
    return v;
}

// ---- recordings ----

void TextCodec<LessonSpeechSection>::write(TextWriter& w, const LessonSpeechSection& v) {
    w.beginObject();
    // Written ahead of start only because of the sorted names. The read matches by key, so the
    // order says nothing about the interval.
    w.field("end", v.end);
    w.field("start", v.start);
    w.field("state", v.state);
    w.endObject();
}

LessonSpeechSection TextCodec<LessonSpeechSection>::read(TextReader& r) {
    LessonSpeechSection v;
    Members(r, {"start", "end", "state"}).read([&](Members& m) {
        m.required("start", v.start).required("end", v.end).required("state", v.state);
    });
    return v;
}

void TextCodec<LessonSpeechCoverage>::write(TextWriter& w, const LessonSpeechCoverage& v) {
    w.beginObject();
    w.field("duration", v.duration);
    w.field("sections", v.sections);
    w.endObject();
}

LessonSpeechCoverage TextCodec<LessonSpeechCoverage>::read(TextReader& r) {
    LessonSpeechCoverage v;
    // Both members are required here, while the coverage as a whole is optional in ZaveTranscript.
    Members(r, {"duration", "sections"}).read([&](Members& m) {
        m.required("duration", v.duration).required("sections", v.sections);
    });
    return v;
}

void TextCodec<ZaveTranscript>::write(TextWriter& w, const ZaveTranscript& v) {
    w.beginObject();
    w.field("createdAt", v.createdAt);
    w.field("id", v.id);
    w.optionalField("localeIdentifier", v.localeIdentifier);
    w.optionalField("originalText", v.originalText);
    w.optionalField("recognitionNotes", v.recognitionNotes);
    w.optionalField("recordingID", v.recordingID);
    w.field("source", v.source);
    w.optionalField("speechCoverage", v.speechCoverage);
    w.field("text", v.text);
    w.optionalField("wholeFileProcessed", v.wholeFileProcessed);
    w.endObject();
}

ZaveTranscript TextCodec<ZaveTranscript>::read(TextReader& r) {
    // Ten values matched by position. onDeviceSpeech only fills its slot until the source is read,
    // and since source is required it does not act as a default for texts that lack it.
    ZaveTranscript v{QUuid(), {}, ZaveTranscript::Source::onDeviceSpeech, {}, {}, QDateTime(), {}, {}, {}, {}};
    Members(r, {"id", "source", "text", "createdAt"}).read([&](Members& m) {
        m.required("id", v.id)
            .optional("recordingID", v.recordingID)
            .required("source", v.source)
            .required("text", v.text)
            .optional("localeIdentifier", v.localeIdentifier)
            .required("createdAt", v.createdAt)
            .optional("wholeFileProcessed", v.wholeFileProcessed)
            .optional("originalText", v.originalText)
            .optional("recognitionNotes", v.recognitionNotes)
            .optional("speechCoverage", v.speechCoverage);
    });
    return v;
}

void TextCodec<ZaveRecording>::write(TextWriter& w, const ZaveRecording& v) {
    w.beginObject();
    w.field("assetID", v.assetID);
    w.field("createdAt", v.createdAt);
    w.field("duration", v.duration);
    w.field("id", v.id);
    w.optionalField("lessonID", v.lessonID);
    w.field("note", v.note);
    w.field("purpose", v.purpose);
    w.optionalField("removedAt", v.removedAt);
    w.field("title", v.title);
    w.field("transcripts", v.transcripts);
    w.endObject();
}

ZaveRecording TextCodec<ZaveRecording>::read(TextReader& r) {
    ZaveRecording v;
    // Eight names take bits 0 to 7, so transcripts has bit 7. lessonID and removedAt are claimed
    // in the chain but have no bit.
    Members(r, {"id", "assetID", "createdAt", "duration", "purpose", "title", "note", "transcripts"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("assetID", v.assetID)
            .required("createdAt", v.createdAt)
            .required("duration", v.duration)
            .required("purpose", v.purpose)
            .optional("lessonID", v.lessonID)
            .required("title", v.title)
            .required("note", v.note)
            .required("transcripts", v.transcripts)
            .optional("removedAt", v.removedAt);
    });
    return v;
}

// ---- drums and strums ----

void TextCodec<ZaveDrumKit::Sample>::write(TextWriter& w, const ZaveDrumKit::Sample& v) {
    w.beginObject();
    w.field("byteCount", v.byteCount);
    w.field("mediaType", v.mediaType);
    w.field("name", v.name);
    w.endObject();
}

ZaveDrumKit::Sample TextCodec<ZaveDrumKit::Sample>::read(TextReader& r) {
    ZaveDrumKit::Sample v;
    // The list follows the order of the chain, while the write above starts with byteCount.
    Members(r, {"name", "mediaType", "byteCount"}).read([&](Members& m) {
        m.required("name", v.name).required("mediaType", v.mediaType).required("byteCount", v.byteCount);
    });
    return v;
}

void TextCodec<ZaveDrumKit>::write(TextWriter& w, const ZaveDrumKit& v) {
    w.beginObject();
    w.field("format", v.format);
    w.field("id", v.id);
    w.optionalField("issue", v.issue);
    // key writes only the name, so the call that writes the value has to follow at once, with no
    // other member between them.
    w.key("mapping");
    writeKeyedObject(w, v.mapping, [&](const std::vector<qint64>& indexes) { writeTo(w, indexes); });
    w.field("name", v.name);
    w.field("originalAssetID", v.originalAssetID);
    w.optionalField("preparedAt", v.preparedAt);
    w.optionalField("removedAt", v.removedAt);
    w.field("samples", v.samples);
    w.optionalField("sourceSlice", v.sourceSlice);
    w.optionalField("variationMode", v.variationMode);
    w.endObject();
}

ZaveDrumKit TextCodec<ZaveDrumKit>::read(TextReader& r) {
    ZaveDrumKit v;
    // mapping is listed like the other required names, although requiredBy reads it. That call
    // takes a null before readKeyedObject runs, so a null mapping is recorded for the final check
    // and does not fail with "expected an object". A null under one of its keys goes to the reader
    // of the index list.
    Members(r, {"id", "originalAssetID", "name", "format", "samples", "mapping"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("originalAssetID", v.originalAssetID)
            .required("name", v.name)
            .required("format", v.format)
            .required("samples", v.samples)
            .requiredBy("mapping",
                        [&] { readKeyedObject(r, "mapping", v.mapping, [&] { return readFrom<std::vector<qint64>>(r); }); })
            .optional("variationMode", v.variationMode)
            .optional("issue", v.issue)
            .optional("removedAt", v.removedAt)
            .optional("preparedAt", v.preparedAt)
            .optional("sourceSlice", v.sourceSlice);
    });
    return v;
}

namespace {

// Writes a lane as an array of pulses, each an array of cells. A lane of two pulses, the first
// holding an articulation x and an empty cell and the second holding nothing, becomes
// [[x,null],[]]. The null keeps the place of an empty cell, because without it the cells after it
// would move forward when read back.
void writeLane(TextWriter& w, const ZaveLaneCells& lane) {
    w.beginArray();
    for (const auto& pulse : lane) {
        w.beginArray();
        for (const ZaveCell& cell : pulse) {
            if (cell)
                writeTo(w, *cell);
            else
                w.null();
        }
        w.endArray();
    }
    w.endArray();
}

// Reverses writeLane, keeping pulses and cells in the order of the text. The messages carry no
// path, since readKeyedObject puts "data.<key>: " in front of them.
ZaveLaneCells readLane(TextReader& r) {
    // A null lane ends here as well: requiredBy takes a null only for the whole data member.
    if (r.peek() != TextReader::Kind::array)
        fail("expected an array of pulses");
    ZaveLaneCells lane;
    r.readArray([&] {
        // A null may stand for a cell but not for a pulse. A pulse without cells has to be an
        // empty array.
        if (r.peek() != TextReader::Kind::array)
            fail("expected an array of cells");
        // Made anew for each pulse, so moving it into the lane below leaves nothing behind for the
        // next one.
        std::vector<ZaveCell> cells;
        r.readArray([&] {
            if (r.takeNull())
                cells.push_back(std::nullopt);
            else
                cells.push_back(readFrom<ZaveArticulation>(r));
        });
        lane.push_back(std::move(cells));
    });
    return lane;
}

} // namespace

void TextCodec<ZaveGrooveMeasure>::write(TextWriter& w, const ZaveGrooveMeasure& v) {
    w.beginObject();
    w.key("data");
    // The lanes are sorted by key in writeKeyedObject, so only the members at this level are
    // ordered by hand.
    writeKeyedObject(w, v.data, [&](const ZaveLaneCells& lane) { writeLane(w, lane); });
    w.field("id", v.id);
    w.field("subdivisions", v.subdivisions);
    w.endObject();
}

ZaveGrooveMeasure TextCodec<ZaveGrooveMeasure>::read(TextReader& r) {
    ZaveGrooveMeasure v;
    // The reader r is captured by the nested lambdas and is the one Members uses, so a lane is
    // read in place while the outer object is still open.
    Members(r, {"id", "subdivisions", "data"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("subdivisions", v.subdivisions)
            .requiredBy("data", [&] { readKeyedObject(r, "data", v.data, [&] { return readLane(r); }); });
    });
    return v;
}

void TextCodec<ZaveGroove>::write(TextWriter& w, const ZaveGroove& v) {
    w.beginObject();
    w.field("extraEvents", v.extraEvents);
    w.field("id", v.id);
    w.field("measures", v.measures);
    w.field("meter", v.meter);
    w.field("note", v.note);
    // Optional for a groove, while ZaveDrumKit and ZaveImportRecord require a member of the same
    // name.
    w.optionalField("originalAssetID", v.originalAssetID);
    w.field("swingPercent", v.swingPercent);
    w.field("tempo", v.tempo);
    w.field("title", v.title);
    w.endObject();
}

ZaveGroove TextCodec<ZaveGroove>::read(TextReader& r) {
    ZaveGroove v;
    // The sorted write puts extraEvents first, but here it is the last name in the list, with bit
    // 7.
    Members(r, {"id", "title", "note", "tempo", "swingPercent", "meter", "measures", "extraEvents"}).read([&](Members& m) {
        m.required("id", v.id)
            .optional("originalAssetID", v.originalAssetID)
            .required("title", v.title)
            .required("note", v.note)
            .required("tempo", v.tempo)
            .required("swingPercent", v.swingPercent)
            .required("meter", v.meter)
            .required("measures", v.measures)
            .required("extraEvents", v.extraEvents);
    });
    return v;
}

void TextCodec<ZaveStrumPattern>::write(TextWriter& w, const ZaveStrumPattern& v) {
    w.beginObject();
    // Upper-case letters come before lower-case ones in byte order ("A" is 65, "a" is 97), so A
    // and B precede the articulation members.
    w.field("A", v.A);
    w.field("B", v.B);
    w.optionalField("articulationA", v.articulationA);
    w.optionalField("articulationB", v.articulationB);
    w.field("chain", v.chain);
    w.field("current", v.current);
    w.field("id", v.id);
    w.optionalField("originalAssetID", v.originalAssetID);
    w.field("subdivision", v.subdivision);
    w.field("title", v.title);
    w.endObject();
}

ZaveStrumPattern TextCodec<ZaveStrumPattern>::read(TextReader& r) {
    ZaveStrumPattern v;
    // A and B are required, but their articulation members are not. A pattern without those two
    // still passes the check.
    Members(r, {"id", "title", "A", "B", "chain", "current", "subdivision"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("title", v.title)
            .optional("originalAssetID", v.originalAssetID)
            .required("A", v.A)
            .required("B", v.B)
            .required("chain", v.chain)
            .required("current", v.current)
            .required("subdivision", v.subdivision)
            .optional("articulationA", v.articulationA)
            .optional("articulationB", v.articulationB);
    });
    return v;
}

// ---- audio library and charts ----

void TextCodec<ZaveAudioInfo>::write(TextWriter& w, const ZaveAudioInfo& v) {
    w.beginObject();
    w.optionalField("byteCount", v.byteCount);
    w.field("channels", v.channels);
    w.field("frameCount", v.frameCount);
    // Precedes sha256, as "sa" is less than "sh".
    w.field("sampleRate", v.sampleRate);
    w.optionalField("sha256", v.sha256);
    w.endObject();
}

ZaveAudioInfo TextCodec<ZaveAudioInfo>::read(TextReader& r) {
    ZaveAudioInfo v;
    // byteCount and sha256 are not listed, so an entry with only the three stream figures passes
    // the check.
    Members(r, {"sampleRate", "frameCount", "channels"}).read([&](Members& m) {
        m.required("sampleRate", v.sampleRate)
            .required("frameCount", v.frameCount)
            .required("channels", v.channels)
            .optional("byteCount", v.byteCount)
            .optional("sha256", v.sha256);
    });
    return v;
}

void TextCodec<ZaveAudioRegion>::write(TextWriter& w, const ZaveAudioRegion& v) {
    w.beginObject();
    w.field("end", v.end);
    w.field("id", v.id);
    w.field("name", v.name);
    w.optionalField("role", v.role);
    w.field("start", v.start);
    w.endObject();
}

ZaveAudioRegion TextCodec<ZaveAudioRegion>::read(TextReader& r) {
    ZaveAudioRegion v;
    // Only role may be missing. The list gives start before end, the reverse of the written order.
    Members(r, {"id", "name", "start", "end"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("name", v.name)
            .required("start", v.start)
            .required("end", v.end)
            .optional("role", v.role);
    });
    return v;
}

void TextCodec<ZaveAudioItem>::write(TextWriter& w, const ZaveAudioItem& v) {
    w.beginObject();
    w.field("assetID", v.assetID);
    w.field("id", v.id);
    w.optionalField("info", v.info);
    w.optionalField("inspectionError", v.inspectionError);
    w.field("note", v.note);
    w.field("regions", v.regions);
    w.optionalField("removedAt", v.removedAt);
    w.field("title", v.title);
    w.endObject();
}

ZaveAudioItem TextCodec<ZaveAudioItem>::read(TextReader& r) {
    ZaveAudioItem v;
    // info and inspectionError are read independently of each other, so an item may carry both,
    // either or neither.
    Members(r, {"id", "assetID", "title", "note", "regions"}).read([&](Members& m) {
        m.required("id", v.id)
            .required("assetID", v.assetID)
            .required("title", v.title)
            .required("note", v.note)
            .optional("info", v.info)
            .optional("inspectionError", v.inspectionError)
            .required("regions", v.regions)
            .optional("removedAt", v.removedAt);
    });
    return v;
}

void TextCodec<ZaveAudioLibrary>::write(TextWriter& w, const ZaveAudioLibrary& v) {
    w.beginObject();
    w.field("items", v.items);
    w.field("projects", v.projects);
    w.optionalField("selectedProjectID", v.selectedProjectID);
    w.endObject();
}

ZaveAudioLibrary TextCodec<ZaveAudioLibrary>::read(TextReader& r) {
    ZaveAudioLibrary v;
    // Both lists have to be present even when empty, while the selection may be missing.
    Members(r, {"items", "projects"}).read([&](Members& m) {
        m.required("items", v.items).required("projects", v.projects).optional("selectedProjectID", v.selectedProjectID);
    });
    return v;
}

void TextCodec<ZaveChart>::write(TextWriter& w, const ZaveChart& v) {
    w.beginObject();
    // "an" sorts before "ap", so this optional member opens the object when it is written.
    w.optionalField("anchors", v.anchors);
    w.field("appearance", v.appearance);
    w.field("assetID", v.assetID);
    w.field("mode", v.mode);
    w.field("pageIndex", v.pageIndex);
    w.field("pointsPerSecond", v.pointsPerSecond);
    w.optionalField("removedAt", v.removedAt);
    w.endObject();
}

ZaveChart TextCodec<ZaveChart>::read(TextReader& r) {
    ZaveChart v;
    // anchors and removedAt are left out of the list, so a chart that has neither is still
    // complete.
    Members(r, {"assetID", "pageIndex", "mode", "appearance", "pointsPerSecond"}).read([&](Members& m) {
        m.required("assetID", v.assetID)
            .required("pageIndex", v.pageIndex)
            .required("mode", v.mode)
            .required("appearance", v.appearance)
            .required("pointsPerSecond", v.pointsPerSecond)
            .optional("removedAt", v.removedAt)
            .optional("anchors", v.anchors);
    });
    return v;
}

void TextCodec<ZaveChartLibrary>::write(TextWriter& w, const ZaveChartLibrary& v) {
    w.beginObject();
    w.field("charts", v.charts);
    w.optionalField("lastOpenedChartID", v.lastOpenedChartID);
    w.optionalField("selectedChartID", v.selectedChartID);
    w.endObject();
}

ZaveChartLibrary TextCodec<ZaveChartLibrary>::read(TextReader& r) {
    ZaveChartLibrary v;
    // With a single required name, charts has bit 0 and mask 1.
    Members(r, {"charts"}).read([&](Members& m) {
        m.required("charts", v.charts)
            .optional("selectedChartID", v.selectedChartID)
            .optional("lastOpenedChartID", v.lastOpenedChartID);
    });
    return v;
}

// ---- compositions ----

namespace {

// Shared by the lens of the harmony and the color of a step. It writes the value alone, so the
// caller must have written the key just before.
void writeChord(TextWriter& w, const ZaveChord& v) {
    w.beginObject();
    w.field("quality", v.quality);
    w.field("root", v.root);
    w.endObject();
}

// Called only with a context that exists: both callers test their optional before they dereference
// it.
void writeLensContext(TextWriter& w, const ZaveLensContext& v) {
    w.beginObject();
    w.field("pcs", v.pcs);
    w.field("suffix", v.suffix);
    w.endObject();
}

// Unlike color and the lens contexts, the ear member is not optional in the harmony, so this runs
// for each harmony written.
void writeEar(TextWriter& w, const ZaveEarPractice& v) {
    w.beginObject();
    w.optionalField("answer", v.answer);
    w.field("attempts", v.attempts);
    w.field("correct", v.correct);
    w.field("interval", v.interval);
    w.field("reflection", v.reflection);
    w.field("rootMIDI", v.rootMIDI);
    w.endObject();
}

// Writes one step as an object. Absent nested values leave out their key altogether, and do not
// become null as an empty groove cell does.
void writeStep(TextWriter& w, const ZaveProgressionStep& v) {
    w.beginObject();
    w.field("bassIndex", v.bassIndex);
    w.optionalField("bassPitchClass", v.bassPitchClass);
    // The test has to enclose the key as well, or an empty color would leave a name without a
    // value. "color" comes first among the names that start with it because it is their prefix.
    if (v.color) {
        w.key("color");
        writeChord(w, *v.color);
    }
    w.optionalField("colorAnchorKey", v.colorAnchorKey);
    if (v.colorContext) {
        w.key("colorContext");
        writeLensContext(w, *v.colorContext);
    }
    w.optionalField("colorDetail", v.colorDetail);
    w.optionalField("colorOrigin", v.colorOrigin);
    w.field("degree", v.degree);
    w.field("duration", v.duration);
    w.optionalField("familyOverride", v.familyOverride);
    w.field("id", v.id);
    w.optionalField("levelOverride", v.levelOverride);
    w.optionalField("paletteOverride", v.paletteOverride);
    w.optionalField("voicingSpacing", v.voicingSpacing);
    w.endObject();
}

// Writes the harmony as one sorted object. The nested parts are placed by hand among the plain
// fields, so a part whose name changes has to move together with its key call.
void writeHarmony(TextWriter& w, const ZaveHarmony& v) {
    w.beginObject();
    w.field("chordLevel", v.chordLevel);
    w.field("circleInterval", v.circleInterval);
    w.field("circleRelation", v.circleRelation);
    w.optionalField("droneBassPitchClass", v.droneBassPitchClass);
    w.optionalField("droneFollowsProgression", v.droneFollowsProgression);
    w.field("droneIsSingleNote", v.droneIsSingleNote);
    w.optionalField("droneTonicOctaveUp", v.droneTonicOctaveUp);
    w.key("ear");
    writeEar(w, v.ear);
    w.field("guitarShapeIndex", v.guitarShapeIndex);
    w.field("inversion", v.inversion);
    w.field("keyPc", v.keyPc);
    w.key("lens");
    writeChord(w, v.lens);
    w.optionalField("lensBassPitchClass", v.lensBassPitchClass);
    // Sorts between lensBassPitchClass and lensInstrument. The key is written only when there is a
    // context, as with colorContext in a step.
    if (v.lensContext) {
        w.key("lensContext");
        writeLensContext(w, *v.lensContext);
    }
    w.field("lensInstrument", v.lensInstrument);
    w.field("openFamily", v.openFamily);
    w.field("palette", v.palette);
    w.optionalField("progressionKeysEnabled", v.progressionKeysEnabled);
    w.field("progressionSound", v.progressionSound);
    w.key("progressionSteps");
    // The array is written even when there are no steps, giving []. Steps keep the order of the
    // vector, because selection by index would otherwise point elsewhere.
    w.beginArray();
    for (const auto& step : v.progressionSteps)
        writeStep(w, step);
    w.endArray();
    w.optionalField("reflectionNote", v.reflectionNote);
    w.optionalField("reflectionWords", v.reflectionWords);
    w.field("selectedDegree", v.selectedDegree);
    w.field("selectedStep", v.selectedStep);
    w.optionalField("showKeySignatures", v.showKeySignatures);
    w.optionalField("showRelativeMinors", v.showRelativeMinors);
    w.field("view", v.view);
    w.field("voicingIndex", v.voicingIndex);
    w.endObject();
}

// Written for each composition, whether or not enabled is set, so the settings of a disabled gate
// are kept in the text.
void writeGate(TextWriter& w, const ZaveRhythmGate& v) {
    w.beginObject();
    w.field("attack", v.attack);
    w.field("enabled", v.enabled);
    w.field("length", v.length);
    w.field("pattern", v.pattern);
    // "pattern" is a prefix of "patternB" and "patternChain", and "B" sorts before "C".
    w.optionalField("patternB", v.patternB);
    w.optionalField("patternChain", v.patternChain);
    w.optionalField("selectedPattern", v.selectedPattern);
    w.field("target", v.target);
    w.endObject();
}

} // namespace

// Top of the composition's nesting: the gate and the harmony are always written, each as an object
// of its own, with the steps, lens and ear inside the harmony.
void TextCodec<ZaveComposition>::write(TextWriter& w, const ZaveComposition& v) {
    w.beginObject();
    w.optionalField("builtInDrumKit", v.builtInDrumKit);
    w.key("gate");
    writeGate(w, v.gate);
    w.optionalField("grooveDetail", v.grooveDetail);
    w.optionalField("grooveStyle", v.grooveStyle);
    w.optionalField("grooveVariation", v.grooveVariation);
    // Comes before harmonyFeelMilliseconds, whose name begins with this one.
    w.key("harmony");
    writeHarmony(w, v.harmony);
    w.optionalField("harmonyFeelMilliseconds", v.harmonyFeelMilliseconds);
    w.optionalField("keyboardTone", v.keyboardTone);
    w.optionalField("progressionPluckIsStrummed", v.progressionPluckIsStrummed);
    w.field("strum", v.strum);
    w.optionalField("usesGuitarRecordings", v.usesGuitarRecordings);
    w.endObject();
}

} // namespace common::json
