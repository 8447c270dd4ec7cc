#include "TeacherFixtures.h"

#include "Common/Base64.h"
#include "Veltrane/Teacher/TeacherEmail.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

using namespace teacherfixtures;

namespace {
TeacherMaterial emailMaterial(const QString& title, const QString& url) {
    TeacherMaterial m = material(1, title);
    m.url = url;
    return m;
}
} // namespace

TEST(TeacherEmail, HostileTextStaysTextAndLinksBecomeNamedAnchors) {
    TeacherResult r = result(testsupport::uuid(101));
    const QString query = QStringLiteral("https://zto.example/veltrane/lesson/?a=1&b=2#x");
    const QString plain = QStringLiteral("https://zto.example/veltrane/lesson/#y");
    r.materials = {emailMaterial(QStringLiteral("Tom & <Jerry>"), query), emailMaterial(QStringLiteral("Scale"), plain),
                   emailMaterial(QStringLiteral("Unused"), QStringLiteral("https://zto.example/veltrane/lesson/#z"))};
    r.emailBody = QStringLiteral("Hi <script>alert(\"x\")</script> & more\n") + query + QStringLiteral("\n") + plain;
    EXPECT_EQ(TeacherEmailHTML::make(r),
              "<html><body>Hi &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more<br>"
              "<a href=\"https://zto.example/veltrane/lesson/?a=1&amp;b=2#x\">Open Tom &amp; &lt;Jerry&gt; in Veltrane</a>"
              "<br><a href=\"https://zto.example/veltrane/lesson/#y\">Open Scale in Veltrane</a></body></html>");

    r.emailBody = QStringLiteral("one\ntwo\nthree\n");
    r.materials.clear();
    r.diagrams = std::vector<TeacherDiagramAttachment>{{testsupport::uuid(5), testsupport::uuid(6), "x.png", "broken"}};
    EXPECT_EQ(TeacherEmailHTML::make(r),
              "<html><body>one<br>two<br>three<br><p>Practice diagrams are attached below.</p></body></html>");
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
    r.diagrams = std::vector<TeacherDiagramAttachment>{
        {testsupport::uuid(5), testsupport::uuid(6), "Lesson-A.png", QString::fromLatin1(common::base64::encode(png))},
        {testsupport::uuid(7), testsupport::uuid(8), "Lesson-B.PNG", QString::fromLatin1(common::base64::encode(png))}};
    const QString chart = folder.path() + "/chart";
    QFile f(chart);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4");
    f.close();
    const std::vector<std::pair<TeacherFileAttachment, QString>> files{
        {{testsupport::uuid(9), "Missing.pdf", "application/pdf", 3}, folder.path() + "/gone"},
        {{testsupport::uuid(10), "Chart.pdf", "application/pdf", 8}, chart}};

    environment.settings().setText(QStringLiteral("teacher.preferredSender"), QStringLiteral("   "));
    TeacherMailDraft draft = TeacherMailDraft::make(r, files);
    EXPECT_FALSE(draft.preferredSender);
    EXPECT_EQ(draft.recipients, QStringList{"ada@example.com"});
    EXPECT_EQ(draft.subject, "3/4 wrap-up");
    EXPECT_EQ(draft.htmlBody, TeacherEmailHTML::make(r));
    EXPECT_EQ(draft.attachments, (std::vector<TeacherMailDraft::Attachment>{
                                     {png, "image/png", "Lesson-A.png"}, {"%PDF-1.4", "application/pdf", "Chart.pdf"}}));

    environment.settings().setText(QStringLiteral("teacher.preferredSender"), QStringLiteral(" me@studio.example\n"));
    EXPECT_EQ(TeacherMailDraft::make(r, {}).preferredSender, "me@studio.example");
}
