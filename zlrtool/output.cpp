#include "zlrtool/output.h"

#include <QFileDevice>
#include <QIODevice>

namespace zlrtool
{

bool Output::flush()
{
    if (!buf_.isEmpty() && ok_) {
        ok_ = dev_.write(buf_) == buf_.size();
        // A file device keeps a buffer of its own: what was flushed reaches the reader now.
        if (auto* file = qobject_cast<QFileDevice*>(&dev_); ok_ && file)
            ok_ = file->flush();
    }
    buf_.clear();
    return ok_;
}

} // namespace zlrtool
