/*
 * Shows one result file in a window whose tabs hold the cooling (or heating) curves with a target
 * temperature search, the deviation from the exact solution, the radial profile, the table and the
 * inputs. Show rebuilds everything from the file's contents. It repeats the march for full
 * precision when that reproduces the table, and builds the exact solution when the inputs allow
 * it. SelectRow keeps the slider, the table's current row, the row label and the charts on one
 * row. A static registry of QPointers lets a second open of the same file, or a run that rewrites
 * it, reload the existing window. A successful export emits FileWritten.
 */
#include "ui/viewer/ResultsViewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "calc/InputFields.h"
#include "calc/March.h"
#include "line/ClassicLine.h"
#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "report/FixedNotation.h"
#include "report/ResultCsv.h"
#include "report/ResultFile.h"
#include "run/AnswerText.h"
#include "run/InputChecks.h"
#include "ui/line/LineWindow.h"
#include "ui/common/WindowPlacement.h"

namespace {

// The size of exported pictures, as the command-line tool's default.
const QSize ExportSize(800, 600);

// A QPointer becomes null once its viewer is deleted (viewers delete themselves on close), so each
// call first erases null entries before handing back the list.
std::vector<QPointer<TResultsViewer>>& Viewers()
{
    static std::vector<QPointer<TResultsViewer>> viewers;
    viewers.erase(std::remove(viewers.begin(), viewers.end(), nullptr), viewers.end());
    return viewers;
}

// canonicalFilePath resolves links and "." or ".." but is empty for a file that does not exist. In
// that case the absolute path is used, so comparisons still give an answer.
QString Canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The result-file, CSV and message functions take std::string in the local 8-bit encoding.
std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// On failure a refusal naming only the file name and the error is shown, and false is returned.
bool ReadContents(const QString& path, TResultFileContents& contents)
{
    TResultFileError error;
    if (ReadResultFile(Local(path), contents, error))
        return true;
    ShowMessage(RefusalText(Local(QFileInfo(path).fileName()), error));
    return false;
}

const char* QuantityTitle(TargetQuantity quantity)
{
    switch (quantity) {
    case TargetQuantity::Axis:
        return "Axis T1";
    case TargetQuantity::Surface:
        return "Surface T11";
    case TargetQuantity::Mean:
        return "Mean TAV";
    }
    // This is reached only for a value outside the three enumerators.
    return "Mean TAV";
}

// The march repeated from the file's inputs, when it gives exactly the
// file's table (it does for every file this program writes), so that the
// curves and answers carry the march's full precision; nothing otherwise.
std::unique_ptr<TResultTable> RepeatedMarch(const TResultFileContents& contents)
{
    // Any exception from MarchTable means there is no repeated march.
    auto table = std::make_unique<TResultTable>();
    try {
        MarchTable(contents.Conditions, *table);
    } catch (const std::exception&) {
        return nullptr;
    }
    // The march's rows are 1-based and the file's rows 0-based, hence i − 1 below. Columns[k] maps
    // shown column k to the march's node index.
    if (table->RowCount != static_cast<std::int32_t>(contents.Rows.size()))
        return nullptr;
    const char separator = contents.DecimalSeparator;
    auto same = [separator](double marched, double shown) {
        // Both values are formatted the way the table is, with the file's own separator. Equal
        // texts mean the march rounds to exactly the file's value.
        return FormatFixed(5, 1, marched, separator) == FormatFixed(5, 1, shown, separator);
    };
    for (std::int32_t i = 1; i <= table->RowCount; ++i) {
        const TResultRow& row = contents.Rows[static_cast<std::size_t>(i - 1)];
        if (!same(table->Z[i], row.Z) || !same(table->TAV[i], row.TAV))
            return nullptr;
        for (int k = 1; k <= ShownColumns; ++k)
            if (!same(table->T[i][contents.Columns[k]], row.T[k]))
                return nullptr;
    }
    return table;
}

// One line per quantity: where the march reaches the target and, when it is
// shown, where the exact solution does.
QString CrossingsText(const TTargetAnswers& answers, double length, char symbol)
{
    // Each quantity in TargetQuantities gets one line: its title, then its answer text.
    QStringList lines;
    for (std::size_t q = 0; q < TargetQuantities.size(); ++q)
        lines << QString::fromStdString(std::string(QuantityTitle(TargetQuantities[q])) + ": " +
                                        TargetAnswerText(answers, q, length, symbol));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TResultsViewer::TResultsViewer(const QString& path, TResultFileContents contents, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , path_(path)
    , decimalSymbol_(QChar::fromLatin1(DecimalSymbol()))
{
    // Closing deletes the viewer, which nulls its entry in the registry.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ResultsViewer"));
    setWindowTitle(QStringLiteral("%1 \u2013 results").arg(QFileInfo(path).fileName()));
    resize(900, 680);
    // Small enough to sit beside the centred main window on a 1920-pixel
    // screen; every control still shows whole.
    setMinimumSize(620, 460);

    // Show must come last because it fills widgets that the two builders create.
    BuildTabs();
    BuildControls();
    Connect();
    Show(std::move(contents));
}

// The tabs, each a chart or a table, in the order of the tab chain.
void TResultsViewer::BuildTabs()
{
    Tabs = new QTabWidget(this);
    CoolingPage = new QWidget(Tabs);
    CoolingView = new TChartView(CoolingPage);
    CoolingView->setToolTip(QStringLiteral("Click a point of the curves to show that row's radial profile"));
    ExactCheck = new QCheckBox(QStringLiteral("E&xact solution"), CoolingPage);
    ExactCheck->setChecked(true);
    ExactCheck->setToolTip(QStringLiteral("The exact solution of the same model, dashed beside the march's curves"));
    TargetEdit = new QLineEdit(CoolingPage);
    TargetEdit->setPlaceholderText(QStringLiteral("none"));
    TargetEdit->setMaximumWidth(120);
    TargetEdit->setToolTip(QStringLiteral("A temperature to reach: where and when the curves first reach it"));
    auto* targetCaption = new QLabel(QStringLiteral("Tar&get temperature (\u2103):"), CoolingPage);
    targetCaption->setBuddy(TargetEdit);
    CrossingsLabel = new QLabel(CoolingPage);
    CrossingsLabel->setTextFormat(Qt::PlainText);
    CrossingsLabel->setWordWrap(true);
    CrossingsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the three crossings from the start, so that the chart keeps
    // its size while a target is typed.
    CrossingsLabel->setMinimumHeight(3 * CrossingsLabel->fontMetrics().lineSpacing());
    CrossingsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* targetLine = new QHBoxLayout;
    targetLine->addWidget(ExactCheck);
    targetLine->addSpacing(20);
    targetLine->addWidget(targetCaption);
    targetLine->addWidget(TargetEdit);
    targetLine->addStretch(1);
    auto* coolingLayout = new QVBoxLayout(CoolingPage);
    coolingLayout->setContentsMargins(0, 0, 0, 4);
    coolingLayout->addWidget(CoolingView, 1);
    coolingLayout->addLayout(targetLine);
    coolingLayout->addWidget(CrossingsLabel);
    ProfilePage = new QWidget(Tabs);
    ProfileView = new TChartView(ProfilePage);
    WholeRangeCheck = new QCheckBox(QStringLiteral("&Whole run's temperature range"), ProfilePage);
    WholeRangeCheck->setToolTip(QStringLiteral("Off: the axis fits the row shown, so that the difference between the "
                                               "axis and the surface shows"));
    auto* profileLayout = new QVBoxLayout(ProfilePage);
    profileLayout->setContentsMargins(0, 0, 0, 4);
    profileLayout->addWidget(ProfileView, 1);
    profileLayout->addWidget(WholeRangeCheck);
    DeviationView = new TChartView(Tabs);
    DeviationView->setToolTip(QStringLiteral("The march minus the exact solution of the same model: the error of the "
                                             "march's steps"));
    Table = new QTableWidget(Tabs);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are set to the font height plus 6 pixels.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->setToolTip(QStringLiteral("Ctrl+C copies the selected cells, tab-separated"));
    Inputs = new QTableWidget(Tabs);
    Inputs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabs->addTab(CoolingPage, QStringLiteral("&Cooling curves"));
    Tabs->addTab(DeviationView, QStringLiteral("&Deviation from exact"));
    Tabs->addTab(ProfilePage, QStringLiteral("&Radial profile"));
    Tabs->addTab(Table, QStringLiteral("&Table"));
    Tabs->addTab(Inputs, QStringLiteral("&Inputs"));

    auto* copy = new QAction(QStringLiteral("&Copy"), Table);
    copy->setShortcut(QKeySequence::Copy);
    // With this context, Ctrl+C copies only while focus is in the table; the same action also
    // appears in the table's context menu.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Table->addAction(copy);
    Table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this] { RunReportingErrors([this] { CopySelection(); }); });
}

// Below the tabs: the row shown, the status and the commands.
void TResultsViewer::BuildControls()
{
    RowSlider = new QSlider(Qt::Horizontal, this);
    RowSlider->setToolTip(QStringLiteral("The row shown in the radial profile and marked on the curves"));
    RowLabel = new QLabel(this);
    RowLabel->setMinimumWidth(280);
    StatusLabel = new QLabel(this);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ExportSvgButton = new QPushButton(QStringLiteral("Export S&VG\u2026"), this);
    ExportPngButton = new QPushButton(QStringLiteral("Export &PNG\u2026"), this);
    ExportCsvButton = new QPushButton(QStringLiteral("Export C&SV\u2026"), this);
    ExportSvgButton->setToolTip(QStringLiteral("The chart shown (the cooling curves from the other tabs) as SVG"));
    ExportPngButton->setToolTip(QStringLiteral("The chart shown (the cooling curves from the other tabs) as PNG"));
    ExportCsvButton->setToolTip(QStringLiteral("The file's table as CSV"));
    OpenAsLineButton = new QPushButton(QStringLiteral("Open as &line\u2026"), this);
    OpenAsLineButton->setToolTip(QStringLiteral("The run's inputs as a line of one zone in the line window, with "
                                                "the classic scheme, so that its table is this file's"));

    auto* rowLine = new QHBoxLayout;
    rowLine->addWidget(new QLabel(QStringLiteral("Row:"), this));
    rowLine->addWidget(RowSlider, 1);
    rowLine->addWidget(RowLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StatusLabel, 1);
    buttons->addWidget(ExportSvgButton);
    buttons->addWidget(ExportPngButton);
    buttons->addWidget(ExportCsvButton);
    buttons->addWidget(OpenAsLineButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs, 1);
    layout->addLayout(rowLine);
    layout->addLayout(buttons);
}

void TResultsViewer::Connect()
{
    // Exports ask for a file name through this function member, which by default opens the save
    // dialog parented to the viewer.
    ChooseExportFile = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, suggestion, filter);
    };
    // Crossings are drawn on the cooling chart, so a new target or a toggled exact solution
    // recomputes them and then redraws that chart.
    auto targetChanged = [this] {
        FindCrossings();
        DrawCooling();
    };
    connect(ExactCheck, &QCheckBox::toggled, this, targetChanged);
    // Only the profile chart depends on the range choice; it is redrawn for the current row.
    connect(WholeRangeCheck, &QCheckBox::toggled, this,
            [this](bool whole) { ProfileView->SetChart(ProfileChart(curves_, decimalSymbol_, row_, whole)); });
    connect(TargetEdit, &QLineEdit::textChanged, this, targetChanged);
    connect(RowSlider, &QSlider::valueChanged, this, [this](int row) { SelectRow(row); });
    connect(CoolingView, &TChartView::Clicked, this, [this](QPointF value) {
        // The row nearest in Z to the click.
        int nearest = 1;
        // Strict < keeps the earlier row on a tie. For z = 0, 10, 20 and a click at x = 5, row 1
        // stays. With no rows, nearest stays 1 and SelectRow clamps it.
        for (int row = 1; row <= static_cast<int>(curves_.z.size()); ++row)
            if (std::fabs(curves_.z[static_cast<std::size_t>(row - 1)] - value.x()) <
                std::fabs(curves_.z[static_cast<std::size_t>(nearest - 1)] - value.x()))
                nearest = row;
        SelectRow(nearest);
    });
    // The table counts rows from 0 and SelectRow from 1. A row of −1 (no current cell) is ignored.
    connect(Table, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0)
            SelectRow(row + 1);
    });
    connect(ExportSvgButton, &QPushButton::clicked, this,
            [this] { RunReportingErrors([this] { ExportPicture(ChartFormat::Svg); }); });
    connect(ExportPngButton, &QPushButton::clicked, this,
            [this] { RunReportingErrors([this] { ExportPicture(ChartFormat::Png); }); });
    connect(ExportCsvButton, &QPushButton::clicked, this, [this] { RunReportingErrors([this] { ExportCsv(); }); });
    connect(OpenAsLineButton, &QPushButton::clicked, this, [this] {
        RunReportingErrors(
            [this] { OpenLineWindow(LineOfConditions(contents_.Conditions), QFileInfo(path_).fileName()); });
    });
}

