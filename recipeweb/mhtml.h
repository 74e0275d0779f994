#pragma once

#include "store/error.h"

#include <QByteArray>
#include <QString>

namespace zelmora::web
{

// The page of an MHTML file: a web page saved by the browser as one file, a MIME message of
// type multipart/related whose root part is the page and whose other parts are its images,
// styles and frames.
struct MhtmlPage {
    // The page as the file holds it, its transfer encoding (quoted-printable, base64) undone.
    QByteArray html;
    // The character set its part's Content-Type names, else empty.
    QString charset;
    // The web address it was saved from (the part's Content-Location), else empty.
    QString location;
};

// True when bytes begin with a header block of a multipart MIME message, as MHTML files do.
bool looksLikeMhtml(const QByteArray& bytes);

// Reads the page of an MHTML file (GMime). False with BadContent when the file is cut off,
// its parts cannot be told apart or none of them is an HTML page; detail says which.
bool readMhtml(const QByteArray& bytes, MhtmlPage* page, Error* error);

} // namespace zelmora::web
