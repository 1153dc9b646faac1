/*
 * Builds the main window and runs a calculation each time "Go" is clicked. The FieldBoxes table
 * drives both directions: the constructor creates each label panel and edit box and stores them
 * through member pointers, and FieldTexts reads the edit boxes back in the same table order into a
 * TFieldTexts indexed by FieldIndex. StartClick passes those texts and the member conditions_ to
 * RunCalculation and shows the messages it returns. Only on a completed run does it call
 * ShowCompletion, reload any open results viewers of the saved file, and re-read the file list.
 * Enter anywhere in the window presses Go, Escape is swallowed, and closing emits Closed.
 */
#include "ui/main/Form1.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "calc/InputFields.h"
#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "run/RunSequence.h"
#include "ui/main/Controls.h"
#include "ui/main/F_Form.h"
#include "ui/main/FolderChoosers.h"
#include "ui/main/MainWindowViewers.h"
#include "ui/viewer/ResultsViewer.h"

// The resource's initialiser lives in this static library; the linker keeps it
// only when something calls it.
static void InitialiseResources()
{
    // The static flag means the resource is registered at most once, however many windows are
    // constructed.
    static bool initialised = false;
    if (!initialised)
        Q_INIT_RESOURCE(Image1);
    initialised = true;
}

// Set and cleared by RunMainWindow around the window's lifetime, so it is null before start-up and
// after the message loop ends.
TForm1* Form1 = nullptr;

