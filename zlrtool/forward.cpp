// zlrtool's own runs of the commands that zlrtool-pages holds: the whole command line goes
// to that program, found beside this one (never through PATH), which then takes this
// process's place with its standard input, output and exit status.
#include "zlrtool/forward.h"

#include "zlrtool/output.h"
#include "zlrtool/text.h"
#include "zlrtool/zlrtool.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zlrtool
{
namespace
{

char** arguments = nullptr;

} // namespace

void rememberArguments(char** argv)
{
    arguments = argv;
}

int handOver(const Invocation& call)
{
    const QByteArray program =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/zlrtool-pages"));
    int err = ENOEXEC;
    if (arguments) {
        call.out.flush();
        call.err.flush();
        std::fflush(nullptr);
        ::execv(program.constData(), arguments);
        err = errno;
    }
    call.err
        << "zlrtool: "
        << Text::tr("cannot run %1: %2").arg(QFile::decodeName(program), QString::fromLocal8Bit(std::strerror(err)))
        << '\n';
    return Failed;
}

} // namespace zlrtool
