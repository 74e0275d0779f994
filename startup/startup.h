#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the three programs do first: load the toolkit's Japanese texts and read the
// command line. Qt Core only, so the command-line companion shares it.
namespace zelmora
{

// Loads Qt's own Japanese translation (file dialogs, text-box menus, message-box buttons)
// from the system's Qt translations, whatever the user's locale: every other text of the
// programs is Japanese. Needs the application object. False when it is not installed;
// the toolkit's texts then stay English.
bool loadToolkitTranslation();

// The version the programs report.
QString programVersion();

// How a windowed program is called: its name as typed, its usage text and whether it
// takes a file to open.
struct ProgramUsage {
    QString name;
    QString help;
    bool takesFile = false;
};

// The name a program was started by (the file name of argv[0]).
QString invokedName(const char* argv0);

// Answers --help and --version on standard output before the application object exists,
// so neither needs a window system. Returns the exit status when the program should end.
// Anything else is left for readCommandLine, after the toolkit took its own options.
std::optional<int> answerInfoOptions(int argc, const char* const* argv, const ProgramUsage& usage);

// Reads the arguments the toolkit left (without the program itself): at most one file
// when the program takes one, "--" ending the options. An unknown option or a file too
// many is reported on standard error and gives exit status 2. Otherwise sets file to the
// absolute path of the file named, or empty, and returns nothing.
std::optional<int> readCommandLine(const QStringList& args, const ProgramUsage& usage, QString* file);

// A write past the file-size limit raises SIGXFSZ, which would end the program; the
// programs ignore it so such a write fails like any other.
void ignoreFileSizeSignal();

} // namespace zelmora
