/*
 * Takes shared lessons out and back as links and as files, and checks their plain text form and
 * the limits that validate() sets. A lesson is built in memory, written by link() or attachment(),
 * read again by readLink() or read(), and compared as a whole; refused input is checked through
 * outcome() or the exception type. Links depend on a host setting shared by the whole program, so
 * linkPrefix() asks for it at each call and ScopedLinkHost fixes it where a test needs a known
 * value.
 */
#include "LessonTestSupport.h"

#include "Common/Base64.h"
#include "Common/Files.h"
#include "support/TestSupport.h"

#include "Common/Json.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lessontest;

namespace {

const QString kOK = QStringLiteral("ok");

// The id is new on every call, so tests keep the lesson they wrote and compare with that, not with
// a second lesson(). The version stays at its default of 1, with no notes, tasks or material.
ZaveSharedLesson lesson() {
    ZaveSharedLesson l;
    l.id = QUuid::createUuid();
    l.title = QStringLiteral("Week 3");
    l.recap = QStringLiteral("We worked on time.");
    return l;
}

// The start of every link this build makes, up to its fragment.
QString linkPrefix() {
    const QString host = ZaveSharedLesson::linkHost();
    return host.isEmpty() ? QStringLiteral("zto-veltrane://lesson#")
                          : QStringLiteral("https://") + host + QStringLiteral("/veltrane/lesson/#");
}

// Without a "#" indexOf gives -1 and mid(0) returns the whole text, so this is meant for links
// known to have a fragment.
QString payloadOf(const QString& link) { return link.mid(link.indexOf(QLatin1Char('#')) + 1); }

// While it lives, the setting names this web host for lesson links (nullopt: no setting). The
// app's settings file is shared with the other test programs, so the test answers for it.
class ScopedLinkHost {
public:
    explicit ScopedLinkHost(std::optional<QString> host) {
        ZaveSharedLesson::installLinkHostSetting([host] { return host; });
    }
    // Clears the setting instead of restoring an earlier one, so two of these must not overlap in
    // time.
    ~ScopedLinkHost() { ZaveSharedLesson::installLinkHostSetting(nullptr); }
    // A copy would clear the setting when it dies, while the original still counts on it.
    ScopedLinkHost(const ScopedLinkHost&) = delete;
    ScopedLinkHost& operator=(const ScopedLinkHost&) = delete;
};

TEST(SharedLesson, TheLinkHostIsASettingAndWithoutOneTheAppsOwnSchemeCarriesTheLesson) {
    const ZaveSharedLesson l = lesson();
    // The second row shows how a host is normalised: the trailing space goes and capitals become
    // lower case, so "Lessons.Example.org " gives lessons.example.org. A text that is no host name
    // raises no error; it counts as no setting, like nullopt and the empty string.
    const struct {
        const char* name;
        std::optional<QString> setting;
        QString prefix;
    } rows[] = {
        {"no web host", std::nullopt, QStringLiteral("zto-veltrane://lesson#")},
        {"a web host", QStringLiteral("Lessons.Example.org "), QStringLiteral("https://lessons.example.org/veltrane/lesson/#")},
        {"not a host name", QStringLiteral("bad host!/x"), QStringLiteral("zto-veltrane://lesson#")},
        {"empty", QString(), QStringLiteral("zto-veltrane://lesson#")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedLinkHost host(row.setting);
        const QString link = l.link();
        EXPECT_TRUE(link.startsWith(row.prefix)) << link.left(60).toStdString();
        EXPECT_EQ(ZaveSharedLesson::readLink(link), l);
        const QString payload = payloadOf(link);
        // Every form reads whatever the setting: the app's scheme, and links earlier builds wrote.
        EXPECT_EQ(ZaveSharedLesson::readLink(QStringLiteral("zto-veltrane://lesson#") + payload), l);
        EXPECT_EQ(ZaveSharedLesson::readLink(QStringLiteral("https://zto.example/veltrane/lesson/#") + payload), l);
        // Scheme, path and payload are good here, so the foreign host alone has to cause the
        // refusal, whichever row's setting is in force.
        EXPECT_THROW(ZaveSharedLesson::readLink(QStringLiteral("https://elsewhere.example.org/veltrane/lesson/#") + payload),
                     ZaveLessonFileError);
    }
}


// A lesson whose compact JSON is exactly `bytes` long, filled with ASCII in the recap.
ZaveSharedLesson lessonOfSize(qsizetype bytes) {
    ZaveSharedLesson l = lesson();
    l.recap.clear();
    // Measured with an empty recap. Each added "a" is one byte and needs no escaping, so base +
    // (bytes - base) gives the requested size. The argument must not be below base, as a recap
    // cannot have a negative length.
    const qsizetype base = common::json::writeBytes(l.toJson()).size();
    l.recap = QString(bytes - base, QLatin1Char('a'));
    return l;
}

// Returns its path so that it can sit inside a read call. The file is closed when f goes out of
// scope, so the bytes are written out before the caller opens the path.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// fromKept() accepts this local type, so it works by member names: renaming one that it reads
// breaks the build.
struct Kept {
    struct Task {
        QString text;
        bool keep;
        bool isDone;
    };
    QUuid id = QUuid::createUuid();
    QString title = QStringLiteral("Lesson");
    QString writtenRecap = QStringLiteral("Recap");
    std::optional<QString> notes;
    std::vector<Task> tasks;
    std::optional<ZaveLessonMaterial> assignedMaterial;
};

} // namespace

TEST(SharedLesson, ValidationLimits) {
    struct Case {
        const char* name;
        std::function<void(ZaveSharedLesson&)> edit;
        QString expected;
    };
    // Lengths are tested at the limit and one above, such as 1000 and 1001 for the title or 200
    // and 201 tasks. The title made of "e" plus a combining accent holds 2000 UTF-16 units but
    // 1000 perceived characters and passes, so a limit on QString::size() would refuse it wrongly.
    const std::vector<Case> cases{
        {"plain", [](auto&) {}, kOK},
        {"blank title", [](auto& l) { l.title = QStringLiteral(" \n\t"); }, corrupt},
        {"title of 1000", [](auto& l) { l.title = QString(1000, QLatin1Char('t')); }, kOK},
        {"title of 1001", [](auto& l) { l.title = QString(1001, QLatin1Char('t')); }, corrupt},
        {"title of 1000 perceived characters", [](auto& l) { l.title = QString::fromUtf8("e\xCC\x81").repeated(1000); }, kOK},
        {"recap and notes of 100000", [](auto& l) { l.recap = l.notes = QString(100000, QLatin1Char('r')); }, kOK},
        {"recap of 100001", [](auto& l) { l.recap = QString(100001, QLatin1Char('r')); }, corrupt},
        {"notes of 100001", [](auto& l) { l.notes = QString(100001, QLatin1Char('n')); }, corrupt},
        {"200 tasks", [](auto& l) { l.tasks.assign(200, QStringLiteral("t")); }, kOK},
        {"201 tasks", [](auto& l) { l.tasks.assign(201, QStringLiteral("t")); }, corrupt},
        {"task of 4000", [](auto& l) { l.tasks = {QString(4000, QLatin1Char('t'))}; }, kOK},
        {"task of 4001", [](auto& l) { l.tasks = {QString(4001, QLatin1Char('t'))}; }, corrupt},
        {"both materials", [](auto& l) {
             l.material = scale();
             l.extendedMaterial = ofKind("circle");
         }, corrupt},
        {"material in the other slot", [](auto& l) { l.material = ofKind("circle"); }, kOK},
        {"version 0", [](auto& l) { l.version = 0; }, corrupt},
        {"version 3", [](auto& l) { l.version = 3; }, corrupt},
        {"version 2 without material", [](auto& l) { l.version = 2; }, corrupt},
        {"version 2 with an old-format material", [](auto& l) {
             // Version 2 is refused unless the material needs the updated format, which a plain
             // scale does not. The reverse is allowed: version 1 with a groove passes two rows on.
             l.version = 2;
             l.material = scale();
         }, corrupt},
        {"version 2 with a groove", [](auto& l) {
             l.version = 2;
             l.extendedMaterial = ofKind("groove");
         }, kOK},
        {"version 1 with a groove", [](auto& l) { l.extendedMaterial = ofKind("groove"); }, kOK},
        {"material error first", [](auto& l) {
             // The cleared title alone would give the corrupt code; the groove's sentence shows
             // that the material is checked before the title.
             l.title.clear();
             l.extendedMaterial = ofKind("groove");
             l.extendedMaterial->groove = groove(5, 4, 4);
         }, QStringLiteral("Choose a groove of one to four bars for a lesson diagram.")},
    };
    for (const auto& c : cases) {
        ZaveSharedLesson l = lesson();
        c.edit(l);
        EXPECT_EQ(outcome([&] { l.validate(); }), c.expected) << c.name;
    }
    // A blank title stops every writer and reader too.
    ZaveSharedLesson blank = lesson();
    blank.title = QStringLiteral("  ");
    EXPECT_EQ(outcome([&] { (void)blank.link(); }), corrupt);
    EXPECT_EQ(outcome([&] { (void)blank.attachment(); }), corrupt);
    // link() refuses this lesson, so the link is put together by hand from toJson(), which does
    // not validate. The reader has to check for itself and not rely on the writer.
    const QString forged = linkPrefix() + QString::fromLatin1(common::base64::encodeURL(common::json::writeBytes(blank.toJson())));
    EXPECT_EQ(outcome([&] { (void)ZaveSharedLesson::readLink(forged); }), corrupt);
}

TEST(SharedLesson, TextForm) {
    // Sections are parted by an empty line, and notes and tasks bring a heading with them. An
    // empty section is left out together with its heading and separator, so a title alone ends
    // without a line break.
    ZaveSharedLesson l = lesson();
    EXPECT_EQ(l.text(), QStringLiteral("Week 3\n\nWe worked on time."));
    l.recap.clear();
    EXPECT_EQ(l.text(), QStringLiteral("Week 3"));
    l.recap = QStringLiteral("R");
    l.notes = QStringLiteral("N1\nN2");
    l.tasks = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(l.text(), QString::fromUtf8("Week 3\n\nR\n\nPractice notes\nN1\nN2\n\nNext steps\n• a\n• b"));
}

TEST(SharedLesson, MadeFromMaterialOrKeptWrapUp) {
    ZaveLessonMaterial slow = ofKind("circle");
    // 119.9 would round to 120, but the recap expected below says 119: the fraction is cut off.
    slow.tempo = 119.9;
    const QUuid id = QUuid::createUuid();
    const auto l = ZaveSharedLesson::withMaterial(QStringLiteral("Fifths"), slow, id);
    EXPECT_EQ(l.id, id);
    EXPECT_EQ(l.title, QStringLiteral("Fifths"));
    EXPECT_EQ(l.recap, QStringLiteral("Practise Fifths. Tempo: 119 BPM. Follow your teacher's lesson directions."));
    EXPECT_TRUE(l.notes.isEmpty());
    EXPECT_TRUE(l.tasks.empty());
    // The circle goes into extendedMaterial and the chord further down into material, yet both
    // lessons stay at version 1. The version rises only when the material needs the updated
    // format, as the groove does, so slot and version are separate decisions.
    EXPECT_EQ(l.extendedMaterial, slow);
    EXPECT_FALSE(l.material.has_value());
    EXPECT_EQ(l.version, 1);

    // With this set the sentence names no number, although tempo still holds 119.9.
    slow.preserveTempo = true;
    EXPECT_EQ(ZaveSharedLesson::withMaterial(QStringLiteral("Fifths"), slow, id).recap,
              QStringLiteral("Practise Fifths. Use the tempo in your lesson notes. Follow your teacher's lesson directions."));
    const auto grooveLesson = ZaveSharedLesson::withMaterial(QStringLiteral("Beat"), ofKind("groove"), id);
    EXPECT_EQ(grooveLesson.version, 2);
    const auto chordLesson = ZaveSharedLesson::withMaterial(QStringLiteral("C"), ofKind("chord"), id);
    EXPECT_TRUE(chordLesson.material.has_value());
    EXPECT_EQ(chordLesson.version, 1);

    Kept kept;
    // Both tasks are carried over, whatever keep and isDone say, so fromKept() is no filter.
    kept.tasks = {{QStringLiteral("kept"), true, false}, {QStringLiteral("not kept"), false, true}};
    auto fromKept = ZaveSharedLesson::fromKept(kept);
    EXPECT_EQ(fromKept.id, kept.id);
    EXPECT_EQ(fromKept.recap, QStringLiteral("Recap"));
    EXPECT_EQ(fromKept.notes, QString());
    EXPECT_EQ(fromKept.tasks, (std::vector<QString>{"kept", "not kept"}));
    EXPECT_EQ(fromKept.version, 1);
    kept.notes = QStringLiteral("n");
    kept.assignedMaterial = ofKind("progression");
    // Voicing version 3 makes the progression need the updated format, which lifts the version
    // from 1 to 2 below.
    kept.assignedMaterial->guitarVoicingVersion = 3;
    fromKept = ZaveSharedLesson::fromKept(kept);
    EXPECT_EQ(fromKept.notes, QStringLiteral("n"));
    EXPECT_EQ(fromKept.extendedMaterial, kept.assignedMaterial);
    EXPECT_EQ(fromKept.version, 2);
}

TEST(SharedLesson, LinkRoundTripAndPayloadLimit) {
    ZaveSharedLesson l = lesson();
    l.notes = QString::fromUtf8("Slow down — breathe ✳");
    l.tasks = {QStringLiteral("one"), QStringLiteral("two")};
    l.material = scale();
    const QString link = l.link();
    EXPECT_TRUE(link.startsWith(linkPrefix()));
    EXPECT_EQ(ZaveSharedLesson::readLink(link), l);
    EXPECT_EQ(link, l.link()); // keys sorted: the same lesson always gives the same link
    const QString scheme = QStringLiteral("zto-veltrane://lesson#") + payloadOf(link);
    EXPECT_EQ(ZaveSharedLesson::readLink(scheme), l);

    // 9000 bytes of JSON make exactly 12000 base64url characters.
    const ZaveSharedLesson atLimit = lessonOfSize(9000);
    const QString limitLink = atLimit.link();
    EXPECT_EQ(payloadOf(limitLink).size(), 12000);
    EXPECT_EQ(ZaveSharedLesson::readLink(limitLink), atLimit);
    // 9001 bytes are 3000 groups of three, giving 12000 characters, and one byte more, giving two
    // without padding: 12002, over the limit. The writer reports this as a write error, where the
    // reader reports a corrupt file.
    EXPECT_EQ(outcome([&] { (void)lessonOfSize(9001).link(); }), QStringLiteral("fileWriteUnknown"));

    // A fragment over 12000 bytes is refused.
    EXPECT_EQ(outcome([&] { (void)ZaveSharedLesson::readLink(linkPrefix() + QString(12001, QLatin1Char('A'))); }), corrupt);
}

TEST(SharedLesson, ALinkTextOverTwelveThousandOneHundredTwentyEightBytesIsNotRead) {
    // The whole link cannot show this limit: the longest link the other rules let through is
    // the prefix and a 12000-character fragment, shorter than the limit with this build's host,
    // and anything added to reach the limit (a query, more fragment) is refused by those rules
    // first. So the length check is tested on its own.
    ASSERT_LT(linkPrefix().toUtf8().size() + ZaveSharedLesson::maximumPayloadCharacters,
              ZaveSharedLesson::maximumLinkBytes);
    const struct {
        const char* name;
        QString text;
        bool fits;
    } rows[] = {
        {"12128 bytes", QString(12128, QLatin1Char('a')), true},
        {"12129 bytes", QString(12129, QLatin1Char('a')), false},
        // "é" is two bytes: 6064 of them are 12128 bytes, one more "a" is over.
        {"12128 bytes in 6064 characters", QString(6064, QChar(0xE9)), true},
        {"12129 bytes in 6065 characters", QString(6064, QChar(0xE9)) + QLatin1Char('a'), false},
    };
    for (const auto& row : rows) {
        // Checks the rows themselves: the limit counts UTF-8 bytes and not characters, so a text
        // of the wrong size would prove nothing.
        ASSERT_EQ(row.text.toUtf8().size(), row.fits ? 12128 : 12129) << row.name;
        EXPECT_EQ(ZaveSharedLesson::linkTextFits(row.text), row.fits) << row.name;
    }
}

TEST(SharedLesson, MalformedLinksAreRefused) {
    // A lesson whose ordinary base64 needs padding and uses "+" or "/".
    ZaveSharedLesson l = lesson();
    // Captures l by reference so that the loop below sees each added "~". That character is 0x7E,
    // whose low six bits 111110 are 62, which is "+" in the ordinary alphabet, so one that falls
    // third in a group of three bytes brings the "+". The length grows by one byte each time, so a
    // size that needs padding follows soon.
    auto standard = [&l] { return QString::fromLatin1(common::base64::encode(common::json::writeBytes(l.toJson()))); };
    while (!standard().endsWith(QLatin1Char('=')) || !(standard().contains(QLatin1Char('+')) || standard().contains(QLatin1Char('/'))))
        l.notes += QLatin1Char('~');
    const QString payload = payloadOf(l.link());
    const QString host = ZaveSharedLesson::linkHost();
    const QString padded = standard();
    // The padding is removed so that only the "+" or "/" sets this text apart from the accepted
    // payload.
    QString standardAlphabet = padded;
    standardAlphabet.remove(QLatin1Char('='));
    ASSERT_EQ(ZaveSharedLesson::readLink(linkPrefix() + payload), l); // the same bytes in base64url pass
    // Rows about the address carry the good payload, so their refusal has to come from the
    // address. Two rows are picked out by index below, 0 and 19, so a new row belongs at the end.
    const std::vector<std::pair<const char*, QString>> refused{
        {"port", QStringLiteral("https://%1:443/veltrane/lesson/#%2").arg(host, payload)},
        {"query", QStringLiteral("https://%1/veltrane/lesson/?x=1#%2").arg(host, payload)},
        {"empty query", QStringLiteral("https://%1/veltrane/lesson/?#%2").arg(host, payload)},
        {"user", QStringLiteral("https://me@%1/veltrane/lesson/#%2").arg(host, payload)},
        {"user and password", QStringLiteral("https://me:pw@%1/veltrane/lesson/#%2").arg(host, payload)},
        {"other host", QStringLiteral("https://evil.example/veltrane/lesson/#%1").arg(payload)},
        {"path without last slash", QStringLiteral("https://%1/veltrane/lesson#%2").arg(host, payload)},
        {"other path", QStringLiteral("https://%1/veltrane/lesson/x#%2").arg(host, payload)},
        {"http", QStringLiteral("http://%1/veltrane/lesson/#%2").arg(host, payload)},
        {"scheme in capitals", QStringLiteral("HTTPS://%1/veltrane/lesson/#%2").arg(host, payload)},
        {"scheme form with a path", QStringLiteral("zto-veltrane://lesson/x#%1").arg(payload)},
        {"scheme form, other host", QStringLiteral("zto-veltrane://lessons#%1").arg(payload)},
        {"scheme form without host", QStringLiteral("zto-veltrane:lesson#%1").arg(payload)},
        {"no fragment", QStringLiteral("https://%1/veltrane/lesson/").arg(host)},
        {"empty fragment", QStringLiteral("https://%1/veltrane/lesson/#").arg(host)},
        {"padded fragment", linkPrefix() + padded},
        {"standard alphabet", linkPrefix() + standardAlphabet},
        {"percent-encoded fragment", linkPrefix() + QStringLiteral("%41") + payload},
        {"length leaving one over", linkPrefix() + QStringLiteral("AAAAA")},
        {"not JSON", linkPrefix() + QString::fromLatin1(common::base64::encodeURL("hello"))},
        {"not a link", QStringLiteral("just text")},
    };
    for (const auto& [name, link] : refused)
        EXPECT_NE(outcome([&] { (void)ZaveSharedLesson::readLink(link); }), kOK) << name;
    // Structural refusals are the corrupt-file error; a payload that is not JSON fails decoding.
    EXPECT_EQ(outcome([&] { (void)ZaveSharedLesson::readLink(refused[0].second); }), corrupt);
    EXPECT_THROW((void)ZaveSharedLesson::readLink(refused[19].second), common::DecodingError);

    // UUIDs read in either case.
    auto lower = l.toJson();
    lower["id"] = l.id.toString(QUuid::WithoutBraces).toLower().toStdString();
    const QString lowerLink = linkPrefix() + QString::fromLatin1(common::base64::encodeURL(common::json::writeBytes(lower)));
    EXPECT_EQ(ZaveSharedLesson::readLink(lowerLink), l);
}

TEST(SharedLesson, FilesAtTheirLimits) {
    const testsupport::ScopedTempPath temp; // shares are written into the system temporary folder
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZaveSharedLesson l = lesson();
    l.extendedMaterial = ofKind("groove");
    l.version = 2;
    const QUrl written = l.attachment();
    EXPECT_TRUE(written.isLocalFile());
    EXPECT_EQ(QFileInfo(written.toLocalFile()).fileName(), QStringLiteral("Lesson-wrap-up.vtlesson"));
    EXPECT_TRUE(QFileInfo(written.toLocalFile()).dir().dirName().startsWith(QStringLiteral("LessonShare-")));
    EXPECT_EQ(ZaveSharedLesson::read(written), l);
    EXPECT_NE(l.attachment(), written); // every share gets its own folder

    const QByteArray bytes = *testsupport::readFile(written.toLocalFile());
    EXPECT_EQ(ZaveSharedLesson::read(QUrl::fromLocalFile(writeFile(dir.filePath("CAPS.VTLESSON"), bytes))), l);
    // Another extension or a non-file location is refused without opening anything.
    EXPECT_EQ(outcome([&] { (void)ZaveSharedLesson::read(QUrl::fromLocalFile(dir.filePath("missing.json"))); }), corrupt);
    EXPECT_EQ(outcome([&] { (void)ZaveSharedLesson::read(QUrl(QStringLiteral("https://x.example/a.vtlesson"))); }), corrupt);
    // With the right extension the file is opened, so the failure comes from the file layer;
    // missing.json above never got that far.
    EXPECT_THROW((void)ZaveSharedLesson::read(QUrl::fromLocalFile(dir.filePath("missing.vtlesson"))),
                 common::files::FileError);
    EXPECT_THROW((void)ZaveSharedLesson::read(QUrl::fromLocalFile(writeFile(dir.filePath("empty.vtlesson"), {}))),
                 common::DecodingError);
    // A link to a lesson file is not followed.
    ASSERT_TRUE(QFile::link(written.toLocalFile(), dir.filePath("link.vtlesson")));
    // The target is the lesson read successfully above, so being a link is the only reason left
    // for the refusal.
    EXPECT_THROW((void)ZaveSharedLesson::read(QUrl::fromLocalFile(dir.filePath("link.vtlesson"))), common::files::FileError);

    // A valid lesson of exactly 1 MiB is read; one byte more is too large, for reading and for sharing.
    ZaveSharedLesson big = lesson();
    // A recap may hold only 100000 characters, so the tasks carry the bulk: 87 × 12000 = 1044000
    // bytes, which leaves 4576 of the 1048576 for the JSON around them and the recap. Each task is
    // at its own limit of 4000 characters.
    big.tasks.assign(87, QString(4000, QChar(0x20AC))); // 12000 bytes each in UTF-8
    big.recap.clear();
    const qsizetype base = common::json::writeBytes(big.toJson()).size();
    ASSERT_LT(base, ZaveSharedLesson::maximumFileBytes);
    big.recap = QString(ZaveSharedLesson::maximumFileBytes - base, QLatin1Char('a'));
    const QByteArray mib = common::json::writeBytes(big.toJson());
    ASSERT_EQ(mib.size(), 1'048'576);
    EXPECT_EQ(ZaveSharedLesson::read(QUrl::fromLocalFile(writeFile(dir.filePath("mib.vtlesson"), mib))), big);
    EXPECT_EQ(ZaveSharedLesson::read(big.attachment()), big);
    // The recap stays far below its own limit, so only the total size can be at fault.
    big.recap += QLatin1Char('a');
    const QByteArray over = common::json::writeBytes(big.toJson());
    EXPECT_EQ(outcome([&] { (void)ZaveSharedLesson::read(QUrl::fromLocalFile(writeFile(dir.filePath("over.vtlesson"), over))); }),
              QStringLiteral("fileReadTooLarge"));
    // Earlier shares in this test left their folders here, so the listing is compared with one
    // taken just before the failing call and not with an empty list.
    const QStringList sharesBefore = QDir(temp.path()).entryList({QStringLiteral("LessonShare-*")}, QDir::Dirs);
    EXPECT_EQ(outcome([&] { (void)big.attachment(); }), QStringLiteral("fileWriteUnknown"));
    // A share that cannot be written leaves no folder behind.
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("LessonShare-*")}, QDir::Dirs), sharesBefore);
}
