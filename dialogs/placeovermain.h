#pragma once

class QWidget;

// Places dialog centred across mainWindow with its middle one third of the way down.
void PlaceOverMain(QWidget* dialog, const QWidget* mainWindow);
