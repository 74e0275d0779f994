/*
 * Does what the programs need before and just after the application object exists: it decides from
 * the environment whether messages are Japanese, installs Qt translators, answers --help and
 * --version, and reads the command line. The expected order is answerInfoOptions on the raw argv,
 * then withoutToolkitOptions and readCommandLine on what is left, with reportUsageError for a
 * refused line. Command-line texts come from commandLineText, whose translator is loaded on first
 * use and kept for the whole run.
 */
#include "startup/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <memory>

namespace zelmora
{
namespace
{

// Converts to the local 8-bit encoding and flushes at once, so the text is out even when the
// program ends right after.
void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

bool isHelp(const QString& arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

bool isVersion(const QString& arg)
{
    return arg == QLatin1String("--version");
}

// Qt asks for the file list's type names ("Folder", "%1 File", ...) under
// QAbstractFileIconProvider; the Japanese catalogue files them under QFileDialog.
class ToolkitTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // An empty result means no translation was found; only then, and only for the
    // QAbstractFileIconProvider context, the same source is looked up again under QFileDialog.
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", source, disambiguation, n);
        return text;
    }
};

QString qmPath(const QString& name)
{
    return QStringLiteral(":/i18n/%1_ja.qm").arg(name);
}

} // namespace

// The first variable that is set decides, even when it names another language. For example,
// LC_ALL=C with LANG=ja_JP gives false because LC_ALL comes first. Empty variables are skipped,
// and none set gives false.
bool japaneseMessages()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return QLocale(name).language() == QLocale::Japanese;
    }
    return false;
}

bool loadProgramTranslation(const QString& name)
{
    if (!japaneseMessages())
        return false;
    // Parented to the application so it lives as long as it does; deleted on a failed load so
    // nothing half-made stays installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(qmPath(name))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString commandLineText(const char* source)
{
    // Loaded on the first text, before the application object may exist.
    static const std::unique_ptr<QTranslator> japanese = [] {
        // Runs once per process. A non-Japanese locale or a failed load leaves the pointer null,
        // so every later call returns the English source.
        auto translator = std::make_unique<QTranslator>();
        if (!japaneseMessages() || !translator->load(qmPath(QStringLiteral("zelmora"))))
            translator.reset();
        return translator;
    }();
    const QString text = japanese ? japanese->translate("zelmora", source) : QString();
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

bool loadToolkitTranslation()
{
    auto* translator = new ToolkitTranslator(QCoreApplication::instance());
    // Read from Qt's installed translations directory, not from the program's resources.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString programVersion()
{
    return QStringLiteral(ZELMORA_VERSION);
}

QString invokedName(const char* argv0)
{
    const QString name = QFileInfo(QString::fromLocal8Bit(argv0 ? argv0 : "")).fileName();
    return name.isEmpty() ? QStringLiteral("zelmora") : name;
}

bool answerInfoOptions(int argc, const char* const* argv, const ProgramUsage& usage)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Arguments after "--" are never taken as options, so "prog -- --help" does not print the
        // help. The first of help or version met wins.
        if (arg == QLatin1String("--"))
            break;
        if (isHelp(arg)) {
            print(stdout, usage.help.arg(usage.name));
            return true;
        }
        if (isVersion(arg)) {
            print(stdout, QStringLiteral("%1 %2\n").arg(usage.name, programVersion()));
            return true;
        }
    }
    return false;
}

bool readCommandLine(const QStringList& args, const ProgramUsage& usage, QString* file, Error* error)
{
    // Each refusal reports BadArgument with the translated message as its detail.
    auto refuse = [error](const QString& message) { return fail(error, {Error::Code::BadArgument, 0, {}, message}); };
    file->clear();
    bool options = true;
    for (const QString& arg : args) {
        // Only the first "--" ends the options. A later "--" is taken as a file name and, being a
        // second file, is refused.
        if (options && arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && arg.startsWith(QLatin1Char('-')))
            return refuse(commandLineText(QT_TRANSLATE_NOOP("zelmora", "unknown option: %1")).arg(arg));
        if (!usage.takesFile)
            return refuse(commandLineText(QT_TRANSLATE_NOOP("zelmora", "takes no file: %1")).arg(arg));
        if (!file->isEmpty())
            return refuse(commandLineText(QT_TRANSLATE_NOOP("zelmora", "only one file can be opened: %1")).arg(arg));
        if (arg.isEmpty())
            return refuse(commandLineText(QT_TRANSLATE_NOOP("zelmora", "the file name is empty")));
        *file = QFileInfo(arg).absoluteFilePath();
    }
    return true;
}

QStringList withoutToolkitOptions(const QStringList& args)
{
    // The options of Qt's application objects and of its window-system plugins; each takes one
    // value unless it is listed as a switch; a few also take it after "=". Qt also reads them
    // with two dashes.
    static const QStringList withValue = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("title"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("name"),
        QStringLiteral("visual"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"),
    };
    static const QStringList switches = {
        QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
        QStringLiteral("sync"),    QStringLiteral("nograb"),      QStringLiteral("dograb"),
    };
    static const QStringList joinedValue = {QStringLiteral("style"), QStringLiteral("stylesheet"),
                                            QStringLiteral("qmljsdebugger")};
    QStringList left;
    // Example: {"-style=Fusion", "-platform", "offscreen", "--reverse", "a.txt"} leaves {"a.txt"}.
    // "style" before "=" is a joined value, "-platform" drops itself and "offscreen", and
    // "--reverse" reduces to the switch "reverse".
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--")) {
            left += args.mid(i);
            break;
        }
        QString name = arg;
        // One leading dash is removed, so "--x" and "-x" compare the same.
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 1);
        // A bare "-" and anything without a dash are kept as arguments.
        if (!name.startsWith(QLatin1Char('-')) || name.size() < 2) {
            left << arg;
            continue;
        }
        name.remove(0, 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // "equals > 0" keeps an argument such as "-=x" from matching. A form like "-platform=x" is
        // not in joinedValue and is kept.
        if (equals > 0 && joinedValue.contains(name.left(equals)))
            continue;
        if (switches.contains(name))
            continue;
        // A value option in last place has no value to take and is kept, so readCommandLine
        // refuses it as unknown.
        if (withValue.contains(name) && i + 1 < args.size()) {
            ++i;
            continue;
        }
        left << arg;
    }
    return left;
}

int reportUsageError(const ProgramUsage& usage, const Error& error)
{
    // %1 appears twice; both take the program name.
    print(stderr, commandLineText(QT_TRANSLATE_NOOP("zelmora", "%1: %2\nRun \"%1 --help\" for the usage.\n"))
                      .arg(usage.name, error.detail));
    return 2;
}

void ignoreFileSizeSignal()
{
    // This is process-wide. A write past the limit then returns an error instead of ending the
    // program.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zelmora
