#pragma once

#include "recipe_record.h"

#include <QString>
#include <functional>

namespace zelmora
{

// An open recipe file: fixed 15074-byte slots, slot 1 the header with the recipe count.
// Operations report failure through their result and error(); the caller words the message.
// Recipe numbers are clamped as the editor expects (see each operation).
class RecipeFile
{
public:
    enum class Error {
        None,
        NotOpen,     // no file is open
        OpenFailed,  // the path could not be opened as a file (missing folder, a folder, no permission)
        Locked,      // another program holds the file
        ReadFailed,  // a read from the open file failed
        WriteFailed, // a write failed (read-only file, full disk, size limit); the file is as it was
        Full,        // the file already holds MAX_RECORDS recipes
    };

    RecipeFile() = default;
    ~RecipeFile();
    RecipeFile(const RecipeFile&) = delete;
    RecipeFile& operator=(const RecipeFile&) = delete;

    // Opens path for random access, creating an empty file when it does not exist. A file
    // that can only be read is opened read-only (writes then fail). The file is locked
    // against other editors. Any file already open is closed first (without its header).
    // On failure nothing is open and recordCount() is 0.
    bool open(const QString& path);
    // Opens an existing file for reading only: it is never created, written or locked, so it
    // can be read while an editor has it open. Writes then fail with WriteFailed.
    bool openForReading(const QString& path);
    bool isOpen() const { return fd_ >= 0; }
    bool isReadOnly() const { return readOnly_; }
    QString path() const { return path_; }

    // The recipe count as held in memory; kept when the file is closed.
    int recordCount() const { return count_; }
    // The count as the header holds it, unclamped (may be negative); 0 for a file shorter than 2 bytes.
    int headerCount() const { return headerCount_; }
    // The length of the open file in bytes, or -1.
    qint64 size() const;

    // Reads recipe n, clamped to 1..recordCount(). Missing bytes of a slot cut off by the
    // end of the file read as padding. With no recipes, rec becomes a blank record.
    bool readRecord(int n, RecipeRecord& rec);

    // Writes recipe n in place, n clamped up to 1; any n beyond the count appends one
    // recipe (the count grows by one, only when the write succeeded).
    bool writeRecord(int n, const RecipeRecord& rec, EncodeReport* report = nullptr);

    // Removes recipe n (1 <= n <= count): later slots move down one slot, byte for byte.
    // The old last slot keeps its bytes; the header is not written.
    bool deleteRecord(int n);

    // Calls visit(n, name) for recipes first..last with each recipe's name field decoded
    // (padding included), reading only the name bytes.
    bool forEachDishName(int first, int last, const std::function<void(int, const QString&)>& visit);

    // Calls visit(slot, bytes, len) for the raw slots first..last (1 = header) in file order,
    // whatever the count says, reading large blocks at a time. Stops at the end of the file;
    // the last slot may be short (len < RECORD_LENGTH).
    bool forEachSlot(int first, int last, const std::function<void(int, const char*, qsizetype)>& visit);

    // Writes the count into the header when it changed since the file was opened (or since
    // the last header write), and flushes the file to disk.
    bool writeHeader();
    // writeHeader(), then close. The file is closed even when the header write failed.
    bool commit();
    // Flushes and closes without touching the header.
    bool close();

    Error error() const { return error_; }
    // The system's reason for the last failure, for diagnostics.
    QString errorString() const { return errorString_; }

private:
    bool fail(Error e, int errnum = 0);
    bool readSlot(int slot, char* buf, qsizetype* got);
    bool openPath(const QString& path, bool forReading);
    bool loadHeader(qint64 fileSize);

    int fd_ = -1;
    bool readOnly_ = false;
    int count_ = 0;
    int headerCount_ = 0;
    // The count as the header last held it, clamped as count_ is.
    int countWritten_ = 0;
    QString path_;
    Error error_ = Error::None;
    QString errorString_;
};

// A write past the file-size limit raises SIGXFSZ, which would end the program; the
// programs ignore it so such a write fails like any other.
void ignoreFileSizeSignal();

} // namespace zelmora
