#pragma once

#include "store/error.h"

#include <QString>
#include <QStringList>

// What the three programs do first: load the toolkit's Japanese texts and read the
// command line. Qt Core only, so the command-line companion shares it.
namespace zelmora
{

// Loads Qt's own Japanese translation (file dialogs, text-box menus, message-box buttons)
// from the system's Qt translations: the windowed programs load it whatever the user's
// locale, as every other text of their windows is Japanese; zlrtool only when its own
// messages are Japanese. Needs the application object. False when it is not installed;
// the toolkit's texts then stay English.
bool loadToolkitTranslation();

// True when the user's language for messages is Japanese: the first of LC_ALL, LC_MESSAGES and
// LANG that is set, as QLocale::system() takes them, names Japanese ("ja", "ja_JP.UTF-8").
// The programs' command-line texts (help, usage, errors and notices on standard error) are
// Japanese then, and English otherwise.
bool japaneseMessages();

// Installs the Japanese texts of a program's command line, built into it as the Qt resource
// ":/i18n/NAME_ja.qm", when japaneseMessages(); QCoreApplication::translate() then gives them.
// Needs the application object. False when the locale is not Japanese.
bool loadProgramTranslation(const QString& name);

// A text of the windowed programs' command line (context "zelmora", their sources marked
// with QT_TRANSLATE_NOOP("zelmora", ...)): in Japanese under a Japanese locale, else the
// English source. Needs no application object, so --help is answered before there is one.
QString commandLineText(const char* source);

// The version the programs report.
QString programVersion();

// How a windowed program is called: its name as typed, its usage text (already in the
// user's language: commandLineText) and whether it takes a file to open.
struct ProgramUsage {
    QString name;
    QString help;
    bool takesFile = false;
};

// The name a program was started by (the file name of argv[0]).
QString invokedName(const char* argv0);

// Answers --help and --version on standard output before the application object exists,
// so neither needs a window system. True when it answered: the program then ends with exit
// status 0. Anything else is left for readCommandLine, after the toolkit took its own options.
bool answerInfoOptions(int argc, const char* const* argv, const ProgramUsage& usage);

// Reads the arguments the toolkit left (without the program itself): at most one file
// when the program takes one, "--" ending the options. Sets file to the absolute path of
// the file named, or empty. False for an unknown option or a file too many (BadArgument,
// detail the message for the user).
bool readCommandLine(const QStringList& args, const ProgramUsage& usage, QString* file, Error* error = nullptr);

// The arguments without the toolkit's own options ("-platform offscreen", "-style=Fusion",
// "-reverse"...), as the application object will take them away. It lets the command line be
// read before anything needs a window system. "--" ends the options and is kept.
QStringList withoutToolkitOptions(const QStringList& args);

// Says on standard error what is wrong with the command line (readCommandLine's error) and
// how to see the usage; returns the exit status for it, 2.
int reportUsageError(const ProgramUsage& usage, const Error& error);

// A write past the file-size limit raises SIGXFSZ, which would end the program; the
// programs ignore it so such a write fails like any other.
void ignoreFileSizeSignal();

} // namespace zelmora
