/*
 * Builds the HTML of an exercise mail: title, tempo and meter, optional teacher notes, notation
 * images and a play link, set in a fixed page shell. Both public builders run body for the content
 * and then document for the shell; make embeds the images as data URLs, while makeMail passes none
 * and adds a sentence about the attached PDF. The tag helpers insert values and content exactly as
 * given, so text from the caller has to go through escape before it reaches them.
 */
#include "BatterloCore/Notation/ExerciseEmailHTML.h"

#include "Common/Base64.h"
#include "Common/Text.h"

#include <QStringList>

#include <utility>

namespace batterlo::ExerciseEmailHTML {

namespace exerciseemail {
namespace {

using Attributes = std::initializer_list<std::pair<const char*, QString>>;

// Ends with a semicolon so that further declarations can be appended directly.
const QString kFont = QStringLiteral("font-family:Arial,Helvetica,sans-serif;");

// Values are placed between double quotes unescaped; a quote inside one would end the attribute
// early. The close argument lets an element without content, such as the image, end itself.
QString startTag(const char* name, Attributes attributes, const char* close = ">") {
    QString out = QLatin1Char('<') + QLatin1String(name);
    for (const auto& [attribute, value] : attributes)
        out += QLatin1Char(' ') + QLatin1String(attribute) + QStringLiteral("=\"") + value + QLatin1Char('"');
    return out + QLatin1String(close);
}

// The content is finished HTML, which is what allows elements to be nested; plain text must be
// escaped first.
QString element(const char* name, Attributes attributes, const QString& content) {
    return startTag(name, attributes) + content + QStringLiteral("</") + QLatin1String(name) + QLatin1Char('>');
}

QString styled(const char* name, const QString& style, const QString& content) {
    return element(name, {{"style", style}}, content);
}

// Every kind of line break becomes one line feed, then each shows as <br> inside a block
// that keeps the teacher's spacing.
QString preserveNewlines(const QString& text) {
    QString s = text;
    // The pair goes first: replacing lone carriage returns before it would turn each Windows line
    // end into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Has to sit between the two steps around it: escaping after the break tags are inserted would
    // show them as text.
    s = escape(s);
    s.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return styled("pre", QStringLiteral("white-space:pre-wrap;word-wrap:break-word;margin:0;"), s);
}

// Only a web address becomes a clickable link: a "javascript:", "data:" or "file:" URL in a
// mail runs or opens something on the reader's machine.
bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A web scheme without a host is refused as well.
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty();
}

// Puts together the inner content in reading order. A null image list and an empty one both give
// no images.
QString body(const QString& title, const QString& notes, qint64 tempo, const QString& meter,
             const std::vector<QByteArray>* pngs, const QUrl& playURL) {
    QString out;
    out += styled("h1", kFont + QStringLiteral("font-size:24px;margin:0 0 10px 0;"), escape(title)) + u'\n';
    out += styled("p", kFont + QStringLiteral("font-size:16px;margin:0 0 15px 0;"),
                  QStringLiteral("Tempo: ") + QString::number(tempo) + QStringLiteral(" &nbsp;|&nbsp; Meter: ")
                      + escape(meter))
           + u'\n';
    // Tests for an empty string only, so notes made of blanks still get their heading unless the
    // caller has trimmed them, as makeMail does.
    if (!notes.isEmpty()) {
        out += styled("h2", kFont + QStringLiteral("font-size:18px;margin:0 0 8px 0;"), QStringLiteral("Teacher Notes"))
               + u'\n';
        out += preserveNewlines(notes) + u'\n';
    }
    if (pngs) {
        for (const QByteArray& png : *pngs) {
            // The image travels inside the page itself, so nothing has to be fetched to show it;
            // Base64 makes it about a third larger, 4 characters for every 3 bytes.
            const QString src =
                QStringLiteral("data:image/png;base64,") + QString::fromLatin1(common::base64::encode(png));
            out += startTag("img",
                            {{"src", escape(src)},
                             {"alt", QStringLiteral("Notation")},
                             {"style", QStringLiteral("max-width:100%;height:auto;display:block;margin:10px 0;")}},
                            " />")
                   + u'\n';
        }
    }
    // The link is the last piece, so leaving here drops the link alone and keeps the rest of the
    // mail.
    if (!isWebLink(playURL))
        return out;
    // Two layers of encoding: the URL is percent-encoded first, then escaped for the attribute, so
    // an ampersand between query items survives and the mail reader decodes it back.
    const QString link = element("a",
                                 {{"href", escape(playURL.toString(QUrl::FullyEncoded))},
                                  {"style", QStringLiteral("color:#0066cc;text-decoration:underline;")}},
                                 QStringLiteral("Open &amp; play the exercise"));
    out += styled("p", kFont + QStringLiteral("font-size:16px;margin:15px 0 0 0;"), link) + u'\n';
    return out;
}

// Takes the title raw and escapes it here, separately from the heading in body; passing an escaped
// title would show entities in the window title. The content is inserted unchanged.
QString document(const QString& title, const QString& content) {
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        startTag("meta", {{"charset", QStringLiteral("UTF-8")}}),
        startTag("meta", {{"name", QStringLiteral("viewport")},
                          {"content", QStringLiteral("width=device-width, initial-scale=1.0")}}),
        element("title", {}, escape(title)),
        QStringLiteral("</head>"),
        startTag("body", {{"style", QStringLiteral("margin:0;padding:0;background-color:#ffffff;")}}),
        startTag("div", {{"style", QStringLiteral("max-width:600px;width:100%;margin:0 auto;padding:20px;"
                                                  "box-sizing:border-box;")}}),
        content,
        QStringLiteral("</div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(u'\n');
}

} // namespace
} // namespace exerciseemail

// The ampersand must go first. Replaced later, it would also hit the ampersands that the other
// replacements introduce, and a less-than sign would show up as its entity name. Both quote
// characters are covered, so the result also fits inside an attribute value.
QString escape(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return s;
}

QString makeMail(const QString& title, const QString& notes, qint64 tempo, const QString& meter,
                 const QUrl& playURL) {
    // Trimming first means notes of nothing but blanks leave out the whole notes section.
    const QString trimmed = common::text::trimmed(notes);
    // The extra sentence is then put in front of the column's end tag, after the play link if
    // there is one. This depends on body writing no such block of its own; adding one there would
    // repeat the sentence.
    QString html = exerciseemail::document(title, exerciseemail::body(title, trimmed, tempo, meter, nullptr, playURL));
    // Caller texts are escaped, so the content column's end tag is the only "</div>".
    html.replace(QStringLiteral("</div>"),
                 exerciseemail::styled("p",
                                       exerciseemail::kFont + QStringLiteral("font-size:14px;line-height:1.5;"),
                                       QStringLiteral("Printable notation is attached as a PDF. Open "
                                                      "Exercise.ztoexercise in Batterlo to edit and play."))
                     + QStringLiteral("</div>"));
    return html;
}

// Notes are used as given, without trimming, and the images appear in the order of the list.
QString make(const QString& title, const QString& notes, qint64 tempo, const QString& meter,
             const std::vector<QByteArray>& notationPNGs, const QUrl& playURL) {
    return exerciseemail::document(title, exerciseemail::body(title, notes, tempo, meter, &notationPNGs, playURL));
}

} // namespace batterlo::ExerciseEmailHTML
