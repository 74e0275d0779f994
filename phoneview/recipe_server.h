#pragma once

#include "store/error.h"

#include "store/change_sequence.h"
#include <QString>
#include <memory>

namespace phoneview
{

// Where and how a recipe file is served to phones and tablets.
struct ServeOptions {
    QString address = QStringLiteral("127.0.0.1"); // the address to listen on
    quint16 port = 0;                              // 0: a free port the system picks
    // Marks each change a program makes to the same file in process (the editor): a page read
    // while a change was under way is read again, so a page never shows half a change, and the
    // writer never waits for a page.
    zelmora::ChangeSequence* changes = nullptr;
};

// Serves one recipe file read-only over HTTP on threads of its own: the list of recipes, the
// search, each recipe's page and the cooking mode. Every address carries a random secret; a
// request without it is refused before anything is read.
class RecipeServer
{
public:
    RecipeServer();
    ~RecipeServer(); // stops
    RecipeServer(const RecipeServer&) = delete;
    RecipeServer& operator=(const RecipeServer&) = delete;

    // Starts listening; false with error filled when the file cannot be read or the address
    // not bound. A server already running is stopped first.
    bool start(const QString& recipePath, const ServeOptions& options, zelmora::Error* error = nullptr);
    // Returns once nothing listens and no request runs any more.
    void stop();
    bool isRunning() const;
    // The address to open on the phone, secret included: "http://192.168.1.20:50123/<secret>/".
    QString pageAddress() const;
    // Where it listens: "192.168.1.20:50123".
    QString listenAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The computer's address on the local network (the first IPv4 address of an interface that
// is up and not loopback), empty when there is none.
QString localNetworkAddress();

} // namespace phoneview
