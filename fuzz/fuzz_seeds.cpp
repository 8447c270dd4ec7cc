// Writes a starting corpus for each fuzz target into <folder>/<target>/: valid input made by
// the same code and in the same shapes the tests use, so the fuzzer starts deep in each reader.
#include "BatterloCore/Kit.h"
#include "Common/Json.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Store/ZaveDocument.h"
#include "Veltrane/AudioLibrary/ZaveStemProject.h"
#include "Veltrane/Teacher/TeacherLedger.h"
#include "Veltrane/Teacher/TeacherPairing.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUuid>

#include <cmath>
#include <cstdio>

namespace cj = common::json;

namespace {

// Set once in main, before the first put, which builds each path from it.
QString root;

// A seed that cannot be written ends the whole program with status 1, so a failed write is not
// reported as success. Bytes go out as given: where a target reads a leading choice byte, the
// caller must already have added it.
void put(const char* target, const char* name, const QByteArray& bytes) {
    const QString dir = root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "could not write %s/%s\n", target, name);
        std::exit(1);
    }
}

// The link form: one byte chooses "payload behind the prefix" (even) or "raw link" (odd).
QByteArray behindPrefix(const QByteArray& payload) { return QByteArray(1, '\0') + payload; }
// linkFrom tests the lowest bit of the first byte: 1 takes what follows as the complete link,
// while 0 base64-encodes it and adds the prefix itself. Payloads for behindPrefix must therefore
// be plain bytes, not already encoded.
QByteArray rawLink(const QString& link) { return QByteArray(1, '\1') + link.toUtf8(); }

