// The ファイル, 編集 and ヘルプ commands and the exit question.
#include "mainwindow.h"

#include <QApplication>

void MainWindow::newFile() {}

void MainWindow::save() {}

void MainWindow::saveAs() {}

void MainWindow::closeFile() {}

void MainWindow::showOption() {}

void MainWindow::ExitQuestion() {}

void MainWindow::exitProgram()
{
    ExitQuestion();
    exitAsked_ = true;
    QApplication::quit();
}

void MainWindow::undo() {}

void MainWindow::cut() {}

void MainWindow::copy() {}

void MainWindow::paste() {}

void MainWindow::showHelp() {}

void MainWindow::showAbout() {}
