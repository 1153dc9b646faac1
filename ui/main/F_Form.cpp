/*
 * Builds the completion dialog by hand at fixed geometry: a bevelled panel filling the dialog
 * holds a caption panel, three labels and a default OK button that accepts the dialog. setVisible
 * centres the dialog on the screen only on its first showing, leaves it where it was on later
 * ones, and gives focus back to OK each time. An unmodified Escape is swallowed, so the dialog
 * closes through OK or the title-bar close button.
 */
#include "ui/main/F_Form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "ui/main/Controls.h"

TFinishForm* FinishForm = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top, const QColor& colour)
{
    // Each label uses the 16-pixel form font as plain text. It is placed by its top-left corner
    // and then sized to its text, so its width follows whatever face the system substituted.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(FormFont(16));
    SetTextColour(label, colour);
    label->move(left, top);
    label->adjustSize(); // labels size themselves to their text
    return label;
}

} // namespace

TFinishForm::TFinishForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FinishForm"));
    setWindowTitle(QStringLiteral("FinishForm"));
    setFixedSize(342, 230);
    setFont(FormFont(12));
    // The window colour takes the palette's Button colour, so the dialog background matches the
    // panels. The autofill below then paints it.
    setPalette([this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        return palette;
    }());
    setAutoFillBackground(true);
    // A hidden dialog must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Panel1 covers the whole 342 by 230 dialog and is the parent of every other control, so their
    // geometries are measured from its corner.
    Panel1 = new TPanel(this, TBevel::Raised, TBevel::Lowered);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 342, 230);

    Panel2 = new TPanel(Panel1, TBevel::Raised);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(16, 16, 309, 51);
    Panel2->setText(QStringLiteral("Calculation is successfully finished !"));
    Panel2->setFont(FormFont(19));
    SetTextColour(Panel2, Qt::blue);

    Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("Ver. 1.2"), 128, 81, Qt::blue);
    Label2 =
        MakeLabel(Panel1, "Label2", QStringLiteral("Vorelda team"), 115, 123, palette().color(QPalette::WindowText));
    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("2008.8.3"), 127, 148, palette().color(QPalette::WindowText));

    BitBtn1 = new QPushButton(CheckMarkIcon(), QStringLiteral("OK"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(116, 177, 100, 29);
    BitBtn1->setFont(FormFont(13));
    SetTextColour(BitBtn1, Qt::black);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    BitBtn1->setFocus();
}

void TFinishForm::setVisible(bool visible)
{
    // The first showing is centred on the screen (not over the active window,
    // QDialog's choice); later ones open where the dialog was left. Either
    // move keeps QDialog from placing it again.
    if (visible && !shownBefore_)
        CentreOnScreen(this);
    else if (visible)
        move(pos());
    if (visible)
        shownBefore_ = true;
    QDialog::setVisible(visible);
    // Focus goes to OK after each showing, not only at construction, so Enter presses it every
    // time the dialog opens.
    if (visible)
        BitBtn1->setFocus();
}

void TFinishForm::keyPressEvent(QKeyEvent* event)
{
    // Only Escape with no modifiers is stopped. Every other key, Enter included, goes to QDialog's
    // own handling, which presses the default OK button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept(); // Escape does nothing here
        return;
    }
    QDialog::keyPressEvent(event);
}
