/*
 * Checks how a finished lesson result turns into an e-mail: its HTML body, its plain text and its
 * list of attachments. TeacherEmailHTML::make is tested alone first. The later tests go through
 * TeacherMailDraft::make, which takes a result and pairs of attachment records and disk paths.
 * Images are encoded as real PNG data, and lesson attachments are written to disk and read back
 * with ZaveSharedLesson, so the tests compare decoded content and not only file names. The tests
 * that build a draft hold a FixedEnvironment, because the sender setting is read from it.
 */
#include "TeacherFixtures.h"

#include "Common/Base64.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherEmail.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

using namespace teacherfixtures;

namespace {
// Every material made here has the id of material(1); only the title and link differ. Tests that
// need to tell materials apart by id have to take them from elsewhere, as the catalogue tests
// below do.
TeacherMaterial emailMaterial(const QString& title, const QString& url) {
    TeacherMaterial m = material(1, title);
    m.url = url;
    return m;
}
} // namespace

TEST(TeacherEmail, HostileTextStaysTextAndLinksBecomeNamedAnchors) {
    TeacherResult r = result(testsupport::uuid(101));
    // The ampersand in this link matters: the body has to be matched against the raw link, while
    // the href must carry it as &amp;.
    const QString query = QStringLiteral("https://zto.example/veltrane/lesson/?a=1&b=2#x");
    const QString plain = QStringLiteral("https://zto.example/veltrane/lesson/#y");
    // The third material's link does not occur in the body, so it must leave no trace in the HTML:
    // anchors come from links found in the text, not from the list of materials.
    r.materials = {emailMaterial(QStringLiteral("Tom & <Jerry>"), query), emailMaterial(QStringLiteral("Scale"), plain),
                   emailMaterial(QStringLiteral("Unused"), QStringLiteral("https://zto.example/veltrane/lesson/#z"))};
    r.emailBody = QStringLiteral("Hi <script>alert(\"x\")</script> & more\n") + query + QStringLiteral("\n") + plain;
    EXPECT_EQ(TeacherEmailHTML::make(r),
              "<html><body>Hi &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more<br>"
              "<a href=\"https://zto.example/veltrane/lesson/?a=1&amp;b=2#x\">Open Tom &amp; &lt;Jerry&gt; in Veltrane</a>"
              "<br><a href=\"https://zto.example/veltrane/lesson/#y\">Open Scale in Veltrane</a></body></html>");

    // The trailing newline also becomes a break, so three lines give three <br> and nothing is
    // trimmed.
    r.emailBody = QStringLiteral("one\ntwo\nthree\n");
    r.materials.clear();
    // The sentence about diagrams depends on the list having an entry: this one's data is no
    // image, and no content id is passed to make, yet the paragraph appears.
    r.diagrams = std::vector<TeacherDiagramAttachment>{{testsupport::uuid(5), testsupport::uuid(6), "x.png", "broken"}};
    EXPECT_EQ(TeacherEmailHTML::make(r),
              "<html><body>one<br>two<br>three<br><p>Practice diagrams are attached below.</p></body></html>");
    // A list that is present but empty must act like no list, so the paragraph goes away.
    r.diagrams = std::vector<TeacherDiagramAttachment>{};
    EXPECT_EQ(TeacherEmailHTML::make(r), "<html><body>one<br>two<br>three<br></body></html>");
}

