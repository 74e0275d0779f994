// zlrtool: Qt Core only. print, import-web and serve are handed over to zlrtool-pages.
#include "zlrtool/forward.h"
#include "zlrtool/program.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    zlrtool::rememberArguments(argv);
    QCoreApplication app(argc, argv);
    return zlrtool::runCommandLine(zlrtool::kPagesHandedOver);
}
