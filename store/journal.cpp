#include "journal.h"

#include "fileio.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelmora
{
namespace
{

constexpr char kMagic[8] = {'Z', 'L', 'R', 'J', 'R', 'N', 'L', '1'};
constexpr quint32 kEntryMagic = 0x454A4C5A; // "ZLJE"
constexpr qint64 kHeaderSize = 4096;
constexpr qint64 kHeaderUsed = 48;
constexpr qint64 kEntryHead = 32;
constexpr qint64 kEntryTail = 8;
// Room made when the journal is created (written once, so later flushes carry data only):
// about 68 stored recipes between checkpoints.
constexpr qint64 kRoom = 1 << 20;
// No single change is larger (a delete through the journal moves at most 8 MiB).
constexpr quint64 kMaxEntry = 64ull << 20;
constexpr quint32 kLast = 1;
constexpr quint32 kTruncate = 2;
constexpr int kNameMax = 255;

// A fast 64-bit checksum: enough to tell a whole entry from one a power cut tore.
quint64 checksum(const char* p, qint64 n)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
    auto mix = [&h](quint64 w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    };
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    quint64 tail = 0;
    std::memcpy(&tail, p, size_t(n));
    mix(tail ^ 0xA5);
    h ^= h >> 32;
    return h * 0xC4CEB9FE1A85EC53ull;
}

// A read of exactly len bytes: a journal cut short reads as no journal.
bool readAt(int fd, char* buf, qint64 len, qint64 offset)
{
    qint64 got = 0;
    return readFully(fd, buf, len, offset, &got) && got == len;
}

} // namespace

QByteArray Journal::siblingPath(const QByteArray& target, const char* suffix)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    QByteArray sibling = '.' + name + suffix;
    if (sibling.size() > kNameMax)
        sibling = '.' + QByteArray::number(checksum(name.constData(), name.size()), 16) + suffix;
    return folder + sibling;
}

QByteArray Journal::folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray Journal::pathFor(const QByteArray& target)
{
    return siblingPath(target, "-journal");
}

Journal::Scan Journal::replay(const QByteArray& path, int fd, bool apply, int* err)
{
    const int jfd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (jfd < 0) {
        *err = errno;
        return errno == ENOENT ? Scan::Nothing : Scan::Failed;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{jfd};
    struct stat st {
    };
    if (::fstat(jfd, &st) != 0 || !S_ISREG(st.st_mode))
        return Scan::Nothing;
    const qint64 size = st.st_size;

    char header[kHeaderUsed];
    if (size < kHeaderSize || !readAt(jfd, header, kHeaderUsed, 0) || std::memcmp(header, kMagic, 8) != 0 ||
        qFromLittleEndian<quint64>(header + 40) != checksum(header, 40))
        return Scan::Nothing;
    const Identity id = identityOf(fd);
    if (qFromLittleEndian<quint64>(header + 16) != id.inode || qFromLittleEndian<qint64>(header + 24) != id.bornSec ||
        qFromLittleEndian<quint32>(header + 32) != id.bornNsec)
        return Scan::Nothing; // written for a file since replaced
    const quint32 epoch = qFromLittleEndian<quint32>(header + 8);

    struct Entry {
        quint32 flags;
        qint64 offset;
        QByteArray data;
    };
    std::vector<Entry> batch;
    bool any = false;
    quint32 seq = 0;
    for (qint64 pos = kHeaderSize; pos + kEntryHead + kEntryTail <= size;) {
        char head[kEntryHead];
        if (!readAt(jfd, head, kEntryHead, pos))
            break;
        const quint64 len = qFromLittleEndian<quint64>(head + 24);
        if (qFromLittleEndian<quint32>(head) != kEntryMagic || qFromLittleEndian<quint32>(head + 4) != epoch ||
            qFromLittleEndian<quint32>(head + 8) != seq || len > kMaxEntry ||
            qint64(len) > size - pos - kEntryHead - kEntryTail)
            break;
        std::vector<char> whole(kEntryHead + len + kEntryTail);
        std::memcpy(whole.data(), head, kEntryHead);
        if (!readAt(jfd, whole.data() + kEntryHead, qint64(len) + kEntryTail, pos + kEntryHead))
            break;
        const qint64 body = kEntryHead + qint64(len);
        if (qFromLittleEndian<quint64>(whole.data() + body) != checksum(whole.data(), body))
            break;
        const quint32 flags = qFromLittleEndian<quint32>(head + 12);
        batch.push_back(
            {flags, qFromLittleEndian<qint64>(head + 16), QByteArray(whole.data() + kEntryHead, qint64(len))});
        pos += body + kEntryTail;
        ++seq;
        if (!(flags & kLast))
            continue;
        any = true;
        if (apply) {
            for (const Entry& e : batch) {
                const bool ok = (e.flags & kTruncate) ? fileIo().ftruncate(fd, e.offset) == 0
                                                      : writeFully(fd, e.data.constData(), e.data.size(), e.offset);
                if (!ok) {
                    *err = errno;
                    return Scan::Failed;
                }
            }
        }
        batch.clear();
    }
    if (any && apply && fileIo().fdatasync(fd) != 0) {
        *err = errno;
        return Scan::Failed;
    }
    return any ? Scan::Pending : Scan::Nothing;
}

bool Journal::writeHeader(const Identity& id, int* err)
{
    char header[kHeaderUsed] = {};
    std::memcpy(header, kMagic, 8);
    qToLittleEndian<quint32>(epoch_, header + 8);
    qToLittleEndian<quint64>(id.inode, header + 16);
    qToLittleEndian<qint64>(id.bornSec, header + 24);
    qToLittleEndian<quint32>(id.bornNsec, header + 32);
    qToLittleEndian<quint64>(checksum(header, 40), header + 40);
    if (!writeFully(fd_, header, kHeaderUsed, 0)) {
        *err = errno;
        return false;
    }
    return true;
}

bool Journal::create(const QByteArray& path, const Identity& id, mode_t mode, int* err)
{
    close();
    path_ = path;
    fd_ = fileIo().open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd_ < 0) {
        *err = errno;
        return false;
    }
    epoch_ = 1;
    seq_ = 0;
    pos_ = kHeaderSize;
    lastPos_ = -1;
    // Room written out in full, so flushing an entry later does not change the file's size.
    // Where the disk has no room for it, the journal grows as it goes.
    QByteArray room(kRoom, '\0');
    bool ok = writeFully(fd_, room.constData(), room.size(), 0);
    if (!ok && isSpaceError(errno))
        ok = fileIo().ftruncate(fd_, 0) == 0 && writeFully(fd_, room.constData(), kHeaderSize, 0);
    ok = ok && writeHeader(id, err) && fileIo().fsync(fd_) == 0 && fileIo().syncFolder(folderOf(path).constData()) == 0;
    if (!ok) {
        *err = errno;
        remove();
        return false;
    }
    return true;
}

