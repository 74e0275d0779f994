// GMime's headers come first: GLib names struct members "signals", which Qt defines as a macro.
#include <gmime/gmime.h>

#include "recipeweb/mhtml.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <memory>

namespace zelmora::web
{
namespace
{

// Header blocks longer than this are no MHTML header.
constexpr qsizetype kMaxHeaderBytes = 16 << 10;

// Deleter that lets std::unique_ptr own GMime objects, so each stream, parser and message is
// released with g_object_unref on every return path of readMhtml, the early failures included.
struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T> using Owned = std::unique_ptr<T, GObjectUnref>;

void initGMime()
{
    // g_mime_init runs on the first call only; the static's initializer is run once even when
    // first calls race, as C++ guarantees for function-local statics.
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

// The parser's findings that leave the page unreadable.
struct Damage {
    bool truncated = false;
    bool malformed = false;
};

// Warning callback registered by readMhtml; data is the Damage of that call. Only a cut-off
// message and faults in the multipart structure are recorded, so readMhtml can refuse the file
// after parsing; any other warning lets the page through.
void noteWarning(gint64, GMimeParserWarning code, const gchar*, gpointer data)
{
    auto* damage = static_cast<Damage*>(data);
    switch (code) {
    case GMIME_WARN_TRUNCATED_MESSAGE:
        damage->truncated = true;
        break;
    case GMIME_WARN_MALFORMED_MULTIPART:
    case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
    case GMIME_CRIT_NESTING_OVERFLOW:
    case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
        damage->malformed = true;
        break;
    default:
        break;
    }
}

bool isHtml(GMimeObject* part)
{
    GMimeContentType* type = g_mime_object_get_content_type(part);
    // True only for a leaf part whose type is text/html, never for a multipart or a nested
    // message; readMhtml casts the root with GMIME_PART on the strength of this.
    return GMIME_IS_PART(part) && type && g_mime_content_type_is_type(type, "text", "html");
}

// The page of a multipart/related message: the part its "start" parameter names, else the
// first part (RFC 2387); a root that is no HTML page gives way to the first part that is one.
GMimeObject* rootPage(GMimeObject* body)
{
    if (!GMIME_IS_MULTIPART(body))
        return isHtml(body) ? body : nullptr;
    auto* multipart = GMIME_MULTIPART(body);
    const int count = g_mime_multipart_get_count(multipart);
    // A start parameter such as "<page@x>" has its angle brackets cut to "page@x" before it is
    // compared with each part's Content-ID; a matching part that is not HTML is passed over.
    if (const char* start = g_mime_object_get_content_type_parameter(body, "start")) {
        QByteArray id(start);
        if (id.startsWith('<') && id.endsWith('>'))
            id = id.mid(1, id.size() - 2);
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            const char* partId = g_mime_object_get_content_id(part);
            if (partId && id == partId && isHtml(part))
                return part;
        }
    }
    // Fallback when no start is named, none matches or the named part is no page: the first HTML
    // part in order wins.
    for (int i = 0; i < count; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(multipart, i);
        if (isHtml(part))
            return part;
    }
    return nullptr;
}

} // namespace

bool looksLikeMhtml(const QByteArray& bytes)
{
    // Only the first 16 KiB are read; a header block with no blank line within them ends in a line
    // without '\n' and is refused.
    const QByteArrayView head = QByteArrayView(bytes).first(qMin(bytes.size(), kMaxHeaderBytes));
    bool multipart = false;
    for (qsizetype at = 0; at < head.size();) {
        const qsizetype eol = head.indexOf('\n', at);
        if (eol < 0)
            return false;
        QByteArrayView line = head.sliced(at, eol - at);
        if (line.endsWith('\r'))
            line.chop(1);
        // A blank line ends the header block: the answer is then whether a Content-Type line named
        // a multipart type.
        if (line.isEmpty())
            return multipart;
        // A folded continuation line belongs to the field before it, so it may not open the file.
        if (line.front() == ' ' || line.front() == '\t') {
            if (at == 0)
                return false;
        } else {
            const qsizetype colon = line.indexOf(':');
            // A line with no colon, or with nothing before it, is no header field; this turns away
            // HTML at once, since "<!DOCTYPE html>" or "<html>" has no colon.
            if (colon <= 0)
                return false;
            // Field names must be printable ASCII with no space, so text whose first line merely
            // holds a colon is refused too.
            for (const char c : line.first(colon))
                if (c <= ' ' || c > '~')
                    return false;
            if (line.first(colon).compare("content-type", Qt::CaseInsensitive) == 0 &&
                line.sliced(colon + 1).trimmed().startsWith("multipart/"))
                multipart = true;
        }
        at = eol + 1;
    }
    return false;
}

bool readMhtml(const QByteArray& bytes, MhtmlPage* page, Error* error)
{
    *page = {};
    initGMime();
    Damage damage;
    GMimeParserOptions* options = g_mime_parser_options_new();
    g_mime_parser_options_set_warning_callback(options, noteWarning, &damage);
    // The parser fills damage through noteWarning while it builds the message; stream and parser
    // sit in their own scope so both are released once the message exists, before the options are
    // freed.
    Owned<GMimeMessage> message;
    {
        Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
        Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
        message.reset(g_mime_parser_construct_message(parser.get(), options));
    }
    g_mime_parser_options_free(options);
    const auto broken = [error](const QString& why) {
        return fail(error, {Error::Code::BadContent,
                            0,
                            {},
                            QCoreApplication::translate("recipeweb", "the MHTML file is broken: ") + why});
    };
    // Checks run in a fixed order, so detail names the first fault: no message, then cut off, then
    // broken parts, then no HTML page.
    if (!message)
        return broken(QCoreApplication::translate("recipeweb", "it is no MIME message"));
    if (damage.truncated)
        return broken(QCoreApplication::translate("recipeweb", "it is cut off before its end"));
    if (damage.malformed)
        return broken(QCoreApplication::translate("recipeweb", "its parts cannot be told apart"));
    GMimeObject* root = rootPage(g_mime_message_get_mime_part(message.get()));
    // rootPage returns only leaf parts passing isHtml, so the GMIME_PART cast holds; a null root
    // or a part without content means the file holds no page.
    GMimeDataWrapper* content = root ? g_mime_part_get_content(GMIME_PART(root)) : nullptr;
    if (!content)
        return broken(QCoreApplication::translate("recipeweb", "it holds no HTML page"));

    Owned<GMimeStream> out(g_mime_stream_mem_new());
    // Writing the data wrapper into a memory stream undoes the part's transfer encoding, such as
    // base64 or quoted-printable.
    if (g_mime_data_wrapper_write_to_stream(content, out.get()) < 0)
        return broken(QCoreApplication::translate("recipeweb", "its HTML page cannot be decoded"));
    const GByteArray* decoded = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // The decoded bytes are copied out because the memory stream that holds them is released when
    // out leaves scope.
    page->html = QByteArray(reinterpret_cast<const char*>(decoded->data), qsizetype(decoded->len));
    if (const char* charset = g_mime_object_get_content_type_parameter(root, "charset"))
        page->charset = QString::fromUtf8(charset).trimmed();
    // A page saved from the web names its address; one opened from a file names a local path,
    // which is no source to keep.
    if (const char* location = g_mime_object_get_header(root, "Content-Location")) {
        const QString address = QString::fromUtf8(location).trimmed();
        // Only http and https addresses are kept; a file or cid location leaves page->location
        // empty.
        if (address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
            address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
            page->location = address;
    }
    return true;
}

} // namespace zelmora::web
