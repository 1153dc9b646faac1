#pragma once
// The line window's start-up after the application object: the message
// boxes, the window with the line file given (a file that cannot be read
// says why and the window starts with a new line), then the message loop
// until the window closes.

#include <QStringList>

class QApplication;

// Returns the status with which the message loop ended.
int RunLineWindow(QApplication& application, const QStringList& files);
