#include "startup/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <csignal>
#include <cstdio>

namespace zelmora
{
namespace
{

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
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", source, disambiguation, n);
        return text;
    }
};

} // namespace

bool loadToolkitTranslation()
{
    auto* translator = new ToolkitTranslator(QCoreApplication::instance());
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
    auto refuse = [error](const QString& message) { return fail(error, {Error::Code::BadArgument, 0, {}, message}); };
    file->clear();
    bool options = true;
    for (const QString& arg : args) {
        if (options && arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && arg.startsWith(QLatin1Char('-')))
            return refuse(QStringLiteral("不明なオプションです: %1").arg(arg));
        if (!usage.takesFile)
            return refuse(QStringLiteral("ファイルは指定できません: %1").arg(arg));
        if (!file->isEmpty())
            return refuse(QStringLiteral("開けるファイルは 1 つだけです: %1").arg(arg));
        if (arg.isEmpty())
            return refuse(QStringLiteral("ファイル名が空です"));
        *file = QFileInfo(arg).absoluteFilePath();
    }
    return true;
}

int reportUsageError(const ProgramUsage& usage, const Error& error)
{
    print(stderr, QStringLiteral("%1: %2\n「%1 --help」で使い方を表示します。\n").arg(usage.name, error.detail));
    return 2;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zelmora