void TResultsViewer::Show(TResultFileContents contents)
{
    contents_ = std::move(contents);
    const std::unique_ptr<TResultTable> table = RepeatedMarch(contents_);
    fromMarch_ = table != nullptr;
    // Curves come from the repeated march when it matched the file, else from the file's rounded
    // values.
    curves_ = table ? CurvesOf(contents_.Conditions, *table) : CurvesOf(contents_);
    // The exact data is cleared before the attempt, so a thrown exception leaves the exact curves
    // and deviations empty.
    exactPath_ = {};
    deviations_ = {};
    exact_.reset();
    try {
        exact_ = std::make_unique<TExactSolution>(contents_.Conditions);
        const std::vector<TExactValues> exactRows = ExactAlongPath(curves_.z, *exact_);
        exactPath_ = ExactPathOf(curves_.z, exactRows);
        deviations_ = DeviationsOf(PathOf(curves_), exactRows);
    } catch (const std::exception&) {
        // Inputs far outside what the program accepts today: the march's
        // curves still show, the exact ones do not.
        exact_.reset();
        exactPath_ = {};
        deviations_ = {};
    }
    ExactCheck->setEnabled(exact_ != nullptr);
    // The first tab says "Heating" when the outer temperature exceeds the initial one, else
    // "Cooling".
    const bool heating = contents_.Conditions.OuterTemperature > contents_.Conditions.InitialTemperature;
    Tabs->setTabText(Tabs->indexOf(CoolingPage),
                     heating ? QStringLiteral("&Heating curves") : QStringLiteral("&Cooling curves"));
    Tabs->setTabEnabled(Tabs->indexOf(DeviationView), exact_ != nullptr);
    DeviationView->SetChart(
        DeviationChart(deviations_, decimalSymbol_, DecimalsForStep(contents_.Conditions.Increment)));
    FindCrossings();
    const int rows = static_cast<int>(curves_.z.size());
    // A new viewer starts half-way along, where the profile has taken shape.
    row_ = std::clamp(row_ == 0 ? (rows + 1) / 2 : row_, 1, std::max(rows, 1));
    FillTable();
    FillInputs();
    {
        // Blocked so that setting the range and value does not call SelectRow before the explicit
        // call below.
        const QSignalBlocker blocker(RowSlider);
        RowSlider->setRange(1, std::max(rows, 1));
        RowSlider->setValue(row_);
    }
    // Zeroing row_ defeats SelectRow's "unchanged" check, so the charts and label are always
    // redrawn after Show.
    row_ = 0; // so that SelectRow draws
    SelectRow(RowSlider->value());
}

