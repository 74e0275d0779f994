// Works on a recipe file the way the editor does (deletes and appends, the count written
// after each) and says on stdout when each step starts and ends, so that a test can kill
// it at any moment and check what is left.
#include "store/recipe_file.h"
#include "tests/crash_model.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace
{
void say(const char* what, int step)
{
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %d\n", what, step);
    (void)::write(1, line, size_t(n)); // unbuffered: the line is out before the next byte moves
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    zelmora::RecipeFile file;
    if (!file.open(QString::fromLocal8Bit(argv[1])))
        return 3;
    const CrashModel::Plan plan = CrashModel::plan(std::atoi(argv[2]), std::atoi(argv[3]));
    for (int step = 0; step < int(plan.size()); ++step) {
        const CrashModel::Op& op = plan[size_t(step)];
        say("start", step);
        const bool ok = op.append ? file.writeRecord(file.recordCount() + 1, CrashModel::recipe(op.id))
                                  : file.deleteRecord(op.position);
        if (!ok || !file.writeHeader())
            return 4;
        say("done", step);
    }
    return 0;
}
