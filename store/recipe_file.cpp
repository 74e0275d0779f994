#include "store/recipe_file.h"

#include "store/cp932.h"
#include "store/fileio.h"
#include "store/safe_replace.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace zelmora
{
namespace
{

// Deleting moves everything after the recipe in blocks of this size, not slot by slot. A
// delete that moves no more goes through the journal; a larger one writes the file anew.
constexpr qint64 kMoveBlock = 8 * 1024 * 1024;
// The name list reads uncached parts of the file in blocks of this size: large enough for
// read-ahead, small enough not to weigh on the editor's memory.
constexpr qint64 kNameBlock = 1024 * 1024;
// Whole-file reads go in blocks of this many slots (about 4 MB).
constexpr int kReadSlots = 278;

qint64 slotOffset(int slot)
{
    return qint64(slot - 1) * RECORD_LENGTH;
}

// Fills the bytes from..to of a file that ends at from with what a reader shows there: the
// header slot's missing bytes as zeros, a recipe slot's as a blank recipe (texts of spaces,
// kind 0, stamps of day 0).
// The bytes from..to of a file whose slots there hold blank recipes (the header slot zeros).
QByteArray gapBytes(qint64 from, qint64 to)
{
    static const QByteArray blank = [] {
        QByteArray slot(RECORD_LENGTH, '\0');
        encodeRecord(RecipeRecord{}, slot.data());
        return slot;
    }();
    static const QByteArray zeros(RECORD_LENGTH, '\0');
    QByteArray gap;
    gap.reserve(to - from);
    while (from < to) {
        const qint64 within = from % RECORD_LENGTH;
        const qint64 len = qMin<qint64>(RECORD_LENGTH - within, to - from);
        const QByteArray& pattern = from < RECORD_LENGTH ? zeros : blank;
        gap.append(pattern.constData() + within, len);
        from += len;
    }
    return gap;
}

qint64 fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

bool exists(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

RecipeFile::~RecipeFile()
{
    close();
}

bool RecipeFile::foreign(const QByteArray& path)
{
    foreignPath_ = QFile::decodeName(path);
    return fail(Error::Foreign);
}

bool RecipeFile::fail(Error e, int errnum)
{
    error_ = e;
    errorString_ = errnum ? QString::fromLocal8Bit(std::strerror(errnum)) : QString();
    return false;
}

bool RecipeFile::open(const QString& path)
{
    return openPath(path, false);
}

bool RecipeFile::openForReading(const QString& path)
{
    return openPath(path, true);
}

bool RecipeFile::openPath(const QString& path, bool forReading)
{
    close();
    count_ = headerCount_ = 0;
    readOnly_ = forReading;
    noJournal_ = unshared_ = false;
    path_ = path;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return fail(Error::OpenFailed, ENOENT);
    // Without the converter every text would read as U+FFFD and be written back as "?".
    if (!cp932::available())
        return fail(Error::NoConverter);

    // O_NONBLOCK: a FIFO or a device must not hold the program up before the check below.
    int fd = forReading ? ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                        : fileIo().open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (!forReading && fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        readOnly_ = fd >= 0;
    }
    if (fd < 0)
        return fail(Error::OpenFailed, errno);

    struct stat st {
    };
    int err = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    // Reading alone takes no lock; where the file system cannot lock at all, the file is
    // still opened, unlocked.
    else if (!forReading && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        err = EWOULDBLOCK;
    if (err) {
        fileIo().close(fd);
        readOnly_ = false;
        return fail(err == EWOULDBLOCK ? Error::Locked : Error::OpenFailed, err);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    owner_ = st.st_uid;
    group_ = st.st_gid;
    char* real = ::realpath(native.constData(), nullptr);
    target_ = real ? QByteArray(real) : native;
    std::free(real);
    if (!finishInterrupted(forReading)) {
        const Error e = error_;
        const QString s = errorString_;
        fileIo().close(fd_);
        fd_ = -1;
        readOnly_ = false;
        error_ = e;
        errorString_ = s;
        return false;
    }
    return loadHeader(fileSize(fd_));
}

bool RecipeFile::finishInterruptedChanges(const QString& path)
{
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return true; // no file, nothing to finish
    const QByteArray target(real);
    std::free(real);
    if (!exists(Journal::pathFor(target)))
        return true;
    RecipeFile file;
    if (file.open(path))
        return file.close();
    // A journal this program did not make is never applied: the file is copied as it is.
    return file.error() == Error::Locked || file.error() == Error::Foreign;
}

bool RecipeFile::finishInterrupted(bool forReading)
{
    const QByteArray journal = Journal::pathFor(target_);
    int err = 0;
    if (readOnly_) {
        // Only look. Whole changes in the journal are a running editor's (the file is locked
        // and holds them already) or were left by a power cut and are not in the file yet. A
        // journal this program did not make changes nothing: the file is read as it is.
        if (Journal::replay(journal, fd_, owner_, false, &err) != Journal::Scan::Pending)
            return true;
        if (forReading && ::flock(fd_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return true;
        ::flock(fd_, LOCK_UN);
        return fail(Error::Unfinished);
    }
    // Under the lock no other editor works on these files: the copy an interrupted delete
    // left is dropped, and the changes the journal holds whole are written into the file.
    // Side files this program did not make are left alone: another user's file or a link
    // there is never followed, applied or removed.
    const QByteArray copy = Journal::siblingPath(target_, "-new");
    if (Journal::isTrusted(copy, owner_))
        fileIo().unlink(copy.constData());
    switch (Journal::replay(journal, fd_, owner_, true, &err)) {
    case Journal::Scan::Failed:
        return fail(err == EACCES ? Error::OpenFailed : Error::WriteFailed, err);
    case Journal::Scan::Foreign:
        return foreign(journal);
    case Journal::Scan::Nothing:
    case Journal::Scan::Pending:
        break;
    }
    if (exists(journal)) {
        // The changes are in the file, flushed; the removal must last too, or a power cut
        // could bring the journal back over later changes.
        fileIo().unlink(journal.constData());
        (void)fileIo().syncFolder(Journal::folderOf(journal).constData());
    }
    return true;
}

bool RecipeFile::loadHeader(qint64 fileSize)
{
    if (fileSize >= 2) {
        char header[2];
        qint64 got = 0;
        if (!readFully(fd_, header, 2, 0, &got) || got != 2) {
            const int err = errno;
            close();
            return fail(Error::ReadFailed, err);
        }
        headerCount_ = qFromLittleEndian<qint16>(header);
        // A negative count reads as an empty file; recipe numbers stop at MAX_RECORDS.
        count_ = qBound(0, headerCount_, MAX_RECORDS);
    }
    countWritten_ = count_;
    error_ = Error::None;
    return true;
}

qint64 RecipeFile::size() const
{
    return isOpen() ? fileSize(fd_) : -1;
}

bool RecipeFile::readSlot(int slot, char* buf, qsizetype* got)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    qint64 n = 0;
    if (!readFully(fd_, buf, RECORD_LENGTH, slotOffset(slot), &n))
        return fail(Error::ReadFailed, errno);
    *got = qsizetype(n);
    return true;
}

bool RecipeFile::readRecord(int n, RecipeRecord& rec)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    n = qMax(n, 1);
    n = qMin(n, count_);
    if (n < 1) {
        rec = RecipeRecord{};
        return true;
    }
    auto buf = std::make_unique<char[]>(RECORD_LENGTH);
    qsizetype got = 0;
    if (!readSlot(n + 1, buf.get(), &got))
        return false;
    rec = decodeRecord(buf.get(), got);
    return true;
}

bool RecipeFile::writeRecord(int n, const RecipeRecord& rec, EncodeReport* report)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    n = qMax(n, 1);
    const bool append = n > count_;
    if (append) {
        if (count_ >= MAX_RECORDS)
            return fail(Error::Full);
        n = count_ + 1;
    }
    if (readOnly_)
        return fail(Error::WriteFailed, EBADF);

    QByteArray slot(RECORD_LENGTH, Qt::Uninitialized);
    encodeRecord(rec, slot.data(), report);
    std::vector<Change> writes;
    // A count that points past the end of the file: the slots in between become the blank
    // recipes they read as, not runs of zero bytes. A long gap (up to half a gigabyte) goes
    // in pieces of a few megabytes, each a change of its own, so memory stays small; after
    // each piece the file reads as it did before it.
    const qint64 slotStart = slotOffset(n + 1);
    qint64 end = 0;
    if (!fillGap(slotStart, &end))
        return false;
    if (end < slotStart)
        writes.push_back({end, gapBytes(end, slotStart)});
    writes.push_back({slotStart, slot});
    if (!change(writes, -1, append ? count_ + 1 : count_))
        return false;
    if (append)
        ++count_;
    error_ = Error::None;
    return true;
}

bool RecipeFile::fillGap(qint64 to, qint64* end)
{
    *end = fileSize(fd_);
    if (*end < 0)
        return fail(Error::ReadFailed, errno);
    // The header slot's missing bytes are zeros, as the file system fills them: no change
    // writes into the header but the count.
    *end = qMax<qint64>(*end, RECORD_LENGTH);
    // Slots the count covers but the file lacks read as blank recipes: they are written so,
    // each piece a change of its own, so memory stays small and the file reads the same after each.
    while (to - *end > kMoveBlock) {
        const qint64 next = *end + kMoveBlock;
        if (!change({{*end, gapBytes(*end, next)}}, -1, count_))
            return false;
        *end = next;
    }
    return true;
}

bool RecipeFile::appendAll(const QList<RecipeRecord>& recipes,
                           const std::function<void(int, const EncodeReport&)>& written)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    if (count_ + recipes.size() > MAX_RECORDS)
        return fail(Error::Full);
    if (readOnly_)
        return fail(Error::WriteFailed, EBADF);
    const qint64 sizeBefore = fileSize(fd_);
    if (sizeBefore < 0)
        return fail(Error::ReadFailed, errno);
    auto undo = [&](int err) {
        // Nothing counted changed: once the old count is on the disk, the file gets its old
        // length back (slots past the count are not recipes, so a failure here loses nothing).
        if (fileIo().fdatasync(fd_) == 0 && fileSize(fd_) != sizeBefore && fileIo().ftruncate(fd_, sizeBefore) == 0)
            (void)fileIo().fdatasync(fd_);
        return fail(Error::WriteFailed, err);
    };

    // Counted slots the file lacks are written as the blank recipes they read as, through the
    // journal; then the recipes, past the count, a block of slots at a time.
    const qint64 first = slotOffset(count_ + 2);
    qint64 at = 0;
    if (!fillGap(first, &at))
        return false;
    if (at < first) {
        const QByteArray gap = gapBytes(at, first);
        if (!change({{at, gap}}, -1, count_))
            return false;
    }
    at = first;
    QByteArray block;
    const qint64 blockSlots = kMoveBlock / RECORD_LENGTH;
    block.reserve(blockSlots * RECORD_LENGTH);
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        const qsizetype slot = block.size();
        block.resize(slot + RECORD_LENGTH);
        EncodeReport report;
        encodeRecord(recipes[i], block.data() + slot, &report);
        if (written)
            written(count_ + int(i) + 1, report);
        if (block.size() / RECORD_LENGTH == blockSlots || i + 1 == recipes.size()) {
            if (!writeFully(fd_, block.constData(), block.size(), at))
                return undo(errno);
            at += block.size();
            block.clear();
        }
    }
    if (fileIo().fdatasync(fd_) != 0)
        return undo(errno);
    const int countBefore = count_;
    count_ += int(recipes.size());
    if (!writeHeader()) {
        const QString why = errorString_;
        count_ = countBefore;
        undo(0);
        errorString_ = why;
        return false;
    }
    error_ = Error::None;
    return true;
}

bool RecipeFile::ensureJournal(int count)
{
    if (journal_.isOpen() || noJournal_)
        return true;
    struct stat st {
    };
    ::fstat(fd_, &st);
    int err = 0;
    const QByteArray path = Journal::pathFor(target_);
    if (journal_.create(path, Journal::identityOf(fd_), owner_, group_, st.st_mode, journalCount(count), &err))
        return true;
    // Something made after the file was opened has the name: never used, never removed.
    if (err == EEXIST || err == ELOOP)
        return foreign(path);
    // A folder the user cannot write to takes no journal: the file is still written, in place.
    if (err == EACCES || err == EPERM || err == EROFS) {
        noJournal_ = true;
        return true;
    }
    return fail(Error::WriteFailed, err);
}

int RecipeFile::journalCount(int count) const
{
    return count == countWritten_ ? Journal::kHeaderCount : count;
}

void RecipeFile::keepCountAfterCheckpointFailed(int count)
{
    // A journal in doubt goes; a new one keeps the count the header lacks.
    journal_.remove();
    (void)ensureJournal(count);
}

bool RecipeFile::change(const std::vector<Change>& writes, qint64 truncateTo, int countAfter,
                        const std::vector<Change>* known)
{
    if (!ensureJournal(count_))
        return false;
    const qint64 sizeBefore = fileSize(fd_);
    if (sizeBefore < 0)
        return fail(Error::ReadFailed, errno);
    // The bytes the change replaces, to put back if it fails part-way (read here unless the
    // caller knows them).
    std::vector<Change> before = known ? *known : std::vector<Change>{};
    auto save = [&](qint64 offset, qint64 len) {
        QByteArray old(len, Qt::Uninitialized);
        qint64 got = 0;
        if (!readFully(fd_, old.data(), len, offset, &got))
            return false;
        old.truncate(got);
        before.push_back({offset, old});
        return true;
    };
    for (const Change& w : writes)
        if (!known && !save(w.offset, w.bytes.size()))
            return fail(Error::ReadFailed, errno);
    if (!known && truncateTo >= 0 && truncateTo < sizeBefore && !save(truncateTo, sizeBefore - truncateTo))
        return fail(Error::ReadFailed, errno);

    if (journal_.isOpen()) {
        std::vector<Journal::Write> entries;
        for (const Change& w : writes)
            for (qint64 at = 0; at < w.bytes.size(); at += kMoveBlock)
                entries.push_back({w.offset + at, w.bytes.constData() + at, qMin(kMoveBlock, w.bytes.size() - at)});
        int err = 0;
        bool unsure = false;
        if (!journal_.append(entries, truncateTo, journalCount(countAfter), &err, &unsure))
            return unsure ? closeAfterFailure(err) : failedChange(err);
    }

    bool ok = true;
    for (const Change& w : writes)
        if (!(ok = writeFully(fd_, w.bytes.constData(), w.bytes.size(), w.offset)))
            break;
    if (ok && truncateTo >= 0)
        ok = fileIo().ftruncate(fd_, truncateTo) == 0;
    if (ok && !journal_.isOpen() && !unshared_)
        ok = fileIo().fdatasync(fd_) == 0;
    if (!ok) {
        const int err = errno;
        bool undone = true;
        for (const Change& b : before)
            undone = undone && writeFully(fd_, b.bytes.constData(), b.bytes.size(), b.offset);
        if (undone && fileSize(fd_) != sizeBefore)
            undone = fileIo().ftruncate(fd_, sizeBefore) == 0;
        // The old bytes are on the disk before the journal lets the change go.
        if (undone)
            undone = unshared_ || fileIo().fdatasync(fd_) == 0;
        int journalErr = 0;
        if (undone && journal_.isOpen())
            undone = journal_.revokeLast(&journalErr);
        return undone ? failedChange(err) : closeAfterFailure(err);
    }
    if (journal_.isOpen() && journal_.full() && fileIo().fdatasync(fd_) == 0) {
        // Everything the journal holds is on the disk in the file: start it afresh.
        int err = 0;
        if (!journal_.checkpoint(Journal::identityOf(fd_), journalCount(countAfter), &err)) {
            keepCountAfterCheckpointFailed(countAfter);
        }
    }
    return true;
}

bool RecipeFile::failedChange(int errnum)
{
    // A journal made for this change alone goes with it: the folder is left as it was.
    if (journal_.isOpen() && journal_.empty())
        journal_.remove();
    return fail(Error::WriteFailed, errnum);
}

bool RecipeFile::closeAfterFailure(int errnum)
{
    // The journal stays: opening the file again finishes the change it holds.
    journal_.close();
    fileIo().close(fd_);
    fd_ = -1;
    readOnly_ = false;
    noJournal_ = unshared_ = false;
    return fail(Error::Closed, errnum);
}

bool RecipeFile::deleteRecord(int n)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    if (count_ <= 0 || n < 1 || n > count_)
        return true;
    if (readOnly_)
        return fail(Error::WriteFailed, EBADF);

    // Slots n + 2 … count + 1 move one slot down; the file may end inside the last one, and
    // then ends one slot earlier, so the rest of that slot reads as padding, not as the old recipe.
    struct stat st {
    };
    if (::fstat(fd_, &st) != 0)
        return fail(Error::ReadFailed, errno);
    const qint64 size = st.st_size;
    const qint64 from = slotOffset(n + 2);
    const qint64 end = qMin(slotOffset(count_ + 2), size);
    if (end > from) {
        const qint64 cutTo = end < slotOffset(count_ + 2) ? end - RECORD_LENGTH : -1;
        const qint64 moved = end - from;
        if (!ensureJournal(count_))
            return false;
        bool ok = false;
        if (noJournal_) {
            ok = moveDownInPlace(from, end, cutTo);
        } else if ((moved <= kMoveBlock && 2 * moved < size) || st.st_nlink > 1 ||
                   exists(Journal::siblingPath(target_, "-new"))) {
            // Small enough for the journal (and a file with other names must stay that file; a
            // name for the copy that is not this program's is never used). The deleted recipe
            // and the moved bytes are all the change replaces: the moved bytes, one slot
            // earlier, and (where the file is cut) their last slot.
            QByteArray deleted(RECORD_LENGTH, Qt::Uninitialized);
            moved_.resize(moved);
            qint64 got = 0, gotDeleted = 0;
            if (!readFully(fd_, deleted.data(), RECORD_LENGTH, from - RECORD_LENGTH, &gotDeleted) ||
                gotDeleted != RECORD_LENGTH || !readFully(fd_, moved_.data(), moved, from, &got) || got != moved)
                return fail(Error::ReadFailed, errno);
            const auto movedPart = [this](qint64 at, qint64 len) {
                return QByteArray::fromRawData(moved_.constData() + at, len);
            };
            std::vector<Change> before = {{from - RECORD_LENGTH, deleted}, {from, movedPart(0, moved - RECORD_LENGTH)}};
            if (cutTo >= 0)
                before.push_back({cutTo, movedPart(moved - RECORD_LENGTH, RECORD_LENGTH)});
            ok = change({{from - RECORD_LENGTH, movedPart(0, moved)}}, cutTo, count_ - 1, &before);
        } else {
            ok = rewriteWithout(from, end, cutTo);
        }
        if (!ok)
            return false;
    } else if (!noJournal_) {
        // Nothing moves, but the journal keeps the lower count.
        if (!change({}, -1, count_ - 1))
            return false;
    }
    --count_;
    error_ = Error::None;
    return true;
}

bool RecipeFile::moveDownInPlace(qint64 from, qint64 end, qint64 cutTo)
{
    const qint64 block = qMin(kMoveBlock, end - from);
    auto buf = std::make_unique<char[]>(size_t(block));
    QByteArray deleted(RECORD_LENGTH, Qt::Uninitialized);
    qint64 got = 0;
    if (!readFully(fd_, deleted.data(), RECORD_LENGTH, from - RECORD_LENGTH, &got) || got != RECORD_LENGTH)
        return fail(Error::ReadFailed, errno);

    qint64 pos = from;
    qint64 len = 0;
    bool inBlock = false; // the block at pos may be half moved
    bool ok = true;
    for (; pos < end; pos += len) {
        len = qMin(block, end - pos);
        if (!(ok = readFully(fd_, buf.get(), len, pos, &got) && got == len))
            break;
        inBlock = true;
        if (!(ok = writeFully(fd_, buf.get(), len, pos - RECORD_LENGTH)))
            break;
        inBlock = false;
    }
    if (ok && cutTo >= 0)
        ok = fileIo().ftruncate(fd_, cutTo) == 0;
    if (ok && !unshared_)
        ok = fileIo().fdatasync(fd_) == 0;
    if (ok)
        return true;

    // Undo: the block being moved from its copy in memory, the blocks before it moved back
    // up (last first), then the deleted recipe into its slot.
    const int err = errno;
    bool undone = !inBlock || writeFully(fd_, buf.get(), len - RECORD_LENGTH, pos);
    for (qint64 top = qMin(pos, end) - RECORD_LENGTH; undone && top > from - RECORD_LENGTH;) {
        const qint64 start = qMax(from - RECORD_LENGTH, top - block);
        undone = readFully(fd_, buf.get(), top - start, start, &got) && got == top - start &&
                 writeFully(fd_, buf.get(), top - start, start + RECORD_LENGTH);
        top = start;
    }
    undone = undone && writeFully(fd_, deleted.constData(), RECORD_LENGTH, from - RECORD_LENGTH) &&
             fileIo().fdatasync(fd_) == 0;
    return undone ? fail(Error::WriteFailed, err) : closeAfterFailure(err);
}

bool RecipeFile::rewriteWithout(qint64 from, qint64 end, qint64 cutTo)
{
    // The old file need not be flushed first: until the copy has its name, the journal still
    // holds every change the old file may lack, and the copy (flushed) has them all.
    struct stat st {
    };
    if (::fstat(fd_, &st) != 0)
        return fail(Error::ReadFailed, errno);
    // The copy has a name of its own that opening removes when a power cut left it behind.
    SafeReplace copy(QFile::decodeName(target_));
    copy.setTemporaryName(Journal::siblingPath(target_, "-new"));
    if (!copy.begin())
        return fail(Error::WriteFailed, copy.systemError());
    auto discard = [&](int err) {
        copy.discard();
        return fail(Error::WriteFailed, err ? err : EIO);
    };
    // The recipes before the deleted one, those after it, and (unless the file ends one slot
    // earlier) the old last slot and whatever follows it.
    const qint64 pieces[3][2] = {{0, from - RECORD_LENGTH},
                                 {from, end - from},
                                 {end - RECORD_LENGTH, cutTo >= 0 ? 0 : st.st_size - end + RECORD_LENGTH}};
    qint64 outPos = 0;
    for (const auto& piece : pieces) {
        if (piece[1] <= 0)
            continue;
        errno = 0;
        qint64 copied = 0;
        if (copyBytes(fd_, piece[0], copy.fd(), outPos, piece[1], &copied) != CopyFault::None || copied != piece[1])
            return discard(errno);
        outPos += piece[1];
    }
    // Locked before it takes the name, so no other editor can open it in between.
    if (::flock(copy.fd(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return discard(errno);
    // The journal passes to the copy, with the count after the delete, before the copy takes
    // the name: whichever file a power cut leaves there gets its own count.
    const Journal::Identity copyId = Journal::identityOf(copy.fd());
    const int countAfter = journalCount(count_ - 1);
    int err = 0;
    auto revoke = [&](int errnum) {
        copy.discard();
        int revokeErr = 0;
        return journal_.revokeLast(&revokeErr) ? fail(Error::WriteFailed, errnum) : closeAfterFailure(errnum);
    };
    if (!journal_.rebind(copyId, countAfter, &err))
        return revoke(err);
    if (!copy.commit(SafeReplace::AfterCommit::KeepOpen))
        return revoke(copy.systemError());
    const int out = copy.takeFd();
    fileIo().close(fd_);
    fd_ = out;
    if (!journal_.checkpoint(copyId, countAfter, &err))
        keepCountAfterCheckpointFailed(count_ - 1);
    return true;
}

bool RecipeFile::forEachDishName(int first, int last, const std::function<void(int, const QString&)>& visit)
{
    if (!isOpen())
        return fail(Error::NotOpen);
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
                    return fail(Error::ReadFailed, errno);
                blockStart = at;
                got = qMin<qint64>(blockLen, sizeof name);
                std::memcpy(name, block.get(), size_t(got));
            } else if (!readFully(fd_, name, sizeof name, at, &got)) {
                return fail(Error::ReadFailed, errno);
            }
        }
        if (got == qint64(sizeof name))
            cp932::decodeInto(decoded, name, got); // no allocation per name
        else
            decoded = decodeDishName(name, got);
        visit(n, decoded);
    }
    error_ = Error::None;
    return true;
}

bool RecipeFile::forEachSlot(int first, int last, const std::function<void(int, const char*, qsizetype)>& visit)
{
    if (!isOpen())
        return fail(Error::NotOpen);
    first = qMax(first, 1);
    if (first > last)
        return true;
    const qint64 size = fileSize(fd_);
    if (size < 0)
        return fail(Error::ReadFailed, errno);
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
            return fail(Error::ReadFailed, errno);
        for (int i = 0; i < n && qint64(i) * RECORD_LENGTH < got; ++i) {
            const qint64 len = qMin<qint64>(RECORD_LENGTH, got - qint64(i) * RECORD_LENGTH);
            visit(slot + i, buf.get() + qint64(i) * RECORD_LENGTH, qsizetype(len));
        }
        if (got < qint64(n) * RECORD_LENGTH)
            break; // the file ended (it shrank while being read)
    }
    error_ = Error::None;
    return true;
}

