#pragma once
// The main window: the input fields, the picture of the model, the folder
// choosers, the result file name, and "Go", whose click runs the calculation.

#include <QWidget>

#include <functional>

#include "calc/InputConditions.h"
#include "run/InputChecks.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TPanel;
class TImage;
class TDriveComboBox;
class TDirectoryListBox;
class TFileListBox;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The click handler of Start: one whole run.
    void StartClick();

    // The twelve texts a run reads, in the order of TFieldTexts.
    TFieldTexts FieldTexts() const;

    // The completion step of a run: shows FinishForm modally. Tests replace
    // it; the file list is re-read after it returns either way.
    std::function<void()> ShowCompletion;

    QPushButton* Start;
    QPushButton* Close;
    TPanel* Panel1;
    TPanel* Panel2;
    TPanel* Panel3;
    TPanel* Panel4;
    TPanel* Panel5;
    TPanel* Panel7;
    TPanel* Panel8;
    TPanel* Panel9;
    TPanel* Panel11;
    QGroupBox* Groui1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QLineEdit* Edit11;
    TPanel* Panel12;
    TImage* Image1;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    QLineEdit* Edit12;
    TPanel* Panel13;
    TPanel* Panel14;
    TPanel* Panel6;
    QLineEdit* Edit6;
    TPanel* Panel10;
    QLineEdit* Edit10;

signals:
    // The window was closed (Close, or the close box): the program ends.
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The one process-wide parameter set of a run.
    TInputConditions conditions_;
};

// The main window, created first at start-up.
extern TForm1* Form1;
