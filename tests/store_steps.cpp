// Works on a recipe file as the editor does, one step per argument, and says on stdout how
// each went, so that a test can run it as any user: "s N NAME" stores a recipe named NAME as
// recipe N, "a NAME" appends one, "d N" deletes recipe N, "wait" waits for a line on stdin,
// "kill" ends the process at once (as a crash would), "commit" writes the count and closes.
#include "store/recipe_file.h"

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace
{
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString why(const zelmora::Error& error)
{
    return error.code == zelmora::Error::Code::Foreign
               ? QStringLiteral("foreign %1").arg(error.path)
               : QStringLiteral("error %1 %2").arg(int(error.code)).arg(error.systemText());
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    zelmora::RecipeFile file;
    zelmora::Error error;
    if (!file.open(args.takeFirst(), &error)) {
        say(QStringLiteral("open: ") + why(error));
        return 3;
    }
    say(QStringLiteral("open: ok %1").arg(file.recordCount()));
    for (const QString& step : args) {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QString what = parts.value(0);
        bool ok = true;
        zelmora::RecipeRecord rec;
        if (what == QLatin1String("s") || what == QLatin1String("a")) {
            rec.DishName = parts.last();
            ok = file.writeRecord(what == QLatin1String("s") ? parts.value(1).toInt() : file.recordCount() + 1, rec,
                                  nullptr, &error);
        } else if (what == QLatin1String("d")) {
            ok = file.deleteRecord(parts.value(1).toInt(), &error);
        } else if (what == QLatin1String("wait")) {
            std::string line;
            std::getline(std::cin, line);
        } else if (what == QLatin1String("kill")) {
            std::raise(SIGKILL);
        } else if (what == QLatin1String("commit")) {
            ok = file.commit(&error);
        }
        say(step + QStringLiteral(": ") + (ok ? QStringLiteral("ok %1").arg(file.recordCount()) : why(error)));
    }
    return 0;
}
