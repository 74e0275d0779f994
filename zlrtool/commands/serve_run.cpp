// serve's run: the phone view's server (cpp-httplib), in zlrtool-pages so that zlrtool itself
// does not load the HTTP library and its TLS and compression libraries on every start.
#include "phoneview/recipe_server.h"
#include "zlrtool/command.h"
#include "zlrtool/output.h"
#include "zlrtool/pages.h"
#include "zlrtool/recipe_reading.h"
#include "zlrtool/zlrtool.h"

#include <QCoreApplication>
#include <csignal>
#include <pthread.h>

namespace zlrtool
{

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("zlrtool", text);
}

} // namespace

int serveInProcess(const Invocation& call)
{
    const QString& path = call.args.positionals[0];
    phoneview::ServeOptions options;
    options.address = call.args.value("--listen");
    bool numeric = false;
    const int port = call.args.value("--port").toInt(&numeric);
    if (!numeric || port < 0 || port > 65535) {
        call.err << "zlrtool: "
                 << tr("--port takes a number from 0 to 65535, not \"%1\"").arg(call.args.value("--port")) << '\n';
        return Usage;
    }
    options.port = quint16(port);
    {
        zelmora::RecipeFile file;
        if (!openForReading(file, path, call.err))
            return Failed;
    }

    // Ctrl+C and SIGTERM are waited for here: blocked before the server's threads start, so
    // that they inherit the mask and only this thread takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    phoneview::RecipeServer server;
    zelmora::Error error;
    if (!server.start(path, options, &error)) {
        if (error.code == zelmora::Error::Code::BadArgument) {
            call.err << "zlrtool: " << tr("--listen takes an IPv4 or IPv6 address, not \"%1\"").arg(error.detail)
                     << '\n';
            return Usage;
        }
        if (error.code == zelmora::Error::Code::OpenFailed && !error.detail.isEmpty() && error.path.isEmpty()) {
            call.err << "zlrtool: " << tr("cannot listen on %1: %2").arg(error.detail, error.systemText()) << '\n';
            return Failed;
        }
        call.err << "zlrtool: " << path << ": " << tr("read failed: %1").arg(error.systemText()) << '\n';
        return Failed;
    }
    call.out << server.pageAddress() << '\n';
    if (!call.out.flush()) {
        call.err << "zlrtool: " << tr("cannot write to standard output") << '\n';
        return Failed;
    }
    int signal = 0;
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    server.stop();
    return Ok;
}

} // namespace zlrtool