bool RecipeFile::writeHeader()
{
    if (!isOpen())
        return fail(Error::NotOpen);
    if (readOnly_)
        return fail(Error::WriteFailed, EBADF);
    // The header is left as found while the count has not changed: a count the file held
    // that is out of range (negative, past the limit, a file shorter than a header) stays.
    if (count_ != countWritten_) {
        char header[2];
        qToLittleEndian<qint16>(qint16(count_), header);
        char old[2];
        qint64 got = 0;
        const qint64 sizeBefore = fileSize(fd_);
        if (!readFully(fd_, old, 2, 0, &got))
            return fail(Error::ReadFailed, errno);
        if (!writeFully(fd_, header, 2, 0) || fileIo().fsync(fd_) != 0) {
            const int err = errno;
            // Put the old count (or the old length) back.
            if (got == 2)
                writeFully(fd_, old, 2, 0);
            else if (sizeBefore >= 0)
                (void)fileIo().ftruncate(fd_, sizeBefore);
            return fail(Error::WriteFailed, err);
        }
    } else if (fileIo().fsync(fd_) != 0) {
        return fail(Error::WriteFailed, errno);
    }
    countWritten_ = count_;
    error_ = Error::None;
    return true;
}

bool RecipeFile::commit()
{
    // A file opened for reading only cannot have changed: nothing to write.
    if (readOnly_)
        return close();
    const bool ok = writeHeader();
    const Error e = error_;
    const QString s = errorString_;
    const bool closed = close();
    if (!ok) {
        error_ = e;
        errorString_ = s;
        return false;
    }
    return closed;
}

bool RecipeFile::close()
{
    if (fd_ < 0)
        return true;
    bool ok = true;
    if (!readOnly_ && fileIo().fsync(fd_) != 0)
        ok = fail(Error::WriteFailed, errno);
    // With the file on the disk the journal has done its work; otherwise it stays, and the
    // next opening writes its changes into the file.
    if (ok)
        journal_.remove();
    else
        journal_.close();
    fileIo().close(fd_); // releases the lock
    fd_ = -1;
    readOnly_ = false;
    noJournal_ = unshared_ = false;
    return ok;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zelmora