namespace {

// The parent takes ownership in the Qt way, so the panel is deleted with its group box or window.
TPanel* MakeLabelPanel(QWidget* parent, const char* name, const QString& caption, QRect geometry, const QFont& font,
                       const QColor& colour)
{
    auto* panel = new TPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(geometry);
    panel->setText(caption);
    panel->setFont(font);
    SetTextColour(panel, colour);
    return panel;
}

// The text is decoded from the local 8-bit encoding, and FieldTexts encodes it back the same way.
// Setting the cursor to 0 makes a value longer than the box show its beginning.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const std::string& text, QRect geometry, const QFont& font,
                    bool enabled = true)
{
    auto* edit = new QLineEdit(QString::fromLocal8Bit(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setFont(font);
    edit->setEnabled(enabled);
    edit->setCursorPosition(0);
    return edit;
}

// Every button shares the size-15 form font and an 18 by 18 icon.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon, QRect geometry)
{
    auto* button = new QPushButton(icon, caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(FormFont(15));
    button->setIconSize(QSize(18, 18));
    return button;
}

// One input field of the group box: its label panel and its edit box, placed
// as the window has them; caption, text and whether it can be changed come
// from the inputs' description.
struct TFieldBox {
    // Pointers to members let one loop both create and read the window's named panels and edit
    // boxes.
    TPanel* TForm1::*panel;
    const char* panelName;
    QRect panelGeometry;
    QLineEdit* TForm1::*edit;
    const char* editName;
    QRect editGeometry;
    // This is the index into both the InputField descriptions and TFieldTexts.
    FieldIndex field;
};

// Rows run top to bottom, 24 pixels apart (y = 40, 64, … 280), which is why Panel6/Edit6 come
// after Panel11. Each FieldIndex appears once. The save file name is not in the table: Edit12
// handles it separately.
const TFieldBox FieldBoxes[] = {
    {&TForm1::Panel1, "Panel1", {16, 40, 121, 17}, &TForm1::Edit1, "Edit1", {248, 40, 81, 23}, DensityField},
    {&TForm1::Panel2, "Panel2", {16, 64, 161, 17}, &TForm1::Edit2, "Edit2", {248, 64, 80, 23}, SpecificHeatField},
    {&TForm1::Panel3, "Panel3", {16, 88, 225, 17}, &TForm1::Edit3, "Edit3", {248, 88, 80, 23}, ConductivityField},
    {&TForm1::Panel4, "Panel4", {16, 112, 97, 17}, &TForm1::Edit4, "Edit4", {248, 112, 80, 23}, DiameterField},
    {&TForm1::Panel5, "Panel5", {8, 136, 233, 17}, &TForm1::Edit5, "Edit5", {248, 136, 80, 23}, HeatTransferCoeffField},
    {&TForm1::Panel7, "Panel7", {16, 160, 89, 17}, &TForm1::Edit7, "Edit7", {248, 160, 80, 23}, LengthField},
    {&TForm1::Panel8, "Panel8", {16, 184, 105, 17}, &TForm1::Edit8, "Edit8", {248, 184, 80, 23}, SpeedField},
    {&TForm1::Panel9, "Panel9", {16, 208, 161, 17}, &TForm1::Edit9, "Edit9", {248, 208, 80, 23}, OuterTemperatureField},
    {&TForm1::Panel11,
     "Panel11",
     {16, 232, 161, 17},
     &TForm1::Edit11,
     "Edit11",
     {248, 232, 81, 23},
     InitialTemperatureField},
    {&TForm1::Panel6, "Panel6", {16, 256, 133, 17}, &TForm1::Edit6, "Edit6", {247, 256, 81, 23}, IncrementField},
    {&TForm1::Panel10, "Panel10", {18, 280, 121, 17}, &TForm1::Edit10, "Edit10", {247, 280, 81, 23}, LayersField},
};

} // namespace

// A normal top-level window, so that it is the program's main window (task
// bar, window switching, and Qt's last-window rule), with the small caption
// of only a close box; fixed size.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // This must run before Image1 loads ":/ui/Image1.svg" from the resources.
    InitialiseResources();
    setObjectName(QStringLiteral("Form1"));
    // The trailing blank is part of the system's caption, not a slip.
    setWindowTitle(QStringLiteral("Vorelda "));
    // The size is fixed because every child below is placed at absolute coordinates inside 635 by
    // 434.
    setFixedSize(635, 434);
    setFont(FormFont(12));
    QPalette windowPalette = palette();
    // The window background takes the palette's button colour. Without autoFillBackground the
    // widget would not paint that colour.
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);
    setAutoFillBackground(true);

    // The start-up values are formatted with the system's decimal symbol.
    const TFieldTexts texts = DefaultFieldTexts(DecimalSymbol());
    const QColor windowText = palette().color(QPalette::WindowText);
    const QFont editFont = FormFont(15);
    const QFont fieldLabelFont = FormFont(12, true);
    const QFont saveLabelFont = FormFont(15);

    Start = MakeButton(this, "Start", QStringLiteral("&Go"), CheckMarkIcon(), {40, 343, 100, 30});
    // Go becomes the default button, and keyPressEvent also routes a bubbled-up Enter to it.
    Start->setDefault(true);
    Close = MakeButton(this, "Close", QStringLiteral("&Close"), CloseDoorIcon(), {40, 386, 100, 30});
    // With ClickFocus, Tab never reaches Close; it gains focus only when clicked.
    Close->setFocusPolicy(Qt::ClickFocus);
    // A focused button takes Enter itself, as the default button does.
    Close->setAutoDefault(true);

    Groui1 = new QGroupBox(QStringLiteral("Input Conditions"), this);
    Groui1->setObjectName(QStringLiteral("Groui1"));
    Groui1->setGeometry(9, 14, 344, 318);
    Groui1->setFont(FormFont(19, true, true));
    SetTextColour(Groui1, Qt::black);

    // For each row, the description supplies the caption and whether the box is enabled. Labels
    // are blue bold size 12 and edit boxes size 15, all inside the group box.
    for (const TFieldBox& box : FieldBoxes) {
        const TInputField& field = InputField(box.field);
        this->*box.panel = MakeLabelPanel(Groui1, box.panelName, QString::fromUtf8(field.Caption), box.panelGeometry,
                                          fieldLabelFont, Qt::blue);
        this->*box.edit = MakeEdit(Groui1, box.editName, texts[box.field], box.editGeometry, editFont, field.Editable);
        // windowText was read from the window's palette before any child was coloured.
        SetTextColour(this->*box.edit, windowText);
    }

    Panel12 = new TPanel(this, TBevel::Raised, TBevel::Lowered, 2);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setGeometry(390, 11, 215, 222);
    Image1 = new TImage(Panel12, QStringLiteral(":/ui/Image1.svg"));
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is inset 4 pixels on each side of its 215 by 222 frame (215 − 207 = 8, 222 − 214
    // = 8).
    Image1->setGeometry(4, 4, 207, 214);

    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(368, 272, 130, 18);
    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(370, 299, 124, 118);
    FileListBox1 = new TFileListBox(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(508, 273, 110, 144);

    // The save name box uses the window's own size-12 font, not the size-15 font of the input
    // boxes.
    Edit12 = MakeEdit(this, "Edit12", texts[SaveFileNameField], {204, 370, 93, 20}, font());
    Panel13 = MakeLabelPanel(this, "Panel13", QStringLiteral("  Save File Name:  "), {202, 348, 103, 21}, saveLabelFont,
                             Qt::red);
    Panel14 = MakeLabelPanel(this, "Panel14", QStringLiteral("  Folder for Saving:   "), {360, 242, 129, 24},
                             saveLabelFont, Qt::red);

    // The lists start on the current directory at start-up.
    DriveComboBox1->SetDirectoryList(DirectoryListBox1);
    // The choosers are linked to each other before EnterFolder, so the first folder entered
    // reaches the linked drive box and file list.
    DirectoryListBox1->SetDriveSelector(DriveComboBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    DirectoryListBox1->EnterFolder(QDir::currentPath());

    // Each consecutive pair is chained: twelve widgets give eleven setTabOrder calls, starting at
    // Go.
    QWidget* const focusCycle[] = {Start,        Edit4, Edit7,  Edit8,          Edit9,
                                   Edit11,       Edit6, Edit10, DriveComboBox1, DirectoryListBox1,
                                   FileListBox1, Edit12};
    for (std::size_t index = 1; index < std::size(focusCycle); ++index)
        setTabOrder(focusCycle[index - 1], focusCycle[index]);
    // Focus starts on Go, so Enter at once starts a run.
    Start->setFocus();

    // The default completion step shows the finish dialog only while one exists; FinishForm is
    // null outside RunMainWindow's scope.
    ShowCompletion = [] {
        if (FinishForm)
            FinishForm->exec();
    };
    connect(Start, &QPushButton::clicked, this, &TForm1::StartClick);
    connect(Close, &QPushButton::clicked, this, &QWidget::close);
    // A double-click on a result file in the list opens a viewer.
    AttachResultsViewers(this, FileListBox1);
}

// Each table row's edit box is read back into its own slot. Slots with no box in the table keep
// TFieldTexts' default value, except the save name, which comes from Edit12.
TFieldTexts TForm1::FieldTexts() const
{
    TFieldTexts texts;
    for (const TFieldBox& box : FieldBoxes)
        texts[box.field] = (this->*box.edit)->text().toLocal8Bit().toStdString();
    texts[SaveFileNameField] = Edit12->text().toLocal8Bit().toStdString();
    return texts;
}

void TForm1::StartClick()
{
    // The run returns what it has to say; the window says it. This guard
    // keeps anything else (the completion step, the re-read) from unwinding
    // into the event loop.
    RunReportingErrors([this] {
        // conditions_.SaveFileName is read after a completed run to find the viewers of the file
        // the run saved.
        const TRunResult run = RunCalculation(conditions_, FieldTexts());
        ShowMessages(run.Messages);
        // Any outcome other than Completed stops after the messages: no completion dialog, no
        // reload, no re-read.
        if (run.Outcome != RunOutcome::Completed)
            return;
        if (ShowCompletion)
            ShowCompletion();
        // The completion step comes first and may be modal. Viewers of the saved file are then
        // read again, and the list re-read last so the new file appears in it.
        ReloadResultsViewers(QString::fromLocal8Bit(conditions_.SaveFileName));
        FileListBox1->Reread();
    });
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Edit boxes and lists pass Enter on; here it presses the default button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A disabled Go ignores Enter, but the key is still accepted so it goes no further.
        if (Start->isEnabled())
            Start->click();
        event->accept();
        return;
    // Escape is accepted here and not passed to the base class, so it does nothing.
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The base handler runs first, then Closed is emitted; RunMainWindow connects Closed to
    // quitting the application.
    emit Closed();
}
