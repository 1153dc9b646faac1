#pragma once
// The completion dialog: shown modally after every run that wrote its file.

#include <QDialog>

class QPushButton;
class TPanel;
class QLabel;

class TFinishForm : public QDialog {
    Q_OBJECT
public:
    explicit TFinishForm(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

    TPanel* Panel1;
    QLabel* Label1;
    TPanel* Panel2;
    QPushButton* BitBtn1;
    QLabel* Label2;
    QLabel* Label3;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shownBefore_ = false;
};

// The one instance, created hidden at start-up after the main window.
extern TFinishForm* FinishForm;
