#pragma once

class QWidget;

// Centres a window on its screen by its outer frame: the left is (screen width − outer width)
// halved, the top likewise. A window manager gives the window its frame only after it is
// shown, so the window is centred again, once, as soon as that frame is known.
void centreOnScreen(QWidget* window);
