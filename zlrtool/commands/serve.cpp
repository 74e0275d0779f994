#include "zlrtool/command.h"

namespace zlrtool
{

namespace
{

const Option kServeOptions[] = {
    {.name = "--listen", .defaultValue = "127.0.0.1", .choices = nullptr, .valueName = "ADDRESS"},
    {.name = "--port", .defaultValue = "0", .choices = nullptr, .valueName = "N"},
};

} // namespace

extern const Command serveCommand = {
    .name = "serve",
    .arguments = "FILE",
    .summary = "the recipes, read-only, on a phone or tablet's web browser",
    .details = QStringLiteral(R"(Serves the recipes of FILE as web pages for a phone or tablet: the list of recipes, a
search, each recipe with its ingredients as a checklist, and a cooking mode that shows one
step at a time. The first line of output is the address to open; it holds a secret, and
any request without it is refused. The pages change nothing. A recipe stored in the editor
meanwhile shows at the next reload. Ctrl+C stops serving.
  --listen ADDRESS  the address to listen on (the default, 127.0.0.1, is this computer
                    only); the computer's address on the local network, or 0.0.0.0 for
                    all of its addresses, lets phones on that network open the pages
  --port N          the port to listen on (the default, 0: a free one)
FILE is only read: it is never created, changed or locked.
Exit status: 0 stopped by Ctrl+C or SIGTERM, 2 bad arguments, 3 FILE could not be read or
is not a recipe file, or the address could not be listened on.
)"),
    .positionals = 1,
    .options = kServeOptions,
    .run = [](const Invocation& call) { return call.pages.serve(call); },
};

} // namespace zlrtool
