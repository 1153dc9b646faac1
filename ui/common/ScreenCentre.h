#pragma once
// Where the program's windows and boxes open when nothing else decides it:
// in the middle of their screen.

class QWidget;

// Places a window's client area in the middle of its screen.
void CentreOnScreen(QWidget* window);
