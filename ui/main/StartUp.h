#pragma once
// Program start-up after the application object: the message boxes, the main
// window, the hidden completion dialog, then the message loop until the main
// window closes.

class QApplication;

// Returns the status with which the message loop ended (0 when the main
// window was closed).
int RunMainWindow(QApplication& application);
