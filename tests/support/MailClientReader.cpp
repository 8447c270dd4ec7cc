/*
 * Parses a raw message with GMime and fills a MailClientView from it. The entry point sets up the
 * parser, whose warnings go straight into the view, then hands the body to a walker that goes down
 * the part tree depth first, noting structure, attachments and body texts. Images are looked up
 * after the walk, since that needs both the HTML and the multipart/related around it. Strings and
 * streams GMime hands over are freed here; parts are borrowed from the message and must not
 * outlive it.
 */
#include "support/MailClientReader.h"

#include <QImage>
#include <QRegularExpression>

#include <iterator>
#include <mutex>

// GLib's headers use Qt's keywords as plain names.
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef signals
#undef slots
#include <gmime/gmime.h>
#pragma pop_macro("slots")
#pragma pop_macro("signals")

namespace testsupport {
namespace {

// Takes ownership: the text is copied as UTF-8, then freed, so pass only strings GMime newly
// allocated, never a borrowed one such as a part's file name. Null gives an empty string.
QString takeString(char* text) {
    const QString out = QString::fromUtf8(text ? text : "");
    g_free(text);
    return out;
}

QString mimeTypeOf(GMimeObject* object) { return takeString(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object))); }

// Writing through the data wrapper undoes the transfer encoding, so a base64 part comes out as its
// raw bytes.
QByteArray decodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GMimeStream* stream = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, stream);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // The byte array belongs to the stream, so it is copied before the stream is released.
    QByteArray out(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
    g_object_unref(stream);
    return out;
}

// Holds a reference to the view and a borrowed pointer into the parsed message, so both must
// outlive it. Call walk first, then resolveImages.
struct MailClientWalk {
    MailClientView& view;
    GMimeMultipart* htmlRelated = nullptr; // the multipart/related that holds the HTML body, if any

