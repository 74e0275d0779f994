#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace zlrtool
{

struct Command;

// An option given as "--name value" or "--name=value", taking one value from a list, or any
// value when it has no list; or a switch, given as "--name" alone, whose value is then "yes".
struct Option {
    const char* name;                // "--format"
    const char* defaultValue;        // the value when the option is not given
    QStringList (*choices)();        // the values it takes; null for any value
    const char* valueName = nullptr; // any value's name in the usage line: "LIST"
    bool required = false;           // the command cannot run without it
    bool isSwitch = false;           // takes no value: "--name" alone
};

// A command's arguments: its positional ones in order, and a value for each of its options.
struct Arguments {
    QStringList positionals;
    QHash<QString, QString> values;

    QString value(const char* option) const { return values.value(QLatin1String(option)); }
};

struct ParsedArguments {
    enum Outcome {
        Run,   // args are complete
        Help,  // the command's help was asked for
        Wrong, // problem says what is wrong
    };
    Outcome outcome = Run;
    Arguments args;
    QString problem;
};

// Parses the words after the command name. "-" is a positional argument (standard input);
// after "--" every word is one. "-h" or "--help" anywhere before a mistake asks for help.
ParsedArguments parseArguments(const Command& cmd, const QStringList& words);

bool isHelp(const QString& word);

} // namespace zlrtool
