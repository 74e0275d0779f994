#pragma once

#include <QtGlobal>
#include <atomic>

namespace zelmora
{

// How the one thread that changes a file tells readers on other threads that it is changing,
// without ever waiting for them (a sequence lock): the writer makes a number odd before each
// change and even again after it (lock() and unlock(), so std::unique_lock serves). A reader
// notes the number, reads, and keeps what it read only when the number was even and has not
// moved since; otherwise it reads again. Nested lock() calls count as one change.
class ChangeSequence
{
public:
    void lock()
    {
        if (depth_++ == 0)
            number_.fetch_add(1);
    }
    void unlock()
    {
        if (--depth_ == 0)
            number_.fetch_add(1);
    }
    quint64 current() const { return number_.load(); }
    static bool changing(quint64 number) { return number & 1; }

private:
    std::atomic<quint64> number_{0};
    int depth_ = 0; // the writer's thread only
};

} // namespace zelmora
