#pragma once
// A combo box for long paths: the closed box elides its text in the middle,
// so that paths that differ only at the end still read differently; the
// tooltip and the open list show every entry whole.

#include <QComboBox>

class TElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TElidingComboBox(QWidget* parent);

    // The text the closed box shows for its current entry.
    QString ShownText() const;
    // Opens the list at least as wide as its longest entry.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FollowEntries();
    QRect TextArea() const;
};