TEST(TeacherEmail, TheComposerGetsWhatCanBeReadInOrder) {
    FixedEnvironment environment;
    QTemporaryDir folder;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    TeacherResult r = result(testsupport::uuid(101));
    r.emailSubject = QStringLiteral("3/4 wrap-up");
    // Both diagrams hold the same valid PNG bytes. They differ in their ids and in the case of the
    // extension, and only Lesson-A.png reaches the draft.
    r.diagrams = std::vector<TeacherDiagramAttachment>{
        {testsupport::uuid(5), testsupport::uuid(6), "Lesson-A.png", QString::fromLatin1(common::base64::encode(png))},
        {testsupport::uuid(7), testsupport::uuid(8), "Lesson-B.PNG", QString::fromLatin1(common::base64::encode(png))}};
    // The file on disk has no extension, which shows that the attachment's name and MIME type come
    // from its record and not from its path.
    const QString chart = folder.path() + "/chart";
    QFile f(chart);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4");
    f.close();
    // Nothing was written at the first path. That entry must be skipped without stopping the
    // draft, and the readable chart after it must still be attached.
    const std::vector<std::pair<TeacherFileAttachment, QString>> files{
        {{testsupport::uuid(9), "Missing.pdf", "application/pdf", 3}, folder.path() + "/gone"},
        {{testsupport::uuid(10), "Chart.pdf", "application/pdf", 8}, chart}};

    // A sender made of blanks counts as no sender, so the optional stays empty instead of holding
    // spaces.
    environment.settings().setText(QStringLiteral("teacher.preferredSender"), QStringLiteral("   "));
    TeacherMailDraft draft = TeacherMailDraft::make(r, files);
    EXPECT_FALSE(draft.preferredSender);
    EXPECT_EQ(draft.recipients, QStringList{"ada@example.com"});
    EXPECT_EQ(draft.subject, "3/4 wrap-up");
    // The diagram that passes its check is shown in the body by its content id.
    const QString shown = QStringLiteral("diagram-1.%1@veltrane.localhost").arg(testsupport::uuid(101).toString(QUuid::WithoutBraces));
    // The draft's body must equal what make gives for the same result and the pair of content id
    // and label. The label is the file name without its extension, and it ends up as the alt text.
    EXPECT_EQ(draft.htmlBody, TeacherEmailHTML::make(r, {{shown, QStringLiteral("Lesson-A")}}));
    EXPECT_TRUE(draft.htmlBody.contains(QStringLiteral("<img src=\"cid:") + shown + QStringLiteral("\" alt=\"Lesson-A\">")));
    ASSERT_EQ(draft.attachments.size(), 3u);
    EXPECT_EQ(draft.attachments[0].filename, "3-4 wrap-up.vtlesson") << "the lesson itself comes first";
    // The lesson file is left out of this comparison because it was checked by name above. The
    // diagram carries the content id that the body refers to; the chart has an empty one, since
    // the body does not show it.
    EXPECT_EQ(std::vector(draft.attachments.begin() + 1, draft.attachments.end()),
              (std::vector<TeacherMailDraft::Attachment>{{png, "image/png", "Lesson-A.png", shown},
                                                         {"%PDF-1.4", "application/pdf", "Chart.pdf", {}}}));

    // Surrounding white space, the newline included, is cut from a stored sender.
    environment.settings().setText(QStringLiteral("teacher.preferredSender"), QStringLiteral(" me@studio.example\n"));
    EXPECT_EQ(TeacherMailDraft::make(r, {}).preferredSender, "me@studio.example");
}

