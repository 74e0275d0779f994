#include "zlrtool/output.h"

#include <QIODevice>

namespace zlrtool
{

bool Output::flush()
{
    if (!buf_.isEmpty() && ok_)
        ok_ = dev_.write(buf_) == buf_.size();
    buf_.clear();
    return ok_;
}

} // namespace zlrtool
