#pragma once
// The results viewers as the main window opens them: a double-click on its
// file list opens one, an export a viewer writes into the folder the list
// shows appears there, and the viewers close with the main window.

class QWidget;
class TFileListBox;

void AttachResultsViewers(QWidget* mainWindow, TFileListBox* fileList);