bool Journal::append(const std::vector<Write>& writes, qint64 truncateTo, int* err, bool* unsure)
{
    *unsure = false;
    qint64 total = 0;
    for (const Write& w : writes)
        total += kEntryHead + w.length + kEntryTail;
    if (truncateTo >= 0)
        total += kEntryHead + kEntryTail;
    QByteArray buf(total, Qt::Uninitialized);
    char* p = buf.data();
    quint32 seq = seq_;
    const size_t entries = writes.size() + (truncateTo >= 0 ? 1 : 0);
    for (size_t i = 0; i < entries; ++i) {
        const bool truncate = i == writes.size();
        const qint64 len = truncate ? 0 : writes[i].length;
        qToLittleEndian<quint32>(kEntryMagic, p);
        qToLittleEndian<quint32>(epoch_, p + 4);
        qToLittleEndian<quint32>(seq++, p + 8);
        qToLittleEndian<quint32>((i + 1 == entries ? kLast : 0) | (truncate ? kTruncate : 0), p + 12);
        qToLittleEndian<qint64>(truncate ? truncateTo : writes[i].offset, p + 16);
        qToLittleEndian<quint64>(quint64(len), p + 24);
        if (len)
            std::memcpy(p + kEntryHead, writes[i].data, size_t(len));
        qToLittleEndian<quint64>(checksum(p, kEntryHead + len), p + kEntryHead + len);
        p += kEntryHead + len + kEntryTail;
    }
    lastPos_ = pos_;
    lastSeq_ = seq_;
    if (!writeFully(fd_, buf.constData(), buf.size(), pos_) || fileIo().fdatasync(fd_) != 0) {
        const int first = errno ? errno : EIO;
        // Whatever reached the journal must not be applied later.
        if (!revokeLast(err))
            *unsure = true;
        *err = first;
        return false;
    }
    pos_ += buf.size();
    seq_ = seq;
    return true;
}

bool Journal::revokeLast(int* err)
{
    if (lastPos_ < 0)
        return true;
    const char zero[4] = {};
    if (!writeFully(fd_, zero, sizeof zero, lastPos_) || fileIo().fdatasync(fd_) != 0) {
        *err = errno;
        return false;
    }
    pos_ = lastPos_;
    seq_ = lastSeq_;
    lastPos_ = -1;
    return true;
}

bool Journal::empty() const
{
    return pos_ == kHeaderSize;
}

bool Journal::full() const
{
    return pos_ > kRoom;
}

bool Journal::checkpoint(const Identity& id, int* err)
{
    ++epoch_;
    if (!writeHeader(id, err) || fileIo().fdatasync(fd_) != 0) {
        *err = errno;
        return false;
    }
    seq_ = 0;
    pos_ = kHeaderSize;
    lastPos_ = -1;
    return true;
}

void Journal::close()
{
    if (fd_ >= 0)
        fileIo().close(fd_);
    fd_ = -1;
}

void Journal::remove()
{
    close();
    if (!path_.isEmpty())
        fileIo().unlink(path_.constData());
    path_.clear();
}

} // namespace zelmora