void TResultsViewer::SelectRow(int row)
{
    const int rows = static_cast<int>(curves_.z.size());
    // With no rows the row becomes 1.
    row = std::clamp(row, 1, std::max(rows, 1));
    if (row == row_)
        return;
    row_ = row;
    {
        // The slider's and the table's handlers both call SelectRow, so their signals are blocked
        // while they are moved to the row.
        const QSignalBlocker blocker(RowSlider);
        RowSlider->setValue(row);
    }
    if (Table->currentRow() != row - 1) {
        const QSignalBlocker blocker(Table);
        // The current column is kept, or column 0 when there is none (−1).
        Table->setCurrentCell(row - 1, std::max(Table->currentColumn(), 0));
    }
    RowLabel->setText(RowDescription(curves_, decimalSymbol_, row));
    DrawCooling();
    ProfileView->SetChart(ProfileChart(curves_, decimalSymbol_, row, WholeRangeCheck->isChecked()));
}

void TResultsViewer::FindCrossings()
{
    crossings_.reset();
    const char symbol = decimalSymbol_.toLatin1();
    const TInputConditions& conditions = contents_.Conditions;
    QStringList lines;
    // An empty box gives no answers and no line for the target.
    const QString typed = TargetEdit->text().trimmed();
    if (!typed.isEmpty()) {
        // The text is parsed with the system's decimal symbol.
        const std::optional<double> target = TextToReal(typed.toStdString(), symbol);
        if (!target) {
            lines << QStringLiteral("\"%1\" is %2").arg(typed, QString::fromStdString(NotATemperatureText(symbol)));
        } else if (!TargetWithinRange(*target, conditions)) {
            lines << QString::fromStdString(TargetRefusalText(*target, conditions, symbol, "\u2103"));
        } else {
            const bool withExact = exact_ && ExactCheck->isChecked();
            try {
                // If the answers with the exact solution throw, they are computed again without
                // it, so the march's crossings still show.
                crossings_ = TargetAnswersOf(PathOf(curves_), conditions, *target, withExact ? exact_.get() : nullptr);
            } catch (const std::exception&) {
                crossings_ = TargetAnswersOf(PathOf(curves_), conditions, *target, nullptr);
            }
            lines << CrossingsText(*crossings_, conditions.Length, symbol);
        }
    }
    // Say why the dashed curves start late or are missing.
    if (!exact_)
        lines << QStringLiteral("The exact solution cannot be formed for these inputs.");
    else if (ExactCheck->isChecked() && exactPath_.LeftOut > 0)
        lines << QString::fromStdString(ExactLeftOutText(exactPath_, symbol));
    // This note shows whenever RepeatedMarch did not reproduce the file's table.
    if (!fromMarch_)
        lines << QStringLiteral("The march from the file's inputs does not give its table: the curves and answers "
                                "use the file's rounded values.");
    CrossingsLabel->setText(lines.join(QLatin1Char('\n')));
}

