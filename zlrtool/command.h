#pragma once

#include "zlrtool/arguments.h"

#include <QString>
#include <span>

class QIODevice;

namespace zlrtool
{

class Output;
struct PageRuns;

// What a command runs with: its parsed arguments, its two outputs and standard input.
struct Invocation {
    const Arguments& args;
    Output& out;
    Output& err;
    QIODevice* in;         // null when there is no standard input
    const PageRuns& pages; // how print, import-web and serve run in this program
};

// The runs of the commands that need more than Qt Core: print (Qt Gui: fonts and the PDF
// writer), import-web (libxml2) and serve (cpp-httplib, with its TLS and compression
// libraries). zlrtool-pages runs them in process (kPagesInProcess, pages.h); zlrtool links
// none of those libraries, so every other command starts in half the time, and hands these
// over to zlrtool-pages beside it (kPagesHandedOver, forward.h). Each program's main chooses.
struct PageRuns {
    int (*print)(const Invocation& call);
    int (*importWeb)(const Invocation& call);
    int (*serve)(const Invocation& call);
};

// One command of zlrtool. Adding a command is a file in commands/ that defines its
// Command, and a row in the table of command_table.cpp.
struct Command {
    const char* name;
    const char* arguments; // its arguments in the usage line, options aside: "FILE"
    const char* summary;   // one line for the list of commands in the general help
    QString details;       // the rest of "zlrtool NAME --help", after the usage line
    int positionals;       // how many arguments it takes, options aside
    bool orMore = false;   // positionals is the least it takes
    std::span<const Option> options;
    int (*run)(const Invocation& call); // returns a Status
};

// Every command, in the order the general help lists them.
std::span<const Command* const> commands();
// Null for a name no command has.
const Command* findCommand(const QString& name);

// "list FILE", "export FILE [--format json|csv|text]": the name and every argument.
QString usageLine(const Command& cmd);
// The full text of "zlrtool NAME --help".
QString commandHelp(const Command& cmd);

} // namespace zlrtool
