#pragma once
// The line window's start-up after the application object: the message
// boxes, the window with the line file given (a file that cannot be read
// says why and the window starts with a new line), then the message loop
// until the window closes.

#include <QStringList>

#include "line/Line.h"

class QApplication;

// The line File › New and a start without a file give: the main window's
// defaults as one zone of air, each quantity in its SI unit (temperatures in
// °C), to twelve significant digits.
TLine NewLine();

// Returns the status with which the message loop ended.
int RunLineWindow(QApplication& application, const QStringList& files);