Chart TResultsViewer::CoolingChartShown(int markedRow) const
{
    const bool withExact = exact_ && ExactCheck->isChecked();
    // A markedRow of 0 draws no row cursor. Exports use that; the window passes row_.
    return CoolingChart(curves_, decimalSymbol_, markedRow, withExact ? &exactPath_ : nullptr,
                        crossings_ ? &*crossings_ : nullptr);
}

void TResultsViewer::DrawCooling() { CoolingView->SetChart(CoolingChartShown(row_)); }

bool TResultsViewer::Reload()
{
    TResultFileContents contents;
    // On a read failure the viewer keeps its old contents, and the message has already been shown.
    if (!ReadContents(path_, contents))
        return false;
    Show(std::move(contents));
    StatusLabel->setText(QStringLiteral("Read again"));
    return true;
}

void TResultsViewer::FillTable()
{
    const char separator = contents_.DecimalSeparator;
    const int rows = static_cast<int>(contents_.Rows.size());
    // Blocked so that clearing and refilling do not fire currentCellChanged, which would call
    // SelectRow.
    const QSignalBlocker blocker(Table);
    Table->clear();
    // There are 13 columns: Z, eleven shown temperatures T1 to T11, and TAV. Each T header also
    // names its node index from Columns.
    Table->setColumnCount(13);
    Table->setRowCount(rows);
    QStringList titles{QStringLiteral("Z (cm)")};
    for (int k = 1; k <= 11; ++k)
        titles << QStringLiteral("T%1 (\u2103)\nnode %2").arg(k).arg(contents_.Columns[k]);
    titles << QStringLiteral("TAV (\u2103)");
    Table->setHorizontalHeaderLabels(titles);
    auto cell = [separator](double value) {
        // Cells are formatted like the file's table with its separator; padding is trimmed, and
        // the cell is aligned right.
        auto* item = new QTableWidgetItem(QString::fromStdString(FormatFixed(5, 1, value, separator)).trimmed());
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int r = 0; r < rows; ++r) {
        const TResultRow& row = contents_.Rows[static_cast<std::size_t>(r)];
        Table->setItem(r, 0, cell(row.Z));
        for (int k = 1; k <= 11; ++k)
            Table->setItem(r, k, cell(row.T[k]));
        Table->setItem(r, 12, cell(row.TAV));
    }
    Table->resizeColumnsToContents();
}

