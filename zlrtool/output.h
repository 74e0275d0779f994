#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace zlrtool
{

// Output collected in large pieces, so a whole file is not one write per line. UTF-8.
class Output
{
public:
    explicit Output(QIODevice& dev) : dev_(dev) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator<<(const QString& s)
    {
        buf_ += s.toUtf8();
        return maybeFlush();
    }
    Output& operator<<(QByteArrayView s)
    {
        buf_ += s;
        return maybeFlush();
    }
    Output& operator<<(const char* s) { return *this << QByteArrayView(s); }
    Output& operator<<(char c)
    {
        buf_ += c;
        return maybeFlush();
    }
    Output& operator<<(int n) { return *this << QByteArrayView(QByteArray::number(n)); }

    // False once a write failed (a closed pipe, a full disk).
    bool flush();

private:
    Output& maybeFlush()
    {
        if (buf_.size() >= (1 << 20))
            flush();
        return *this;
    }

    QIODevice& dev_;
    QByteArray buf_;
    bool ok_ = true;
};

} // namespace zlrtool
