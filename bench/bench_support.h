#pragma once

// A small timing harness: each measurement is run several times, interleaved with its
// baseline, and reported as medians side by side.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench
{

inline double millisecondsOf(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A word for the shell, in single quotes.
inline QString shellQuote(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

inline void runShell(const QString& command)
{
    const QByteArray c = command.toLocal8Bit();
    if (std::system(c.constData()) == -1)
        qFatal("cannot run %s", c.constData());
}

// Runs start, then the event loop while busy() holds and once more (what is left is painted),
// with a timer due every millisecond; returns the longest gap between its events, in ms.
inline double longestGap(const std::function<void()>& start, const std::function<bool()>& busy)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    start();
    while (busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    return double(longest) / 1e6;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Row {
    QString operation;
    double ours;
    double baseline;
    QString target;
    bool met;
};

class Table
{
public:
    // An informational table shows figures only: its targets hold for the full file.
    explicit Table(bool informational = false) : informational_(informational) {}

    // Runs ours and baseline alternately `rounds` times; prepare runs untimed before each.
    Row compare(const QString& operation, int rounds, const std::function<void()>& ours,
                const std::function<void()>& baseline, const QString& target,
                const std::function<bool(double, double)>& meets, const std::function<void()>& prepare = {})
    {
        std::vector<double> a, b;
        for (int i = 0; i < rounds; ++i) {
            if (prepare)
                prepare();
            b.push_back(millisecondsOf(baseline));
            if (prepare)
                prepare();
            a.push_back(millisecondsOf(ours));
        }
        Row row{operation, median(a), median(b), informational_ ? QStringLiteral("-") : target, false};
        row.met = informational_ || meets(row.ours, row.baseline);
        rows_.push_back(row);
        std::printf("  %-58s %10.3f ms  %10.3f ms  %6.2fx  %-28s %s\n", qPrintable(operation), row.ours, row.baseline,
                    row.baseline > 0 ? row.ours / row.baseline : 0.0, qPrintable(row.target),
                    informational_ ? ""
                    : row.met      ? "met"
                                   : "MISSED");
        std::fflush(stdout);
        return row;
    }

    void add(const Row& row)
    {
        rows_.push_back(row);
        std::printf("  %-58s %10.3f     %10.3f     %6.2fx  %-28s %s\n", qPrintable(row.operation), row.ours,
                    row.baseline, row.baseline > 0 ? row.ours / row.baseline : 0.0, qPrintable(row.target),
                    row.met ? "met" : "MISSED");
        std::fflush(stdout);
    }

    static void header()
    {
        std::printf("  %-58s %13s  %13s  %7s  %-28s %s\n", "operation (median)", "ours", "baseline", "ratio", "target",
                    "");
    }

    bool allMet() const
    {
        return std::all_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.met; });
    }

private:
    bool informational_;
    std::vector<Row> rows_;
};

} // namespace bench
