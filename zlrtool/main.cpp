// zlrtool: Qt Core only. print and import-web are handed over to zlrtool-pages.
#include "forward.h"
#include "program.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    zlrtool::rememberArguments(argv);
    QCoreApplication app(argc, argv);
    return zlrtool::runCommandLine();
}