void TResultsViewer::FillInputs()
{
    // There is one row per header value line. The name and unit come from the input descriptions;
    // the value is the file's own text, unchanged.
    const int items = HeaderValueLines;
    Inputs->clear();
    Inputs->setColumnCount(3);
    Inputs->setRowCount(items);
    Inputs->setHorizontalHeaderLabels({QStringLiteral("Input"), QStringLiteral("Value"), QStringLiteral("Unit")});
    Inputs->verticalHeader()->hide();
    for (int item = 0; item < items; ++item) {
        const TInputField& field = InputField(item);
        Inputs->setItem(item, 0, new QTableWidgetItem(QString::fromUtf8(field.Name)));
        auto* value =
            new QTableWidgetItem(QString::fromStdString(contents_.ValueTexts[static_cast<std::size_t>(item)]));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Inputs->setItem(item, 1, value);
        Inputs->setItem(item, 2, new QTableWidgetItem(QString::fromUtf8(field.Unit)));
    }
    Inputs->resizeColumnsToContents();
}

void TResultsViewer::CopySelection() const
{
    const QList<QTableWidgetSelectionRange> ranges = Table->selectedRanges();
    if (ranges.isEmpty())
        return;
    // The copied block is the bounding rectangle of all selected ranges. The start values make the
    // first range set each edge.
    int top = Table->rowCount(), bottom = -1, left = Table->columnCount(), right = -1;
    for (const QTableWidgetSelectionRange& range : ranges) {
        top = std::min(top, range.topRow());
        bottom = std::max(bottom, range.bottomRow());
        left = std::min(left, range.leftColumn());
        right = std::max(right, range.rightColumn());
    }
    QString text;
    for (int row = top; row <= bottom; ++row) {
        QStringList cells;
        for (int column = left; column <= right; ++column) {
            const QTableWidgetItem* item = Table->item(row, column);
            // Cells inside the rectangle that are not selected copy as empty, so columns stay
            // aligned. Selecting only the two corners of a 2 × 3 block copies "a\t\t\n\t\tb\n".
            cells << (item && item->isSelected() ? item->text() : QString());
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void TResultsViewer::Written(const QString& name)
{
    StatusLabel->setText(QStringLiteral("Written to %1").arg(QDir::toNativeSeparators(name)));
    // The absolute path is emitted so the main window can compare its folder with the file list's.
    emit FileWritten(QFileInfo(name).absoluteFilePath());
}

QString TResultsViewer::Suggestion(const QString& suffix) const
{
    const QFileInfo info(path_);
    // The suggestion keeps the result file's folder and everything before its last dot:
    // "case.a.out" suggests "case.a.csv".
    return info.absoluteDir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

void TResultsViewer::ExportPicture(ChartFormat format)
{
    const bool svg = format == ChartFormat::Svg;
    const QString name =
        ChooseExportFile(svg ? QStringLiteral("Export the chart as SVG") : QStringLiteral("Export the chart as PNG"),
                         Suggestion(svg ? QStringLiteral("svg") : QStringLiteral("png")),
                         svg ? QStringLiteral("SVG pictures (*.svg)") : QStringLiteral("PNG pictures (*.png)"));
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    // The cooling chart without the row cursor, which belongs to the window.
    const Chart chart = Tabs->currentWidget() == ProfilePage     ? ProfileView->CurrentChart()
                        : Tabs->currentWidget() == DeviationView ? DeviationView->CurrentChart()
                                                                 : CoolingChartShown(0);
    QString reason;
    if (!WriteChartFile(chart, ExportSize, format, name, reason)) {
        ShowMessage(Local(QStringLiteral("Cannot write the picture \"%1\": %2").arg(name, reason)));
        return;
    }
    Written(name);
}

void TResultsViewer::ExportCsv()
{
    const QString name = ChooseExportFile(QStringLiteral("Export the table as CSV"), Suggestion(QStringLiteral("csv")),
                                          QStringLiteral("CSV files (*.csv)"));
    if (name.isEmpty())
        return;
    std::string reason;
    if (!WriteCsvFile(Local(name), ResultFileCsv(contents_), reason)) {
        ShowMessage(
            Local(QStringLiteral("Cannot write the table \"%1\": %2").arg(name, QString::fromLocal8Bit(reason))));
        return;
    }
    Written(name);
}

TResultsViewer* OpenResultsViewer(const QString& path, QWidget* mainWindow)
{
    // An open viewer of the same file (compared canonically) is read again and brought forward
    // instead of opening a second one. If that read fails, null is returned and the viewer keeps
    // its old contents.
    const QString canonical = Canonical(path);
    for (TResultsViewer* viewer : OpenResultsViewers())
        if (Canonical(viewer->Path()) == canonical) {
            if (!viewer->Reload())
                return nullptr;
            viewer->raise();
            viewer->activateWindow();
            return viewer;
        }
    TResultFileContents contents;
    if (!ReadContents(path, contents))
        return nullptr;
    // The viewer is parented to the main window but is a separate top-level window, so it is
    // deleted with the main window.
    auto* viewer = new TResultsViewer(QFileInfo(path).absoluteFilePath(), std::move(contents), mainWindow);
    // Beside the main window where the screen has room, else below or above
    // it, else where it overlaps least, and never over "Go" and "Close"; each
    // further viewer a step apart, so that none hides another.
    if (const QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen()) {
        QRect mainFrame;
        QList<QRect> keepVisible;
        QMargins frameMargins;
        if (mainWindow) {
            mainFrame = mainWindow->frameGeometry();
            const QRect client = mainWindow->geometry();
            // A viewer not yet shown has no frame: the main window's tells its size.
            frameMargins = QMargins(client.left() - mainFrame.left(), client.top() - mainFrame.top(),
                                    mainFrame.right() - client.right(), mainFrame.bottom() - client.bottom());
            // Every visible push button of the main window, in screen coordinates, is passed to
            // PlaceBeside as an area the viewer must not cover.
            for (const QPushButton* button : mainWindow->findChildren<QPushButton*>())
                if (button->isVisible())
                    keepVisible << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        // The count of viewers already open sets this one's step away from the others.
        viewer->setGeometry(PlaceBeside(mainFrame, keepVisible, screen->availableGeometry(), viewer->size(),
                                        viewer->minimumSize(), frameMargins,
                                        static_cast<int>(OpenResultsViewers().size())));
    }
    // The viewer is registered before it is shown, so the next open finds it.
    Viewers().emplace_back(viewer);
    viewer->show();
    return viewer;
}

// Every open viewer of that file is read again; a failed read shows its message and leaves that
// viewer as it was.
void ReloadResultsViewers(const QString& path)
{
    const QString canonical = Canonical(path);
    for (TResultsViewer* viewer : OpenResultsViewers())
        if (Canonical(viewer->Path()) == canonical)
            viewer->Reload();
}

std::vector<TResultsViewer*> OpenResultsViewers()
{
    std::vector<TResultsViewer*> open;
    // Only visible viewers count, so a viewer that still exists but is hidden is neither reused
    // nor reloaded.
    for (const QPointer<TResultsViewer>& viewer : Viewers())
        if (viewer && viewer->isVisible())
            open.push_back(viewer.data());
    return open;
}