// A short 16-bit mono WAV: a decaying click, enough for a kit's sample to decode.
QByteArray tinyWav() {
    const int frames = 64;
    QByteArray pcm;
    for (int i = 0; i < frames; ++i) {
        // Odd frames flip the sign while the size falls by a factor of e every 8 frames: frame 0
        // is 12000, frame 1 is -10589, frame 8 is 4414.
        const qint16 v = qint16(12000 * std::exp(-i / 8.0) * (i % 2 ? -1 : 1));
        // WAV samples are little-endian, so the low byte goes first: 12000 is 0x2EE0 and is stored
        // as E0 2E.
        pcm.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    auto le32 = [](quint32 v) {
        const char b[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(b, 4);
    };
    auto le16 = [](quint16 v) {
        const char b[] = {char(v), char(v >> 8)};
        return QByteArray(b, 2);
    };
    // Sizes must agree with the samples: 64 frames of 2 bytes make 128 data bytes, so the RIFF
    // size is 36 + 128 = 164. The byte rate 88200 is 44100 frames × 2 bytes; a change of channels
    // or sample width has to change it and the block size of 2 as well.
    return QByteArray("RIFF") + le32(36 + quint32(pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(44100) +
           le32(88200) + le16(2) + le16(16) + "data" + le32(quint32(pcm.size())) + pcm;
}

// One lane of a measure: an array per pulse, each with four null slots that main overwrites where
// there is a hit.
cj::Value grooveLane(int pulses) {
    cj::Value lane = cj::Value::array();
    for (int p = 0; p < pulses; ++p)
        lane.push_back(cj::Value::array({nullptr, nullptr, nullptr, nullptr}));
    return lane;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "minimal", 1);
    // The platform is chosen as the application is constructed, so the environment variable has to
    // be set first.
    QGuiApplication app(argc, argv);
    root = QString::fromLocal8Bit(argv[1]);

    put("document", "empty", ZaveDocument{}.encoded());

    // One lesson feeds three seeds: the raw link, the JSON behind the prefix and, further down,
    // the plain shared_lesson file.
    ZaveSharedLesson lesson;
    lesson.id = QUuid::fromString(QStringLiteral("{0f8e2c1a-3b4d-4e5f-8a9b-0c1d2e3f4a5b}"));
    lesson.title = QStringLiteral("Lesson 4 · swing");
    lesson.recap = QStringLiteral("Kept the hats light.");
    lesson.notes = QStringLiteral("Slow first.");
    lesson.tasks = {QStringLiteral("Metronome at 80"), QStringLiteral("Ghost notes")};
    put("lesson_link", "link", rawLink(lesson.link()));
    put("lesson_link", "document", behindPrefix(cj::writeBytes(lesson.toJson())));

    batterlo::PortableKit kit;
    kit.name = QStringLiteral("Wood/Tight");
    kit.assets = {{QStringLiteral("Kick.wav"), QStringLiteral("audio/wav"), tinyWav()},
                  {QStringLiteral("Snare.wav"), QStringLiteral("audio/wav"), tinyWav()}};
    // The numbers are positions in assets: 0 is Kick.wav and 1 is Snare.wav, so reordering the
    // assets means renumbering here.
    kit.mapping = {{QStringLiteral("kick"), {0}}, {QStringLiteral("snare"), {1}}};
    put("kit", "bare", kit.encoded());
    put("kit", "handoff", cj::writeBytes(batterlo::KitHandoff(kit).toJson()));

    cj::Value data = cj::Value::object();
    // Four pulses in each lane, to match the four entries of subdivisions below.
    for (const char* lane : {"cym", "rack", "floor", "snare", "kick", "stick"})
        data[lane] = grooveLane(4);
    data["kick"][0][0] = "accent";
    data["snare"][1][0] = "normal";
    const cj::Value groove = {{"title", "Rock"},
                              {"tempo", 90},
                              {"swing", 55},
                              {"meter", {{"num", 4}, {"den", 4}, {"grouping", {4}}}},
                              {"measures", cj::Value::array({{{"subdivisions", {4, 4, 4, 4}}, {"data", data}}})}};
    put("groove", "rock", cj::writeBytes(groove));

    const QByteArray strum = ZaveStrumPattern::makeDefault().exportData();
    put("strum", "document", strum);
    put("strum", "code", strum.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));

    TeacherPairing pairing;
    pairing.version = 1;
    pairing.endpoint = QStringLiteral("https://teacher-mac.local:8443");
    pairing.token = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCD");
    // A SHA-256 digest is 32 bytes, hence 64 hex digits.
    pairing.certificateSHA256 = QString(64, QLatin1Char('a'));
    put("pairing_link", "record", behindPrefix(cj::writeBytes(pairing.toJson())));

    const char* diagrams[][2] = {
        {"circle", R"({"kind":"circle","title":"Circle","caption":"C major","key":"C"})"},
        {"chord", R"({"kind":"chord","title":"C","frets":[-1,3,2,0,1,0],"fingers":["","3","2","","1",""]})"},
        {"strum", R"({"kind":"strum","title":"Strum","slots":["D","","D","U","","U","D","U"]})"},
        {"progression", R"({"kind":"progression","title":"I-V-vi-IV","chords":["C","G","Am","F"]})"},
        {"keyboard", R"({"kind":"keyboard","title":"C major","notes":["C","E","G"]})"},
    };
    for (const auto& d : diagrams)
        put("notaprint", d[0], QByteArray(d[1]));
    QFile example(QStringLiteral(VELTRANE_SOURCE_DIR "/examples/groove.json"));
    // A missing example is skipped quietly, unlike a failed write.
    if (example.open(QIODevice::ReadOnly))
        put("notaprint", "groove", example.readAll());

    // Replies in the shapes the tests' stand-in peers send; the first byte picks the reader.
    const auto reply = [](char which, const char* body) { return QByteArray(1, which) + QByteArray(body); };
    // The leading number has to match a case in fuzz_paired_reply.cpp, which takes the byte modulo
    // 6: 0 is the job state and 5 lands on the default, the wrap-up result.
    put("paired_reply", "job", reply(0, R"({"id":"0f8e2c1a-3b4d-4e5f-8a9b-0c1d2e3f4a5b","state":"complete"})"));
    put("paired_reply", "health", reply(1, R"({"capabilities":["wrapUp","materials"],"catalogueIdentity":"c1"})"));
    put("paired_reply", "roster",
        reply(2, R"({"revision":3,"students":[{"id":"0F8E2C1A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","name":"Ana","email":"ana@example.com"}],"schedule":[]})"));
    put("paired_reply", "history", reply(3, R"({"items":[],"snapshotAt":790000000})"));
    put("paired_reply", "result",
        reply(5, R"({"id":"0F8E2C1A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","transcript":"Scales today.","privateNotes":"Left hand tension.","wrapUp":"Good scales.","practiceSteps":["Scale at 80 BPM"],"materials":[],"emailTo":"ana@example.com","emailSubject":"Your lesson wrap-up","emailBody":"Hi","digest":"aaaa"})"));
    // These follow the switch in fuzz_cloud_reply.cpp, modulo 7, so 6 reaches the default, the
    // invitation. Renumbering the cases there means renumbering here.
    put("cloud_reply", "session",
        reply(0, R"({"accountID":"0F8E2C1A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","sessionToken":"t0k3n","expiresAt":"2027-01-01T00:00:00Z"})"));
    put("cloud_reply", "challenge", reply(1, R"({"challengeID":"c1","pollToken":"p1","authorizationURL":"https://example.com/a"})"));
    put("cloud_reply", "web-result", reply(2, R"({"state":"pending"})"));
    put("cloud_reply", "packet",
        reply(3, R"({"version":1,"lessonID":"0F8E2C1A-3B4D-4E5F-8A9B-0C1D2E3F4A5B","transcriptSHA256":"aaaa","privateNotes":"Watch the left hand.","wrapUp":"Great work.","practiceSteps":["Shuffle at 80 BPM"],"materials":[],"materialWarnings":[],"digest":"aaaa"})"));
    put("cloud_reply", "job", reply(4, R"({"id":"j1","state":"complete"})"));
    put("cloud_reply", "studio", reply(5, R"({"id":"s1","name":"Studio","members":[]})"));
    put("cloud_reply", "invite", reply(6, R"({"id":"i1","code":"ABCD-1234"})"));
    put("teacher_library", "empty", cj::writeBytes(TeacherLedger{}.toJson()));
    QFile manifest(QStringLiteral(VELTRANE_SOURCE_DIR "/Veltrane/Resources/Speech/LessonSpeechAssets.json"));
    if (manifest.open(QIODevice::ReadOnly))
        put("speech_manifest", "shipped", manifest.readAll());
    put("shared_lesson", "lesson", cj::writeBytes(lesson.toJson()));
    // Digest and revision come from the code's own constants, so the seed follows when they
    // change.
    const cj::Value verification = {{"archiveSHA256", ZaveStemGeneration::expectedWeightsArchiveSHA256.toStdString()},
                                    {"adapterRevision", ZaveStemGeneration::adapterRevisionID.toStdString()},
                                    {"coreMLParity", true},
                                    {"streamingParity", true},
                                    {"fileParity", true}};
    // The zero byte picks the verification record, since 0 % 2 is 0; an odd byte would send the
    // body to the manifest reader.
    put("separation_files", "verification", QByteArray(1, '\0') + cj::writeBytes(verification));
    // No choice byte: the companion target writes its whole input to a file and reads that.
    put("companion_record", "record", cj::writeBytes(pairing.toJson()));
    return 0;
}