// What the student's notebook gets from the e-mail: the lesson file carries the wrap-up, its
// practice steps and the first material; every further material is a lesson file of its own;
// the plain text names those files instead of pasting the long links; diagrams are named
// after their material.
TEST(TeacherEmail, TheLessonTravelsAsLessonFilesTheNotebookReads) {
    FixedEnvironment environment;
    const auto& catalogue = TeacherMaterialCatalog::all();
    // The test indexes the first two catalogue entries, so it must stop here if they are not
    // there.
    ASSERT_GE(catalogue.size(), 2u);
    TeacherResult r = result(testsupport::uuid(101));
    r.emailSubject = QStringLiteral("3/4 wrap-up");
    r.practiceSteps = {QStringLiteral("Scale at 80 BPM"), QStringLiteral("Barre chords, slowly")};
    r.privateNotes = QStringLiteral("Left hand tension.");
    r.materials = {catalogue[0], catalogue[1]};
    // Each material stands in the body as its title with the link on the next line. The closing
    // sentence comes after both, so the check at the end shows that text behind a replaced link
    // survives.
    r.emailBody = QStringLiteral("Hi Ada,\n\n") + catalogue[0].title + QLatin1Char('\n') + catalogue[0].url
        + QStringLiteral("\n\n") + catalogue[1].title + QLatin1Char('\n') + catalogue[1].url
        + QStringLiteral("\n\nSee you next lesson!");
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The diagram points to the second material by id, while its stored name is diagram-2.png. The
    // expected attachment name is built from that material's title, so the stored name must not
    // show through.
    r.diagrams = std::vector<TeacherDiagramAttachment>{
        {testsupport::uuid(5), catalogue[1].id, "diagram-2.png", QString::fromLatin1(common::base64::encode(png))}};

    const TeacherMailDraft draft = TeacherMailDraft::make(r, {});
    ASSERT_EQ(draft.attachments.size(), 3u);
    // Writes an attachment under its own name and reads it with the notebook's reader. The
    // temporary folder disappears on return, after read has produced the lesson. A file name
    // containing a slash would already fail at open.
    const auto lessonIn = [](const TeacherMailDraft::Attachment& a) {
        QTemporaryDir dir;
        const QString path = dir.filePath(a.filename);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.data);
        f.close();
        return ZaveSharedLesson::read(QUrl::fromLocalFile(path));
    };
    EXPECT_EQ(draft.attachments[0].filename, "3-4 wrap-up.vtlesson");
    const ZaveSharedLesson whole = lessonIn(draft.attachments[0]);
    EXPECT_EQ(whole.id, testsupport::uuid(101));
    EXPECT_EQ(whole.title, "3/4 wrap-up");
    EXPECT_EQ(whole.recap, r.wrapUp);
    EXPECT_EQ(whole.tasks, (std::vector<QString>{r.practiceSteps[0], r.practiceSteps[1]}));
    EXPECT_TRUE(whole.notes.isEmpty()) << "private notes stay with the teacher";
    // The link holds the lesson itself, so decoding it gives the expected material without
    // repeating catalogue data here.
    const ZaveSharedLesson first = ZaveSharedLesson::readLink(catalogue[0].url);
    EXPECT_EQ(whole.material, first.material);
    EXPECT_EQ(whole.extendedMaterial, first.extendedMaterial);

    QString readable = catalogue[1].title;
    readable.replace(QLatin1Char('/'), QLatin1Char('-')); // no folder in a file name
    EXPECT_EQ(draft.attachments[1].filename, readable + ".vtlesson");
    // A further material's file is compared as a whole: it must hold just what its link holds,
    // without the recap or tasks of this wrap-up.
    EXPECT_EQ(lessonIn(draft.attachments[1]), ZaveSharedLesson::readLink(catalogue[1].url));
    EXPECT_EQ(draft.attachments[2].filename, readable + " diagram.png");

    EXPECT_FALSE(draft.textBody.contains(catalogue[0].url));
    EXPECT_FALSE(draft.textBody.contains(catalogue[1].url));
    EXPECT_TRUE(draft.textBody.contains(QStringLiteral("(in the attached lesson file \u201c3-4 wrap-up.vtlesson\u201d")));
    EXPECT_TRUE(draft.textBody.endsWith(QStringLiteral("See you next lesson!")));
    EXPECT_TRUE(draft.htmlBody.contains(QStringLiteral("<a href=\"") + catalogue[1].url.toHtmlEscaped()))
        << "the HTML keeps its links";
}


// A material's lesson link may carry the notes of whoever made it: the wrap-up's lesson file
// leaves them out all the same. Attached files whose names differ only in case get numbers,
// since a student's file system may not tell them apart.
TEST(TeacherEmail, TheWrapUpFileDropsCarriedNotesAndNamesDifferBeyondCase) {
    FixedEnvironment environment;
    const TeacherMaterial first = TeacherMaterialCatalog::all().front();
    ZaveSharedLesson noted = ZaveSharedLesson::readLink(first.url);
    // The notes travel inside the link that noted.link() builds, so they reach the draft through
    // the material and not through the result's private notes.
    noted.notes = QStringLiteral("Left hand tension.");
    TeacherResult r = result(testsupport::uuid(101));
    r.materials = {emailMaterial(first.title, noted.link())};
    QTemporaryDir folder;
    // The QFile closes when the lambda returns, which flushes the bytes before the draft reads the
    // path.
    const auto written = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const std::vector<std::pair<TeacherFileAttachment, QString>> files{
        {{testsupport::uuid(9), "Chart.pdf", "application/pdf", 3}, written("one", "one")},
        {{testsupport::uuid(10), "chart.PDF", "application/pdf", 3}, written("two", "two")}};

    const TeacherMailDraft draft = TeacherMailDraft::make(r, files);
    ASSERT_EQ(draft.attachments.size(), 3u);
    QTemporaryDir dir;
    QFile lessonFile(dir.filePath(draft.attachments[0].filename));
    ASSERT_TRUE(lessonFile.open(QIODevice::WriteOnly));
    lessonFile.write(draft.attachments[0].data);
    lessonFile.close();
    const ZaveSharedLesson sent = ZaveSharedLesson::read(QUrl::fromLocalFile(lessonFile.fileName()));
    EXPECT_EQ(sent.material, noted.material);
    EXPECT_TRUE(sent.notes.isEmpty()) << sent.notes.toStdString();
    EXPECT_EQ(draft.attachments[1].filename, "Chart.pdf");
    // The number goes before the extension, and the second file keeps its own case: chart.PDF
    // becomes "chart 2.PDF", while the first name stays as it was.
    EXPECT_EQ(draft.attachments[2].filename, "chart 2.PDF");
}
