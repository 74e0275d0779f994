#pragma once

class QWidget;

// Places dialog centred across mainWindow's outer frame with its middle one third of the
// way down. Computed in floating point; only the final pixel is rounded (to nearest). A
// dialog not shown yet is taken to get the same frame as the main window.
void PlaceOverMain(QWidget* dialog, const QWidget* mainWindow);
