#pragma once
// A message box with its icon and the program's name as its caption, for
// a window that tells warnings from errors. It is a box while the window's
// own sink is installed; under another sink (the tests' recording one) the
// text goes to that sink as a message, so that nothing modal opens there.

#include <QMessageBox>
#include <QString>

void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text);
