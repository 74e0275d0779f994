#include "store/error.h"

#include "store/fileio.h"

#include <cstring>

namespace zelmora
{

bool Error::isDiskFull() const
{
    return isSpaceError(systemError);
}

QString Error::systemText() const
{
    return systemError ? QString::fromLocal8Bit(std::strerror(systemError)) : QString();
}

} // namespace zelmora
