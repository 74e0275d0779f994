#include "store/recipe_file.h"

#include "store/cp932.h"
#include "store/fileio.h"
#include "store/recipe_file_parts.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/uio.h>

namespace zelmora
{
namespace
{

// The name list reads uncached parts of the file in blocks of this size: large enough for
// read-ahead, small enough not to weigh on the editor's memory.
constexpr qint64 kNameBlock = 1024 * 1024;
// Whole-file reads go in blocks of this many slots (about 4 MB).
constexpr int kReadSlots = 278;

} // namespace

using namespace recipe_file_parts;

bool RecipeFile::forEachDishName(int first, int last, const std::function<void(int, const QString&)>& visit,
                                 Error* error)
{
    if (!isOpen())
        return fail(error, {Error::Code::NotOpen});
    first = qMax(first, 1);
    last = qMin(last, count_);
    if (first > last)
        return true;
    // From the page cache, 40-byte reads are cheapest. Names that are not cached yet come
    // from large sequential reads instead: one small read per slot would defeat read-ahead
    // and be many times slower on a cold file.
    const qint64 end = slotOffset(last + 2);
    std::unique_ptr<char[]> block;
    qint64 blockStart = 0;
    qint64 blockLen = 0;
    char name[field::DishNameWidth];
    QString decoded;
    for (int n = first; n <= last; ++n) {
        const qint64 at = slotOffset(n + 1);
        qint64 got = 0;
        if (at >= blockStart && at + qint64(sizeof name) <= blockStart + blockLen) {
            std::memcpy(name, block.get() + (at - blockStart), sizeof name);
            got = sizeof name;
        } else {
            struct iovec iov = {name, sizeof name};
            const ssize_t r = ::preadv2(fd_, &iov, 1, at, RWF_NOWAIT);
            if (r == ssize_t(sizeof name)) {
                got = r;
            } else if (r < 0 && errno == EAGAIN) {
                if (!block)
                    block = std::make_unique<char[]>(size_t(kNameBlock));
                if (!readFully(fd_, block.get(), qMin(kNameBlock, end - at), at, &blockLen))
                    return fail(error, {Error::Code::ReadFailed, errno});
                blockStart = at;
                got = qMin<qint64>(blockLen, sizeof name);
                std::memcpy(name, block.get(), size_t(got));
            } else if (!readFully(fd_, name, sizeof name, at, &got)) {
                return fail(error, {Error::Code::ReadFailed, errno});
            }
        }
        if (got == qint64(sizeof name))
            cp932::decodeInto(decoded, name, got); // no allocation per name
        else
            decoded = decodeDishName(name, got);
        visit(n, decoded);
    }
    return true;
}

bool RecipeFile::forEachSlot(int first, int last, const std::function<void(int, const char*, qsizetype)>& visit,
                             Error* error)
{
    if (!isOpen())
        return fail(error, {Error::Code::NotOpen});
    first = qMax(first, 1);
    if (first > last)
        return true;
    const qint64 size = fileSize(fd_);
    if (size < 0)
        return fail(error, {Error::Code::ReadFailed, errno});
    // Never read past the end: a huge last means "to the end of the file".
    const qint64 slotsInFile = (size + RECORD_LENGTH - 1) / RECORD_LENGTH;
    last = int(qMin<qint64>(last, slotsInFile));
    if (first > last)
        return true;
    const int blockSlots = qMin(kReadSlots, last - first + 1);
    auto buf = std::make_unique<char[]>(size_t(blockSlots) * RECORD_LENGTH);
    for (int slot = first; slot <= last; slot += blockSlots) {
        const int n = qMin(blockSlots, last - slot + 1);
        qint64 got = 0;
        if (!readFully(fd_, buf.get(), qint64(n) * RECORD_LENGTH, slotOffset(slot), &got))
            return fail(error, {Error::Code::ReadFailed, errno});
        for (int i = 0; i < n && qint64(i) * RECORD_LENGTH < got; ++i) {
            const qint64 len = qMin<qint64>(RECORD_LENGTH, got - qint64(i) * RECORD_LENGTH);
            visit(slot + i, buf.get() + qint64(i) * RECORD_LENGTH, qsizetype(len));
        }
        if (got < qint64(n) * RECORD_LENGTH)
            break; // the file ended (it shrank while being read)
    }
    return true;
}

} // namespace zelmora