    // The nearest enclosing multipart/related and the alternative flag are passed down by value,
    // so one branch never affects its siblings. For alternative > related > text/html, the HTML
    // sits at depth 2, is indented four spaces and has that related as its image scope.
    void walk(GMimeObject* object, int depth, GMimeMultipart* related, bool inAlternative) {
        const QString type = mimeTypeOf(object);
        const QString indent(2 * depth, QLatin1Char(' '));
        if (GMIME_IS_MULTIPART(object)) {
            view.structure << indent + type;
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            GMimeMultipart* inner = type == QLatin1String("multipart/related") ? multipart : related;
            const bool alternative = inAlternative || type == QLatin1String("multipart/alternative");
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                walk(g_mime_multipart_get_part(multipart, i), depth + 1, inner, alternative);
            return;
        }
        // Neither a multipart nor a leaf, such as a forwarded message/rfc822: listed by type, but
        // what is inside it is not walked.
        if (!GMIME_IS_PART(object)) {
            view.structure << indent + type;
            return;
        }
        GMimePart* part = GMIME_PART(object);
        const char* disposition = g_mime_object_get_disposition(object);
        const char* fileName = g_mime_part_get_filename(part);
        view.structure << indent + QStringLiteral("%1 %2 %3").arg(type, disposition ? QString::fromUtf8(disposition) : QStringLiteral("-"),
                                                                   fileName ? QString::fromUtf8(fileName) : QStringLiteral("None"));
        // Tested before the body check, so an HTML or text part marked as an attachment is never
        // taken for the body, even inside an alternative.
        if (g_mime_part_is_attachment(part)) {
            view.attachments.push_back({QString::fromUtf8(fileName ? fileName : ""), type, decodedContent(part)});
            return;
        }
        // The body a client shows is the text inside the alternative; an HTML body is shown with
        // the images of its own multipart/related.
        if (!inAlternative || !GMIME_IS_TEXT_PART(object))
            return;
        // The first part with text wins. An empty one leaves the field empty, so a later part can
        // still fill it and bring its own multipart/related.
        if (type == QLatin1String("text/html") && view.html.isEmpty()) {
            view.html = takeString(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
            htmlRelated = related;
        } else if (type == QLatin1String("text/plain") && view.plain.isEmpty()) {
            view.plain = takeString(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
        }
    }

    // Adds one entry for each match, so an id named twice gives two entries. An id that resolves
    // to nothing keeps its contentID and leaves the rest empty.
    void resolveImages() {
        // Captures "logo" from src="cid:logo", with either kind of quote and spaces allowed around
        // the equals sign. A reference outside src, such as a CSS url(), does not match.
        static const QRegularExpression reference(QStringLiteral(R"(src\s*=\s*["']cid:([^"']+)["'])"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (auto it = reference.globalMatch(view.html); it.hasNext();) {
            MailClientView::Image image;
            image.contentID = it.next().captured(1);
            // The search stays inside the multipart/related that held the HTML; an HTML body
            // outside one resolves no images.
            GMimeObject* found = htmlRelated ? g_mime_multipart_get_subpart_from_content_id(htmlRelated, image.contentID.toUtf8().constData())
                                             : nullptr;
            if (found && GMIME_IS_PART(found)) {
                GMimePart* part = GMIME_PART(found);
                image.contentType = mimeTypeOf(found);
                const char* name = g_mime_part_get_filename(part);
                image.fileName = QString::fromUtf8(name ? name : "");
                image.bytes = decodedContent(part);
                // Judged by the bytes, not the declared type: a JPEG labelled image/png gives
                // false.
                image.decodesAsPng = image.bytes.startsWith("\x89PNG\r\n\x1a\n") && !QImage::fromData(image.bytes, "PNG").isNull();
            }
            view.images.push_back(image);
        }
    }
};

// GMimeParserWarning by number; the "conflicting" and "without" ones change what a client shows.
const char* const parserWarningNames[] = {"",
                                          "duplicated header",
                                          "duplicated parameter",
                                          "unencoded 8-bit header",
                                          "invalid content type",
                                          "invalid RFC 2047 header value",
                                          "malformed multipart",
                                          "truncated message",
                                          "malformed message",
                                          "invalid header name",
                                          "conflicting header",
                                          "conflicting parameter",
                                          "multipart without boundary",
                                          "invalid parameter",
                                          "invalid address list",
                                          "nesting overflow",
                                          "part without content",
                                          "part without headers or content"};

// The parser calls this while it reads; data is the QStringList given at registration. A code
// beyond the table is still reported by number: the table ends at 17, so 18 reads "warning 18".
void noteParserWarning(gint64 offset, GMimeParserWarning code, const gchar* item, gpointer data) {
    const auto number = static_cast<std::size_t>(code);
    const QString name = number < std::size(parserWarningNames) ? QString::fromLatin1(parserWarningNames[number])
                                                                : QStringLiteral("warning %1").arg(number);
    static_cast<QStringList*>(data)->append(
        QStringLiteral("%1 at byte %2: %3").arg(name).arg(offset).arg(QString::fromUtf8(item ? item : "")));
}

} // namespace

MailClientView readMailAsClient(const QByteArray& message) {
    static std::once_flag started;
    // GMime must be initialised before use; call_once does it once for the process, even when two
    // threads arrive together.
    std::call_once(started, [] { g_mime_init(); });
    MailClientView view;
    GMimeParserOptions* options = g_mime_parser_options_new();
    g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_STRICT);
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_STRICT);
    g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_STRICT);
    // The callback keeps this pointer, so the view must stay in place until parsing ends.
    g_mime_parser_options_set_warning_callback(options, noteParserWarning, &view.warnings);
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), static_cast<size_t>(message.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, options);
    if (!parsed) {
        view.error = QStringLiteral("GMime read no message");
    } else if (GMimeObject* body = g_mime_message_get_mime_part(parsed)) {
        MailClientWalk walk{view};
        walk.walk(body, 0, nullptr, false);
        walk.resolveImages();
    } else {
        view.error = QStringLiteral("the message has no body");
    }
    // Released only now, because the walk used pointers into the message; the view holds its own
    // copies.
    if (parsed)
        g_object_unref(parsed);
    g_object_unref(parser);
    g_object_unref(stream);
    g_mime_parser_options_free(options);
    return view;
}

} // namespace testsupport
