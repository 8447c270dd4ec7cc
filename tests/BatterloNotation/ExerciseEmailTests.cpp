/*
 * Pins the HTML that mail::make and mail::makeMail produce for an exercise. make embeds the PNGs
 * it is given as data URIs, while makeMail takes no images and ends its body with a sentence about
 * an attached PDF, so several tests loop over both forms with one set of expectations. The checks
 * read the finished string: one test compares it whole, the others count tags or cut pieces out
 * with between(). The cut markers are literal bits of inline style, so a style change in the
 * generator has to be matched here.
 */
#include "BatterloCore/Notation/ExerciseEmailHTML.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// This file's own names, kept apart from the other test files of a unity batch.
namespace exerciseemailtests {

namespace mail = batterlo::ExerciseEmailHTML;

namespace {

// Contains no character that HTML escaping would change, so it can be searched for in the finished
// page exactly as written.
const QString kClosing = QStringLiteral("Printable notation is attached as a PDF. Open Exercise.ztoexercise in "
                                        "Batterlo to edit and play.");
// The query holds an ampersand and the fragment holds - and _, so a check of the href sees the
// first escaped and the other two unchanged.
const QUrl kPlay(QStringLiteral("https://zto.example/batterlo/exercise/?a=1&b=2#AbC-_9"));

// Returns the text between the first open marker and the next close marker, or an empty string if
// open is absent, which then fails the caller's comparison with real text.
QString between(const QString& html, const QString& open, const QString& close) {
    const qsizetype start = html.indexOf(open);
    if (start < 0)
        return {};
    // The search for close starts behind open, so an earlier close cannot match. In
    // "<title>T</title>" open is found at 0, from is 7, close is at 8, and mid(7, 1) gives "T".
    const qsizetype from = start + open.size();
    return html.mid(from, html.indexOf(close, from) - from);
}

} // namespace

TEST(ExerciseEmail, EscapesEveryCharacterThatMeansSomethingInHtml) {
    // The third case feeds text that already looks like an entity: its ampersand must be escaped
    // again, or the reader would see a bare & instead of what was typed.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Rock & <Roll>", "Rock &amp; &lt;Roll&gt;"},
        {"say \"hi\" it's", "say &quot;hi&quot; it&#39;s"},
        {"&amp; stays visible", "&amp;amp; stays visible"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(mail::escape(in), out);
}

TEST(ExerciseEmail, SelfContainedBodyHasTheExactLayout) {
    // The length is passed explicitly, and the hex escape ends at 89 because P is no hex digit.
    // Four bytes make one full base64 group plus one byte over, hence the two padding signs in
    // iVBORw==.
    const QString html = mail::make(QStringLiteral("Groove"), QStringLiteral("Relax"), 96, QStringLiteral("4/4"),
                                    {QByteArray("\x89PNG", 4)}, QUrl(QStringLiteral("https://zto.example/x")));
    const QString font = QStringLiteral("font-family:Arial,Helvetica,sans-serif;");
    // Fixes the order as title, tempo and meter, notes, images, link. The link paragraph ends with
    // a line feed and the closing part starts with one, so a blank line stands before the closing
    // div.
    const QString expected =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                       "<title>Groove</title>\n</head>\n"
                       "<body style=\"margin:0;padding:0;background-color:#ffffff;\">\n"
                       "<div style=\"max-width:600px;width:100%;margin:0 auto;padding:20px;box-sizing:border-box;\">\n")
        + QStringLiteral("<h1 style=\"") + font + QStringLiteral("font-size:24px;margin:0 0 10px 0;\">Groove</h1>\n")
        + QStringLiteral("<p style=\"") + font
        + QStringLiteral("font-size:16px;margin:0 0 15px 0;\">Tempo: 96 &nbsp;|&nbsp; Meter: 4/4</p>\n")
        + QStringLiteral("<h2 style=\"") + font + QStringLiteral("font-size:18px;margin:0 0 8px 0;\">Teacher Notes</h2>\n")
        + QStringLiteral("<pre style=\"white-space:pre-wrap;word-wrap:break-word;margin:0;\">Relax</pre>\n")
        + QStringLiteral("<img src=\"data:image/png;base64,iVBORw==\" alt=\"Notation\" "
                         "style=\"max-width:100%;height:auto;display:block;margin:10px 0;\" />\n")
        + QStringLiteral("<p style=\"") + font
        + QStringLiteral("font-size:16px;margin:15px 0 0 0;\"><a href=\"https://zto.example/x\" "
                         "style=\"color:#0066cc;text-decoration:underline;\">Open &amp; play the exercise</a></p>\n")
        + QStringLiteral("\n</div>\n</body>\n</html>");
    EXPECT_EQ(html, expected);
}

TEST(ExerciseEmail, HostileTitleNotesMeterAndLinkStayText) {
    const QString title = QStringLiteral("Rock & <Roll> \"loud\" 'fast'");
    // Holds both a CR LF pair and a lone CR. The pair has to count as one break, so replacing CR
    // and LF separately would give two br tags and fail the block comparison below.
    const QString notes = QStringLiteral("<script>alert(\"x\")</script>\r\nBring <b>sticks</b> & \"pads\"\rO'Brien's fill");
    const QUrl link(QStringLiteral("https://zto.example/play?a=1&b=\"x\"#frag"));
    // false runs make without images, true runs makeMail; the flag is streamed on the first check
    // to show which form failed.
    for (const bool attachments : {false, true}) {
        const QString html = attachments ? mail::makeMail(title, notes, 120, QStringLiteral("<7/8>"), link)
                                         : mail::make(title, notes, 120, QStringLiteral("<7/8>"), {}, link);
        EXPECT_FALSE(html.contains(QLatin1String("<script"))) << attachments;
        EXPECT_FALSE(html.contains(QLatin1String("<b>")));
        EXPECT_FALSE(html.contains(QLatin1String("<Roll>")));
        EXPECT_FALSE(html.contains(QLatin1String("<7/8>")));
        const QString escapedTitle = QStringLiteral("Rock &amp; &lt;Roll&gt; &quot;loud&quot; &#39;fast&#39;");
        EXPECT_EQ(between(html, QStringLiteral("<title>"), QStringLiteral("</title>")), escapedTitle);
        // This marker is the end of the h1 style, so the title is checked a second time in the
        // visible heading and not just in the head.
        EXPECT_EQ(between(html, QStringLiteral("margin:0 0 10px 0;\">"), QStringLiteral("</h1>")), escapedTitle);
        EXPECT_TRUE(html.contains(QLatin1String("Meter: &lt;7/8&gt;</p>")));

        // One block; each kind of line break becomes <br> and no raw line feed remains in it.
        const QString block = between(html, QStringLiteral("margin:0;\">"), QStringLiteral("</pre>"));
        // The marker needs its quote and bracket: in the layout pinned above, the body style also
        // begins with margin:0; but goes on with padding, so the shorter text would match too
        // early.
        EXPECT_EQ(block, QStringLiteral("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;<br>Bring &lt;b&gt;sticks"
                                        "&lt;/b&gt; &amp; &quot;pads&quot;<br>O&#39;Brien&#39;s fill"));
        EXPECT_EQ(html.count(QLatin1String("<pre ")), 1);

        // The link's query keeps its meaning; the quote cannot end the attribute.
        const QString href = between(html, QStringLiteral("<a href=\""), QStringLiteral("\""));
        // The cut stops at the first raw quote. If the one in the query were left unencoded, the
        // result would end at "b=" and the comparison would fail.
        EXPECT_EQ(href, QStringLiteral("https://zto.example/play?a=1&amp;b=%22x%22#frag"));
        // No script and nothing fetched from elsewhere.
        EXPECT_FALSE(html.contains(QLatin1String("src=\"http")));
        EXPECT_EQ(html.count(QLatin1String("</div>")), 1);
    }
}

TEST(ExerciseEmail, OnlyAWebAddressBecomesTheLink) {
    // Besides foreign schemes, the table covers an upper-case scheme that is accepted, a leading
    // space, a web address without a host, an empty address and the app's own scheme, which gets
    // no link in a mail either.
    const struct {
        const char* url;
        bool linked;
    } cases[] = {
        {"https://zto.example/batterlo/exercise/#AbC", true},
        {"HTTP://zto.example/x", true},
        {"javascript:alert(document.cookie)", false},
        {"JavaScript:alert(1)", false},
        {" javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"file:///etc/passwd", false},
        {"vbscript:msgbox(1)", false},
        {"batterlo://exercise#AbC", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Parsed in QUrl's default tolerant mode, so the generator is given whatever QUrl makes of
        // each odd string.
        const QUrl url(QString::fromUtf8(c.url));
        for (const bool attachments : {false, true}) {
            const QString html = attachments ? mail::makeMail(QStringLiteral("T"), QStringLiteral("N"), 90,
                                                              QStringLiteral("4/4"), url)
                                             : mail::make(QStringLiteral("T"), QStringLiteral("N"), 90,
                                                          QStringLiteral("4/4"), {}, url);
            EXPECT_EQ(html.contains(QLatin1String("<a href=")), c.linked) << c.url << attachments;
            // A refused address must take the whole sentence with it; a label without a link would
            // be left over if just the href were dropped.
            EXPECT_EQ(html.contains(QLatin1String("Open &amp; play the exercise")), c.linked) << c.url;
            // Ignoring case, "script:" matches the javascript, JavaScript and vbscript entries
            // alike, so a refused address may not turn up as plain text either.
            EXPECT_FALSE(html.contains(QLatin1String("script:"), Qt::CaseInsensitive)) << c.url;
            EXPECT_FALSE(html.contains(QLatin1String("<script"))) << c.url;
            EXPECT_TRUE(html.endsWith(QLatin1String("</html>")));
            EXPECT_EQ(html.count(QLatin1String("</div>")), 1);
        }
    }
}

TEST(ExerciseEmail, NotesOfOnlySpacesDependOnTheForm) {
    // makeMail trims the notes before deciding whether there are any, while make keeps them as
    // typed; this input tells the two apart.
    const QString blank = QStringLiteral("  \n \n ");
    const QString attached = mail::makeMail(QStringLiteral("T"), blank, 90, QStringLiteral("4/4"), kPlay);
    EXPECT_FALSE(attached.contains(QLatin1String("Teacher Notes")));
    EXPECT_FALSE(attached.contains(QLatin1String("<pre")));

    const QString inline_ = mail::make(QStringLiteral("T"), blank, 90, QStringLiteral("4/4"), {}, kPlay);
    EXPECT_TRUE(inline_.contains(QLatin1String("Teacher Notes")));
    // Two spaces, break, space, break, space: each line feed becomes a br tag and the spaces
    // around it survive.
    EXPECT_EQ(between(inline_, QStringLiteral("margin:0;\">"), QStringLiteral("</pre>")),
              QStringLiteral("  <br> <br> "));

    // Trimmed notes keep their inner lines.
    const QString padded = mail::makeMail(QStringLiteral("T"), QStringLiteral("\n  one\ntwo  \n"), 90,
                                          QStringLiteral("4/4"), kPlay);
    // Trimming removes the outer line feeds and spaces, including the indent before "one", and
    // leaves the inner line feed to become the br tag.
    EXPECT_EQ(between(padded, QStringLiteral("margin:0;\">"), QStringLiteral("</pre>")), QStringLiteral("one<br>two"));

    // Empty notes drop the heading in make too, so there it is the blanks alone that keep the
    // section.
    const QString none = mail::make(QStringLiteral("T"), QString(), 90, QStringLiteral("4/4"), {}, kPlay);
    EXPECT_FALSE(none.contains(QLatin1String("Teacher Notes")));
}

TEST(ExerciseEmail, ImagesAndClosingSentenceBelongToTheirForms) {
    // The contents are not real images, so make has to embed bytes without inspecting them. Three
    // bytes encode to four characters without padding; the five of "three" need one padding sign.
    const std::vector<QByteArray> pngs{QByteArray("one"), QByteArray("two"), QByteArray("three")};
    const QString inline_ = mail::make(QStringLiteral("T"), QString(), 90, QStringLiteral("4/4"), pngs, kPlay);
    EXPECT_EQ(inline_.count(QLatin1String("<img ")), 3);
    const qsizetype first = inline_.indexOf(QLatin1String("base64,b25l\""));
    const qsizetype second = inline_.indexOf(QLatin1String("base64,dHdv\""));
    const qsizetype third = inline_.indexOf(QLatin1String("base64,dGhyZWU=\""));
    // indexOf gives -1 for a missing image, so the first comparison proves presence and the other
    // two prove that the given order is kept.
    EXPECT_TRUE(first > 0 && second > first && third > second);
    EXPECT_FALSE(inline_.contains(kClosing));

    EXPECT_EQ(mail::make(QStringLiteral("T"), QString(), 90, QStringLiteral("4/4"), {}, kPlay).count(
                  QLatin1String("<img")),
              0);

    const QString attached = mail::makeMail(QStringLiteral("T"), QStringLiteral("Notes"), 90, QStringLiteral("4/4"),
                                            kPlay);
    EXPECT_FALSE(attached.contains(QLatin1String("<img")));
    EXPECT_EQ(attached.count(kClosing), 1);
    // Here the closing sentence is the last thing in the div, with no line feed between the two
    // end tags.
    EXPECT_TRUE(attached.contains(kClosing + QStringLiteral("</p></div>")));
    EXPECT_TRUE(attached.contains(QLatin1String("href=\"https://zto.example/batterlo/exercise/?a=1&amp;b=2#AbC-_9\"")));
}

TEST(ExerciseEmail, TempoIsWrittenAsGivenAndTheDocumentEndsClosed) {
    // The space after each number ends it, so extra digits would not match. Zero and negative
    // tempos must come out unclamped.
    for (const auto& [tempo, text] : std::vector<std::pair<qint64, const char*>>{{0, "Tempo: 0 "}, {-5, "Tempo: -5 "}}) {
        const QString html = mail::make(QStringLiteral("T"), QString(), tempo, QStringLiteral("4/4"), {}, kPlay);
        EXPECT_TRUE(html.contains(QLatin1String(text))) << text;
        EXPECT_TRUE(html.endsWith(QLatin1String("</html>")));
        const QString attached = mail::makeMail(QStringLiteral("T"), QString(), tempo, QStringLiteral("4/4"), kPlay);
        EXPECT_TRUE(attached.endsWith(QLatin1String("</html>")));
    }
}

} // namespace exerciseemailtests
