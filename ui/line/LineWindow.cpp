#include "ui/line/LineWindow.h"

#include "ui/common/WholeFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "calc/SpeedSearch.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "plot/ChartExport.h"
#include "plot/LineChart.h"
#include "line/MaterialLibrary.h"
#include "report/LineCsv.h"
#include "report/LineFile.h"
#include "run/LineAnswerText.h"
#include "ui/line/LineWindowUndo.h"
#include "ui/line/LineZoneModel.h"
#include "ui/common/QtMessageSink.h"
#include "ui/common/ChartView.h"

namespace {

// The line file's numbers are written with '.', and so is everything the
// window reads and shows.
constexpr char Symbol = '.';

// Edits a moment apart are answered once: a burst of keystrokes costs one march.
constexpr int AnswerDelayMs = 30;

constexpr int MostRecentFiles = 8;

const QSize ExportSize(800, 600);

const QColor ProblemBase(255, 214, 214);

QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

QSettings Settings() { return QSettings(QStringLiteral("Vorelda"), QStringLiteral("vorelda-line")); }

const TLineWindow::FieldSpec WireFields[] = {
    {"wire.diameter", "&Diameter:", "The wire's diameter"},
    {"wire.initial_temperature", "&Initial temperature:", "The wire's uniform temperature where it enters the line"},
    {"wire.speed", "S&peed:", "The line speed"},
};
const TLineWindow::FieldSpec MaterialFields[] = {
    {"material.density", "Densit&y:", "The material's density"},
    {"material.specific_heat", "Specific &heat:", "The material's specific heat capacity"},
    {"material.conductivity", "C&onductivity:", "The material's thermal conductivity"},
};
const TLineWindow::FieldSpec IncrementField = {"solver.increment", "Increment:",
                                   "The classic scheme's axial increment, as in the main window"};

// The figure a solved zone length is shown with (LineSolveText rounds it up
// to four figures, so that it still reaches the target), for Apply to set.
double LengthAsShown(double value)
{
    if (!(value > 0) || !std::isfinite(value))
        return value;
    const long double scale = std::pow(10.0L, std::floor(std::log10(static_cast<long double>(value))) -
                                                  static_cast<long double>(SpeedFigures - 1));
    return static_cast<double>(std::ceil(value / scale * (1 - 1e-12L)) * scale);
}

// "0.01" or "0.01 K": the tolerance is a temperature difference.
std::optional<double> ReadTolerance(const QString& text)
{
    std::string typed = text.trimmed().toStdString();
    if (typed.size() > 1 && typed.back() == 'K') {
        typed.pop_back();
        while (!typed.empty() && typed.back() == ' ')
            typed.pop_back();
    }
    double value = 0.0;
    const auto [end, status] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    if (typed.empty() || status != std::errc() || end != typed.data() + typed.size() || !(value > 0) ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

TPropertyTable& MaterialTable(TMaterial& material, std::size_t property)
{
    TPropertyTable* tables[] = {&material.DensityTable, &material.SpecificHeatTable, &material.ConductivityTable};
    return *tables[property];
}

bool SameZones(const TLine& a, const TLine& b)
{
    if (a.Zones.size() != b.Zones.size())
        return false;
    for (std::size_t z = 0; z < a.Zones.size(); ++z)
        if (a.Zones[z].Name != b.Zones[z].Name)
            return false;
    return true;
}

// The keys a sweep may vary on this line, in the order of the file.
std::vector<std::string> SweepKeys(const TLine& line)
{
    std::vector<std::string> keys;
    for (const TLineKey& key : WireKeys())
        keys.push_back(std::string("wire.") + key.Name);
    for (const TLineKey& key : MaterialKeys())
        keys.push_back(std::string("material.") + key.Name);
    for (const TZone& zone : line.Zones) {
        for (const TLineKey& key : ZoneKeys())
            keys.push_back("zone." + zone.Name + "." + key.Name);
        for (const TLineKey& key : OptionalZoneKeys())
            if (std::string_view(key.Name) != "air_speed" || zone.CoefficientModel == TCoefficientModel::CrossFlow)
                keys.push_back("zone." + zone.Name + "." + key.Name);
    }
    if (line.Solver.Scheme == TScheme::Classic)
        keys.push_back("solver.increment");
    return keys;
}

// A range to start from: the value now, halved and half as much again (an
// emissivity over its whole range, a temperature 50 degrees either way).
std::pair<QString, QString> StartingRange(const TLine& line, const std::string& key)
{
    TLine probe = line;
    TQuantityKind kind = TQuantityKind::Length;
    const TQuantity* quantity = FindQuantity(probe, key, &kind);
    if (!quantity)
        return {};
    if (kind == TQuantityKind::Emissivity)
        return {QStringLiteral("0"), QStringLiteral("1")};
    const TUnit& unit = quantity->Unit ? *quantity->Unit : NumberUnit(kind);
    const double value = ValueIn(*quantity, unit);
    auto text = [&](double number) {
        return Text(SignificantText(number, 6)) + QLatin1Char(' ') + UnitText(unit);
    };
    if (kind == TQuantityKind::Temperature)
        return {text(value - 50), text(value + 50)};
    return {text(value / 2), text(value * 1.5)};
}

void SetWarning(QLabel* sign, const QString& why)
{
    sign->setToolTip(why);
    sign->setVisible(!why.isEmpty());
}

QLabel* NewSign(QWidget* parent)
{
    auto* sign = new QLabel(parent);
    const int size = parent->style()->pixelMetric(QStyle::PM_SmallIconSize);
    sign->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    sign->setFixedSize(size, size);
    QSizePolicy policy = sign->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    sign->setSizePolicy(policy);
    sign->hide();
    return sign;
}

void MarkEdit(QWidget* edit, bool bad)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, bad ? ProblemBase : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
}

} // namespace

TBackgroundJob::~TBackgroundJob() { Stop(); }

void TBackgroundJob::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void TBackgroundJob::Start(std::function<void(const std::atomic<bool>& stop)> work)
{
    // The previous job has finished: joining it does not wait.
    if (thread_.joinable())
        thread_.join();
    stop_ = false;
    running_ = true;
    thread_ = std::jthread([this, work = std::move(work)] {
        work(stop_);
        running_ = false;
    });
}

struct TLineWindow::QuantityField {
    std::string Key;
    TQuantityKind Kind = TQuantityKind::Length;
    QString Caption;
    QString Help; // the field's tool tip
    QLineEdit* Edit = nullptr;
    QLabel* Sign = nullptr;
    std::optional<TQuantity> Shown;
    QString Error;       // why the text typed cannot be used
    QString LineProblem; // CheckLine's problem of this key
};

TLineWindow::TLineWindow(QWidget* parent) : QMainWindow(parent), line_(DefaultLine())
{
    setObjectName(QStringLiteral("LineWindow"));
    undoStack_ = new QUndoStack(this);
    answerer_ = new TLineAnswerer(this);
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(AnswerDelayMs);
    connect(&answerTimer_, &QTimer::timeout, this, &TLineWindow::AskForAnswers);
    connect(answerer_, &TLineAnswerer::Answered, this,
            [this](std::uint64_t number, std::shared_ptr<const TLineAnswers> answers) {
                if (number == awaiting_)
                    Present(std::move(answers));
            });

    auto* central = new QWidget(this);
    Tabs = new QTabWidget(central);
    LineView = new TChartView(Tabs);
    LineView->setToolTip(QStringLiteral("Click a point to show the radial profile there"));
    ProfilePage = new QWidget(Tabs);
    ProfileView = new TChartView(ProfilePage);
    ProfileSlider = new QSlider(Qt::Horizontal, ProfilePage);
    ProfileSlider->setToolTip(QStringLiteral("The row of the table whose radial profile is shown"));
    ProfileLabel = new QLabel(ProfilePage);
    auto* profileLine = new QHBoxLayout;
    auto* profileCaption = new QLabel(QStringLiteral("Row:"), ProfilePage);
    profileCaption->setBuddy(ProfileSlider);
    profileLine->addWidget(profileCaption);
    profileLine->addWidget(ProfileSlider, 1);
    profileLine->addWidget(ProfileLabel);
    auto* profileLayout = new QVBoxLayout(ProfilePage);
    profileLayout->setContentsMargins(0, 0, 0, 4);
    profileLayout->addWidget(ProfileView, 1);
    profileLayout->addLayout(profileLine);
    Tabs->addTab(LineView, QStringLiteral("Along the line"));
    Tabs->addTab(ProfilePage, QStringLiteral("Radial p&rofile"));
    Tabs->addTab(BuildSweep(), QStringLiteral("S&weep"));
    // The answers may take more room than the chart can spare: the user decides.
    auto* right = new QSplitter(Qt::Vertical, central);
    splitter_ = right;
    right->setChildrenCollapsible(false);
    right->addWidget(Tabs);
    answersPanel_ = BuildAnswers();
    right->addWidget(answersPanel_);
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(BuildInputs(), 0);
    top->addWidget(right, 1);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top, 1);
    layout->addWidget(BuildZones(), 0);
    setCentralWidget(central);
    BuildMenus();

    connect(ProfileSlider, &QSlider::valueChanged, this, [this] { ShowProfile(); });
    connect(LineView, &TChartView::Clicked, this, [this](QPointF value) {
        if (!answers_ || answers_->Result.Rows.empty())
            return;
        const std::vector<TLineRow>& rows = answers_->Result.Rows;
        std::size_t nearest = 0;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (std::fabs(rows[r].Z - value.x()) < std::fabs(rows[nearest].Z - value.x()))
                nearest = r;
        ProfileSlider->setValue(static_cast<int>(nearest));
    });
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });

    AskUnsaved = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, MessageCaption(), question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Save);
        switch (box.exec()) {
        case QMessageBox::Save:
            return TUnsavedChoice::Save;
        case QMessageBox::Discard:
            return TUnsavedChoice::Discard;
        default:
            return TUnsavedChoice::Cancel;
        }
    };
    ChooseOpenFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(this, caption, Folder(), filter);
    };
    ChooseSaveFile = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, suggestion, filter);
    };

    resize(1024, 700);
    Replace(line_, QString());
}

TLineWindow::~TLineWindow()
{
    // The jobs and the answerer hand their results to this window, and the
    // widgets call it as they go (a field losing focus ends its typing): all
    // of them go while the members they use are still here.
    solveJob_.Stop();
    sweepJob_.Stop();
    delete answerer_;
    delete centralWidget();
    delete ZoneModel;
    // The undo stack, deleted with the window's children after this, tells
    // of its clean state as it clears: not to a window half gone.
    disconnect(undoStack_, nullptr, this, nullptr);
}

void TLineWindow::AddFields(QWidget* group, QGridLayout* grid, int firstRow, std::span<const FieldSpec> specs)
{
    int row = firstRow;
    for (const TLineWindow::FieldSpec& described : specs) {
        auto field = std::make_unique<QuantityField>();
        field->Key = described.Key;
        TLine probe = line_;
        FindQuantity(probe, described.Key, &field->Kind);
        field->Caption = QString::fromUtf8(described.Caption).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
        field->Edit = new QLineEdit(group);
        // Wide enough for the longest value a unit system shows.
        field->Edit->setMinimumWidth(field->Edit->fontMetrics().horizontalAdvance(
                                         QStringLiteral("0.000349909 cal/(s\u00B7cm\u00B7\u00B0C)")) +
                                     12);
        field->Help = QStringLiteral("%1: a number and its unit (%2), or a number in %3")
                          .arg(QString::fromUtf8(described.Help), Text(UnitListText(field->Kind)),
                               UnitText(NumberUnit(field->Kind)));
        field->Edit->setToolTip(field->Help);
        field->Sign = NewSign(group);
        auto* caption = new QLabel(QString::fromUtf8(described.Caption), group);
        caption->setBuddy(field->Edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field->Edit, row, 1);
        grid->addWidget(field->Sign, row, 2);
        QuantityField* raw = field.get();
        connect(field->Edit, &QLineEdit::textEdited, this, [this, raw] { FieldEdited(*raw); });
        connect(field->Edit, &QLineEdit::editingFinished, this, [this] { typingKey_.clear(); });
        fields_.push_back(std::move(field));
        ++row;
    }
}

QWidget* TLineWindow::BuildInputs()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* unitsLine = new QHBoxLayout;
    UnitsCombo = new QComboBox(panel);
    UnitsCombo->addItems({QStringLiteral("as written"), QStringLiteral("SI"), QStringLiteral("CGS, calories")});
    UnitsCombo->setToolTip(QStringLiteral("The units the fields show; the line keeps the units it was written in"));
    auto* unitsCaption = new QLabel(QStringLiteral("&Units:"), panel);
    unitsCaption->setBuddy(UnitsCombo);
    unitsLine->addWidget(unitsCaption);
    unitsLine->addWidget(UnitsCombo, 1);
    layout->addLayout(unitsLine);
    connect(UnitsCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        units_ = static_cast<TUnitSystem>(index);
        ShowLine(true);
        ZoneModel->Refresh(units_, false);
    });


    auto* wire = new QGroupBox(QStringLiteral("Wire"), panel);
    auto* wireGrid = new QGridLayout(wire);
    AddFields(wire, wireGrid, 0, WireFields);
    wireGrid->setColumnStretch(1, 1);
    layout->addWidget(wire);

    auto* material = new QGroupBox(QStringLiteral("Material"), panel);
    auto* materialGrid = new QGridLayout(material);
    MaterialCombo = new QComboBox(material);
    MaterialCombo->addItem(QStringLiteral("custom"));
    for (const TLibraryMaterial& entry : MaterialLibrary())
        MaterialCombo->addItem(QString::fromUtf8(entry.Name));
    MaterialCombo->setToolTip(QStringLiteral("Custom: the values typed below. A library material: its properties "
                                             "against temperature; a value typed below replaces its table"));
    auto* materialCaption = new QLabel(QStringLiteral("&Material:"), material);
    materialCaption->setBuddy(MaterialCombo);
    materialGrid->addWidget(materialCaption, 0, 0);
    materialGrid->addWidget(MaterialCombo, 0, 1);
    AddFields(material, materialGrid, 1, MaterialFields);
    materialGrid->setColumnStretch(1, 1);
    connect(MaterialCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_)
            return;
        TLine line = line_;
        if (index <= 0) {
            // The values as they stand, constant: the library's tables go with its name.
            line.Material.Library.clear();
            for (std::size_t k = 0; k < MaterialKeys().size(); ++k)
                MaterialTable(line.Material, k) = {};
            Change(std::move(line), QStringLiteral("Use custom values"));
            return;
        }
        const std::optional<TMaterial> chosen = LibraryMaterial(MaterialCombo->itemText(index).toStdString());
        if (!chosen)
            return;
        line.Material = *chosen;
        Change(std::move(line), QStringLiteral("Use %1").arg(MaterialCombo->itemText(index)));
    });
    layout->addWidget(material);
    layout->addWidget(BuildSolver());

    layout->addStretch(1);
    panel->setFixedWidth(std::max(panel->sizeHint().width(), 300));
    return panel;
}

QWidget* TLineWindow::BuildSolver()
{
    auto* solver = new QGroupBox(QStringLiteral("Solver"), this);
    auto* solverGrid = new QGridLayout(solver);
    SchemeCombo = new QComboBox(solver);
    SchemeCombo->addItems({QStringLiteral("accurate"), QStringLiteral("classic")});
    SchemeCombo->setToolTip(QStringLiteral("Accurate: the error kept within the tolerance. Classic: the main "
                                           "window's march, with its layers and increment"));
    auto* schemeCaption = new QLabel(QStringLiteral("S&cheme:"), solver);
    schemeCaption->setBuddy(SchemeCombo);
    ToleranceEdit = new QLineEdit(solver);
    ToleranceEdit->setToolTip(QStringLiteral("The largest error the accurate scheme's answers may have, in K"));
    ToleranceSign = NewSign(solver);
    auto* toleranceCaption = new QLabel(QStringLiteral("&Tolerance:"), solver);
    toleranceCaption->setBuddy(ToleranceEdit);
    LayersSpin = new QSpinBox(solver);
    LayersSpin->setRange(3, 100);
    LayersSpin->setToolTip(QStringLiteral("The classic scheme's layers, 3 to 100"));
    auto* layersCaption = new QLabel(QStringLiteral("&Layers:"), solver);
    layersCaption->setBuddy(LayersSpin);
    solverGrid->addWidget(schemeCaption, 0, 0);
    solverGrid->addWidget(SchemeCombo, 0, 1);
    solverGrid->addWidget(toleranceCaption, 1, 0);
    solverGrid->addWidget(ToleranceEdit, 1, 1);
    solverGrid->addWidget(ToleranceSign, 1, 2);
    solverGrid->addWidget(layersCaption, 2, 0);
    solverGrid->addWidget(LayersSpin, 2, 1);
    AddFields(solver, solverGrid, 3, std::span(&IncrementField, 1));
    solverGrid->setColumnStretch(1, 1);

    connect(SchemeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_)
            return;
        TLine line = line_;
        line.Solver.Scheme = index == 1 ? TScheme::Classic : TScheme::Accurate;
        Change(std::move(line), QStringLiteral("Change the scheme"));
    });
    connect(LayersSpin, &QSpinBox::valueChanged, this, [this](int layers) {
        if (showing_ || layers == line_.Solver.Layers)
            return;
        TLine line = line_;
        line.Solver.Layers = layers;
        if (typingKey_ != "solver.layers") {
            typingKey_ = "solver.layers";
            ++typing_;
        }
        Change(std::move(line), QStringLiteral("Edit the layers"), -1, -1, typing_);
    });
    connect(ToleranceEdit, &QLineEdit::textEdited, this, [this] { ToleranceEdited(); });
    connect(ToleranceEdit, &QLineEdit::editingFinished, this, [this] { typingKey_.clear(); });
    return solver;
}

QWidget* TLineWindow::BuildZones()
{
    auto* group = new QGroupBox(QStringLiteral("Zones"), this);
    ZoneModel = new TLineZoneModel(
        line_, [this](TLine line, const QString& what, int zone) { Change(std::move(line), QStringLiteral("Edit ") + what, zone, zone); },
        this);
    connect(ZoneModel, &TLineZoneModel::UnreadChanged, this, [this] { ShowStatus(); });
    ZoneTable = new QTableView(group);
    ZoneTable->setModel(ZoneModel);
    ZoneTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ZoneTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ZoneTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ZoneTable->horizontalHeader()->setStretchLastSection(true);
    ZoneTable->verticalHeader()->setDefaultSectionSize(ZoneTable->fontMetrics().height() + 8);
    ZoneTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Four zones in view, more than most lines have: the rest scroll.
    ZoneTable->setFixedHeight(ZoneTable->horizontalHeader()->sizeHint().height() +
                              4 * ZoneTable->verticalHeader()->defaultSectionSize() + 2 * ZoneTable->frameWidth());

    struct {
        QAction*& action;
        const char* text;
        const char* tip;
    } actions[] = {{AddZoneAction, "&Add zone", "A zone after the current one, like it"},
                   {DuplicateZoneAction, "D&uplicate zone", "A copy of the current zone after it"},
                   {RemoveZoneAction, "&Remove zone", "Removes the current zone"},
                   {MoveZoneUpAction, "Move zone u&p", "Moves the current zone one place towards the start"},
                   {MoveZoneDownAction, "Move zone do&wn", "Moves the current zone one place towards the end"}};
    auto* buttons = new QGridLayout;
    int index = 0;
    for (auto& described : actions) {
        described.action = new QAction(QString::fromUtf8(described.text), this);
        described.action->setToolTip(QString::fromUtf8(described.tip));
        const int command = index++;
        connect(described.action, &QAction::triggered, this, [this, command] { ZoneCommand(command); });
        auto* button = new QToolButton(group);
        button->setDefaultAction(described.action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, command % 3, command / 3);
    }
    buttons->setRowStretch(3, 1);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(ZoneTable, 1);
    layout->addLayout(buttons, 0);
    connect(ZoneTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int zone = CurrentZone();
        const int zones = static_cast<int>(line_.Zones.size());
        RemoveZoneAction->setEnabled(zone >= 0 && zones > 1);
        DuplicateZoneAction->setEnabled(zone >= 0);
        MoveZoneUpAction->setEnabled(zone > 0);
        MoveZoneDownAction->setEnabled(zone >= 0 && zone + 1 < zones);
    });
    return group;
}

QWidget* TLineWindow::BuildAnswers()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* targetLine = new QHBoxLayout;
    TargetEdit = new QLineEdit(panel);
    TargetEdit->setPlaceholderText(QStringLiteral("none"));
    TargetEdit->setToolTip(QStringLiteral("A temperature to reach (°C, or with its unit): where the axis, the "
                                          "surface and the mean first reach it"));
    TargetEdit->setMaximumWidth(110);
    TargetSign = NewSign(panel);
    auto* targetCaption = new QLabel(QStringLiteral("Tar&get:"), panel);
    targetCaption->setBuddy(TargetEdit);
    StatusLabel = new QLabel(panel);
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setMinimumWidth(120);
    StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    targetLine->addWidget(targetCaption);
    targetLine->addWidget(TargetEdit);
    targetLine->addWidget(TargetSign);
    targetLine->addSpacing(12);
    targetLine->addWidget(StatusLabel, 1);
    layout->addLayout(targetLine);
    connect(TargetEdit, &QLineEdit::textEdited, this, [this] {
        QString error;
        Target(&error);
        SetWarning(TargetSign, error);
        MarkEdit(TargetEdit, !error.isEmpty());
        ScheduleAnswers();
    });

    AnswersText = new QPlainTextEdit(panel);
    AnswersText->setReadOnly(true);
    AnswersText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto linesHigh = [this](int lines) {
        return lines * AnswersText->fontMetrics().lineSpacing() +
               2 * (AnswersText->frameWidth() + static_cast<int>(AnswersText->document()->documentMargin()));
    };
    // A line's usual answers, most of them in view; the user may drag for more.
    AnswersText->setMinimumHeight(linesHigh(6));
    layout->addWidget(AnswersText);

    auto* solveLine = new QHBoxLayout;
    SolveUnknownCombo = new QComboBox(panel);
    // A zone's name may be long: cut short in the box, whole in its list.
    SolveUnknownCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SolveUnknownCombo->setMinimumContentsLength(18);
    SolveUnknownCombo->setToolTip(QStringLiteral("What to solve for, the rest of the line as it is"));
    SolveQuantityCombo = new QComboBox(panel);
    for (const TLineQuantity quantity : LineQuantities)
        SolveQuantityCombo->addItem(QStringLiteral("for the %1").arg(QString::fromLatin1(LineQuantityName(quantity))),
                                    static_cast<int>(quantity));
    SolveQuantityCombo->setToolTip(QStringLiteral("The temperature that is to reach the target"));
    auto* solveCaption = new QLabel(QStringLiteral("Sol&ve for:"), panel);
    solveCaption->setBuddy(SolveUnknownCombo);
    SolveButton = new QPushButton(QStringLiteral("&Solve"), panel);
    SolveCancelButton = new QPushButton(QStringLiteral("Cancel"), panel);
    SolveCancelButton->setEnabled(false);
    ApplyButton = new QPushButton(QStringLiteral("&Apply"), panel);
    ApplyButton->setEnabled(false);
    ApplyButton->setToolTip(QStringLiteral("Sets the solved value in the line (undoable)"));
    solveLine->addWidget(solveCaption);
    solveLine->addWidget(SolveUnknownCombo, 1);
    solveLine->addWidget(SolveQuantityCombo);
    solveLine->addWidget(SolveButton);
    solveLine->addWidget(SolveCancelButton);
    solveLine->addWidget(ApplyButton);
    solveLine->addStretch(1);
    layout->addLayout(solveLine);
    SolveText = new QLabel(panel);
    SolveText->setTextFormat(Qt::PlainText);
    SolveText->setWordWrap(true);
    SolveText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SolveText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SolveText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Shown once there is an answer, so that the answers above have its room until then.
    SolveText->hide();
    layout->addWidget(SolveText);
    connect(SolveButton, &QPushButton::clicked, this, [this] { StartSolve(); });
    connect(SolveCancelButton, &QPushButton::clicked, this, [this] { solveJob_.RequestStop(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    return panel;
}

QWidget* TLineWindow::BuildSweep()
{
    SweepPage = new QWidget(this);
    auto* grid = new QGridLayout;
    auto rangeRow = [this, grid](int row, QWidget* first, QComboBox*& key, QLineEdit*& from, QLineEdit*& to,
                                 QSpinBox*& count) {
        key = new QComboBox(SweepPage);
        // Long keys are cut short in the box and whole in its list.
        key->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        key->setMinimumContentsLength(16);
        key->setToolTip(QStringLiteral("The key of the line to vary"));
        from = new QLineEdit(SweepPage);
        to = new QLineEdit(SweepPage);
        from->setPlaceholderText(QStringLiteral("from"));
        to->setPlaceholderText(QStringLiteral("to"));
        from->setToolTip(QStringLiteral("The first value: a number and its unit, or a number in SI (°C)"));
        to->setToolTip(QStringLiteral("The last value, in the unit of the first"));
        for (QLineEdit* edit : {from, to})
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0.00000 W/(m\u00B2\u00B7K)")) + 12);
        count = new QSpinBox(SweepPage);
        count->setRange(1, 1000);
        count->setSuffix(QStringLiteral(" values"));
        count->setValue(row == 0 ? 21 : 11);
        count->setToolTip(QStringLiteral("How many values, evenly spaced"));
        grid->addWidget(first, row, 0);
        grid->addWidget(key, row, 1);
        grid->addWidget(from, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("to"), SweepPage), row, 3);
        grid->addWidget(to, row, 4);
        grid->addWidget(count, row, 5);
        connect(key, &QComboBox::currentTextChanged, this, [this, key, from, to](const QString& chosen) {
            key->setToolTip(chosen);
            if (chosen.isEmpty())
                return;
            const auto [low, high] = StartingRange(line_, chosen.toStdString());
            from->setText(low);
            to->setText(high);
            from->setCursorPosition(0);
            to->setCursorPosition(0);
        });
    };
    auto* firstCaption = new QLabel(QStringLiteral("&Key:"), SweepPage);
    rangeRow(0, firstCaption, SweepKeyCombo, SweepFromEdit, SweepToEdit, SweepCountSpin);
    firstCaption->setBuddy(SweepKeyCombo);
    SweepSecondCheck = new QCheckBox(QStringLiteral("A&nd:"), SweepPage);
    SweepSecondCheck->setToolTip(QStringLiteral("A second key, for a grid of every pair of values"));
    rangeRow(1, SweepSecondCheck, SweepSecondKeyCombo, SweepSecondFromEdit, SweepSecondToEdit, SweepSecondCountSpin);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    auto enableSecond = [this](bool on) {
        for (QWidget* widget : std::initializer_list<QWidget*>{SweepSecondKeyCombo, SweepSecondFromEdit,
                                                               SweepSecondToEdit, SweepSecondCountSpin})
            widget->setEnabled(on);
    };
    enableSecond(false);
    connect(SweepSecondCheck, &QCheckBox::toggled, this, enableSecond);

    auto* runLine = new QHBoxLayout;
    SweepRunButton = new QPushButton(QStringLiteral("Run sweep"), SweepPage);
    SweepCancelButton = new QPushButton(QStringLiteral("Cancel"), SweepPage);
    SweepCancelButton->setEnabled(false);
    SweepExportButton = new QPushButton(QStringLiteral("E&xport CSV…"), SweepPage);
    SweepExportButton->setEnabled(false);
    SweepProgress = new QProgressBar(SweepPage);
    SweepProgress->setRange(0, 1);
    SweepProgress->setValue(0);
    SweepStatus = new QLabel(SweepPage);
    SweepStatus->setTextFormat(Qt::PlainText);
    SweepStatus->setWordWrap(true);
    SweepStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    runLine->addWidget(SweepRunButton);
    runLine->addWidget(SweepCancelButton);
    runLine->addWidget(SweepProgress, 1);
    runLine->addWidget(SweepExportButton);

    SweepViews = new QStackedWidget(SweepPage);
    SweepChartView = new TChartView(SweepViews);
    SweepMapView = new TColourMapView(SweepViews);
    // The sweep's controls above it must not make the window taller than the line's chart does.
    SweepChartView->setMinimumSize(300, 120);
    SweepMapView->setMinimumSize(300, 120);
    SweepViews->addWidget(SweepChartView);
    SweepViews->addWidget(SweepMapView);

    auto* layout = new QVBoxLayout(SweepPage);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(grid);
    layout->addLayout(runLine);
    layout->addWidget(SweepStatus);
    layout->addWidget(SweepViews, 1);

    connect(SweepRunButton, &QPushButton::clicked, this, [this] { StartSweep(); });
    connect(SweepCancelButton, &QPushButton::clicked, this, [this] { CancelSweep(); });
    connect(SweepExportButton, &QPushButton::clicked, this, [this] {
        const QString name = ChooseSaveFile(QStringLiteral("Export the sweep as CSV"),
                                            QDir(Folder()).filePath(QStringLiteral("sweep.csv")),
                                            QStringLiteral("CSV files (*.csv)"));
        if (name.isEmpty())
            return;
        QString reason;
        if (!WriteLines(name, LineSweepCsv(sweep_), reason))
            ShowMessage(Local(QStringLiteral("Cannot write the sweep \"%1\": %2").arg(name, reason)));
    });
    return SweepPage;
}

void TLineWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    NewAction = file->addAction(QStringLiteral("&New"), this, [this] { NewLine(); });
    NewAction->setShortcut(QKeySequence::New);
    OpenAction = file->addAction(QStringLiteral("&Open…"), this, [this] { OpenChosen(); });
    OpenAction->setShortcut(QKeySequence::Open);
    RecentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    connect(RecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    FillRecentMenu();
    SaveAction = file->addAction(QStringLiteral("&Save"), this, [this] { Save(); });
    SaveAction->setShortcut(QKeySequence::Save);
    SaveAsAction = file->addAction(QStringLiteral("Save &As…"), this, [this] { SaveAs(); });
    SaveAsAction->setShortcut(QKeySequence::SaveAs);
    file->addSeparator();
    ExportChartAction = file->addAction(QStringLiteral("Export &chart…"), this, [this] { ExportChart(); });
    ExportChartAction->setToolTip(QStringLiteral("The chart of the tab shown, as SVG or PNG"));
    ExportTableAction = file->addAction(QStringLiteral("Export &table…"), this, [this] { ExportTable(); });
    ExportTableAction->setToolTip(QStringLiteral("The table along the line as CSV"));
    file->addSeparator();
    QuitAction = file->addAction(QStringLiteral("&Quit"), this, [this] { close(); });
    QuitAction->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    UndoAction = undoStack_->createUndoAction(this, QStringLiteral("&Undo"));
    UndoAction->setShortcut(QKeySequence::Undo);
    RedoAction = undoStack_->createRedoAction(this, QStringLiteral("&Redo"));
    RedoAction->setShortcut(QKeySequence::Redo);
    edit->addAction(UndoAction);
    edit->addAction(RedoAction);
    edit->addSeparator();
    for (QAction* action :
         {AddZoneAction, DuplicateZoneAction, RemoveZoneAction, MoveZoneUpAction, MoveZoneDownAction})
        edit->addAction(action);
}

QLineEdit* TLineWindow::QuantityEdit(const std::string& key) const
{
    for (const auto& field : fields_)
        if (field->Key == key)
            return field->Edit;
    return nullptr;
}

QLabel* TLineWindow::ProblemSign(const std::string& key) const
{
    if (key == "solver.tolerance")
        return ToleranceSign;
    for (const auto& field : fields_)
        if (field->Key == key)
            return field->Sign;
    return nullptr;
}

bool TLineWindow::Modified() const { return !undoStack_->isClean(); }

void TLineWindow::Replace(TLine line, const QString& path)
{
    undoStack_->clear();
    path_ = path;
    typingKey_.clear();
    ZoneModel->ForgetTyping();
    for (auto& field : fields_)
        field->Error.clear();
    toleranceUnread_ = false;
    solvedLine_.reset();
    ApplyButton->setEnabled(false);
    ShowSolveText(QString());
    line_ = std::move(line);
    ShowLine(true);
    ZoneModel->Refresh(units_, true);
    if (!line_.Zones.empty())
        ZoneTable->setCurrentIndex(ZoneModel->index(0, 0));
    FillSweepKeys(true);
    undoStack_->setClean();
    UpdateTitle();
    ScheduleAnswers();
}

void TLineWindow::SetLine(const TLine& line, int zone)
{
    const bool structure = !SameZones(line, line_);
    line_ = line;
    if (structure) {
        solvedLine_.reset();
        ApplyButton->setEnabled(false);
    }
    ShowLine(false);
    ZoneModel->Refresh(units_, structure);
    if (zone >= 0 && zone < static_cast<int>(line_.Zones.size())) {
        const int column = std::max(ZoneTable->currentIndex().column(), 0);
        ZoneTable->setCurrentIndex(ZoneModel->index(zone, column));
    }
    if (structure)
        FillSweepKeys(false);
    ScheduleAnswers();
}

void TLineWindow::Change(TLine line, const QString& what, int zoneBefore, int zoneAfter, int typing)
{
    undoStack_->push(new TLineChange([this](const TLine& next, int zone) { SetLine(next, zone); }, line_,
                                     std::move(line), what, zoneBefore, zoneAfter, typing));
}

void TLineWindow::ShowLine(bool units)
{
    showing_ = true;
    for (auto& field : fields_) {
        const TQuantity* quantity = FindQuantity(line_, field->Key);
        if (!quantity)
            continue;
        bool rewrite = false;
        if (!field->Error.isEmpty()) {
            // A text that does not read stays while the line keeps what it
            // showed: there is nothing in it to convert.
            rewrite = !field->Shown || !SameQuantity(*field->Shown, *quantity);
        } else {
            const TFieldReading reading = ReadQuantityField(field->Edit->text(), field->Kind);
            rewrite = units || !reading.Quantity || !SameQuantity(*reading.Quantity, *quantity);
        }
        if (rewrite) {
            field->Edit->setText(QuantityFieldText(*quantity, field->Kind, units_));
            field->Edit->setCursorPosition(0);
            field->Error.clear();
        }
        field->Shown = *quantity;
        SetWarning(field->Sign, !field->Error.isEmpty() ? field->Error : field->LineProblem);
        MarkEdit(field->Edit, !field->Error.isEmpty() || !field->LineProblem.isEmpty());
    }
    const std::optional<double> typedTolerance = ReadTolerance(ToleranceEdit->text());
    const bool keepUnread = toleranceUnread_ && line_.Solver.Tolerance == toleranceShown_;
    toleranceShown_ = line_.Solver.Tolerance;
    if (!keepUnread && (!typedTolerance || *typedTolerance != line_.Solver.Tolerance)) {
        ToleranceEdit->setText(Text(ShortestText(line_.Solver.Tolerance)) + QStringLiteral(" K"));
        toleranceUnread_ = false;
        SetWarning(ToleranceSign, {});
        MarkEdit(ToleranceEdit, false);
    }
    const bool classic = line_.Solver.Scheme == TScheme::Classic;
    SchemeCombo->setCurrentIndex(classic ? 1 : 0);
    LayersSpin->setValue(line_.Solver.Layers);
    ToleranceEdit->setEnabled(!classic);
    LayersSpin->setEnabled(classic);
    if (QLineEdit* increment = QuantityEdit("solver.increment"))
        increment->setEnabled(classic);
    const int library = line_.Material.Library.empty()
                            ? 0
                            : MaterialCombo->findText(Text(line_.Material.Library), Qt::MatchFixedString);
    MaterialCombo->setCurrentIndex(std::max(library, 0));
    for (auto& field : fields_)
        for (std::size_t k = 0; k < MaterialKeys().size(); ++k) {
            if (field->Key != std::string("material.") + MaterialKeys()[k].Name)
                continue;
            // A library's property follows its table: the field shows its value at 20 °C.
            const bool tabulated = !MaterialTable(line_.Material, k).Empty();
            QPalette palette = field->Edit->palette();
            palette.setColor(QPalette::Text, tabulated ? QColor(Qt::darkGray)
                                                       : QApplication::palette(field->Edit).color(QPalette::Text));
            field->Edit->setPalette(palette);
            field->Edit->setToolTip(
                tabulated ? field->Help + QStringLiteral("\n%1 at 20 °C: the property follows its table against "
                                                         "temperature; a value typed replaces the table")
                                              .arg(Text(line_.Material.Library))
                          : field->Help);
        }
    showing_ = false;
    FillSolveUnknowns();
    UpdateTitle();
}

void TLineWindow::FieldEdited(QuantityField& field)
{
    if (showing_)
        return;
    const TFieldReading reading = ReadQuantityField(field.Edit->text(), field.Kind);
    if (!reading.Quantity) {
        field.Error = Text(reading.Error);
        SetWarning(field.Sign, field.Error);
        MarkEdit(field.Edit, true);
        ShowStatus();
        return;
    }
    const bool wasUnread = !field.Error.isEmpty();
    field.Error.clear();
    SetWarning(field.Sign, field.LineProblem);
    MarkEdit(field.Edit, !field.LineProblem.isEmpty());
    const TQuantity* now = FindQuantity(line_, field.Key);
    if (now && SameQuantity(*now, *reading.Quantity)) {
        if (wasUnread)
            ScheduleAnswers();
        return;
    }
    TLine line = line_;
    *FindQuantity(line, field.Key) = *reading.Quantity;
    // A value typed for a library material's property replaces its table, as in the file.
    for (std::size_t k = 0; k < MaterialKeys().size(); ++k)
        if (field.Key == std::string("material.") + MaterialKeys()[k].Name)
            MaterialTable(line.Material, k) = {};
    if (typingKey_ != field.Key) {
        typingKey_ = field.Key;
        ++typing_;
    }
    Change(std::move(line), QStringLiteral("Edit ") + field.Caption.toLower(), -1, -1, typing_);
}

void TLineWindow::ToleranceEdited()
{
    if (showing_)
        return;
    const std::optional<double> tolerance = ReadTolerance(ToleranceEdit->text());
    toleranceUnread_ = !tolerance;
    SetWarning(ToleranceSign, tolerance ? QString() : QStringLiteral("expected a positive number of kelvin"));
    MarkEdit(ToleranceEdit, !tolerance);
    if (!tolerance) {
        ShowStatus();
        return;
    }
    if (*tolerance == line_.Solver.Tolerance) {
        ScheduleAnswers();
        return;
    }
    TLine line = line_;
    line.Solver.Tolerance = *tolerance;
    if (typingKey_ != "solver.tolerance") {
        typingKey_ = "solver.tolerance";
        ++typing_;
    }
    Change(std::move(line), QStringLiteral("Edit the tolerance"), -1, -1, typing_);
}

int TLineWindow::CurrentZone() const
{
    const QModelIndex current = ZoneTable->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TLineWindow::ZoneCommand(int action)
{
    const int zone = CurrentZone();
    const int zones = static_cast<int>(line_.Zones.size());
    TLine line = line_;
    auto at = [&](int index) { return line.Zones.begin() + index; };
    // A new zone's name, unique along the line.
    auto freshName = [&](const std::string& base) {
        for (int n = 2;; ++n) {
            const std::string name = base + " " + std::to_string(n);
            if (std::none_of(line.Zones.begin(), line.Zones.end(), [&](const TZone& z) { return z.Name == name; }))
                return name;
        }
    };
    switch (action) {
    case 0: { // add: like the current (or last) zone, after it
        const int from = zone >= 0 ? zone : zones - 1;
        TZone added = from >= 0 ? line.Zones[static_cast<std::size_t>(from)] : DefaultLine().Zones.front();
        added.Name = freshName("zone");
        line.Zones.insert(at(from + 1), std::move(added));
        Change(std::move(line), QStringLiteral("Add a zone"), zone, from + 1);
        return;
    }
    case 1: { // duplicate
        if (zone < 0)
            return;
        TZone copy = line.Zones[static_cast<std::size_t>(zone)];
        copy.Name = freshName(copy.Name);
        line.Zones.insert(at(zone + 1), std::move(copy));
        Change(std::move(line), QStringLiteral("Duplicate zone %1").arg(zone + 1), zone, zone + 1);
        return;
    }
    case 2: // remove; the line keeps at least one zone
        if (zone < 0 || zones < 2)
            return;
        line.Zones.erase(at(zone));
        Change(std::move(line), QStringLiteral("Remove zone %1").arg(zone + 1), zone, std::min(zone, zones - 2));
        return;
    case 3: // up
        if (zone < 1)
            return;
        std::swap(line.Zones[static_cast<std::size_t>(zone)], line.Zones[static_cast<std::size_t>(zone - 1)]);
        Change(std::move(line), QStringLiteral("Move zone %1 up").arg(zone + 1), zone, zone - 1);
        return;
    case 4: // down
        if (zone < 0 || zone + 1 >= zones)
            return;
        std::swap(line.Zones[static_cast<std::size_t>(zone)], line.Zones[static_cast<std::size_t>(zone + 1)]);
        Change(std::move(line), QStringLiteral("Move zone %1 down").arg(zone + 1), zone, zone + 1);
        return;
    default:
        return;
    }
}

std::optional<double> TLineWindow::Target(QString* error) const
{
    const QString typed = TargetEdit->text().trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const TFieldReading reading = ReadQuantityField(typed, TQuantityKind::Temperature);
    if (!reading.Quantity) {
        if (error)
            *error = Text(reading.Error);
        return std::nullopt;
    }
    return ValueIn(*reading.Quantity, NumberUnit(TQuantityKind::Temperature));
}

void TLineWindow::ScheduleAnswers()
{
    answerTimer_.start();
    ShowStatus();
}

void TLineWindow::MarkProblem(const std::optional<TLineProblem>& problem)
{
    for (auto& field : fields_) {
        field->LineProblem = problem && problem->Key == field->Key ? Text(problem->Message) : QString();
        const QString why = !field->Error.isEmpty() ? field->Error : field->LineProblem;
        SetWarning(field->Sign, why);
        MarkEdit(field->Edit, !why.isEmpty());
    }
    if (!toleranceUnread_) {
        const bool tolerance = problem && problem->Key == "solver.tolerance";
        SetWarning(ToleranceSign, tolerance ? Text(problem->Message) : QString());
        MarkEdit(ToleranceEdit, tolerance);
    }
    std::optional<std::pair<int, int>> cell;
    if (problem && problem->Key.rfind("zone.", 0) == 0) {
        const std::string rest = problem->Key.substr(5);
        const std::size_t dot = rest.find('.');
        int number = 0;
        std::from_chars(rest.data(), rest.data() + (dot == std::string::npos ? rest.size() : dot), number);
        const int column = dot == std::string::npos ? -1 : ZoneColumnOf(rest.substr(dot + 1));
        if (number >= 1 && column >= 0)
            cell = std::pair(number - 1, column);
    }
    ZoneModel->SetProblem(cell, problem ? Text(problem->Message) : QString());
}

void TLineWindow::AskForAnswers()
{
    const std::optional<TLineProblem> problem = CheckLine(line_);
    MarkProblem(problem);
    if (problem) {
        awaiting_ = 0;
        staleReason_ = Text(problem->Key + " " + problem->Message);
        ShowStatus();
        return;
    }
    staleReason_.clear();
    failure_.clear();
    awaiting_ = answerer_->Submit({line_, Target()});
    ShowStatus();
}

void TLineWindow::AnswerNow()
{
    answerTimer_.stop();
    const std::optional<TLineProblem> problem = CheckLine(line_);
    MarkProblem(problem);
    awaiting_ = 0; // whatever the worker is answering is stale now
    if (problem) {
        staleReason_ = Text(problem->Key + " " + problem->Message);
        ShowStatus();
        return;
    }
    staleReason_.clear();
    failure_.clear();
    Present(std::make_shared<const TLineAnswers>(AnswerLineQuestion({line_, Target()})));
}

bool TLineWindow::AnswersPending() const { return answerTimer_.isActive() || awaiting_ != 0; }

void TLineWindow::Present(std::shared_ptr<const TLineAnswers> answers)
{
    awaiting_ = 0;
    if (!answers->Failure.empty()) {
        failure_ = Text(answers->Failure);
        ShowStatus();
        return;
    }
    // The profile stays where it was along the line.
    const double shownZ = answers_ && ProfileSlider->value() < static_cast<int>(answers_->Result.Rows.size())
                              ? answers_->Result.Rows[static_cast<std::size_t>(ProfileSlider->value())].Z
                              : std::nan("");
    answers_ = std::move(answers);
    const TLineAnswers& shown = *answers_;
    LineView->SetChart(LineChart(shown.Line, shown.Result, shown.Extras, QLatin1Char(Symbol)));
    const std::vector<TLineRow>& rows = shown.Result.Rows;
    int row = static_cast<int>(rows.size()) / 2;
    if (std::isfinite(shownZ))
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (std::fabs(rows[r].Z - shownZ) < std::fabs(rows[static_cast<std::size_t>(row)].Z - shownZ))
                row = static_cast<int>(r);
    {
        const QSignalBlocker blocker(ProfileSlider);
        ProfileSlider->setRange(0, std::max(0, static_cast<int>(rows.size()) - 1));
        ProfileSlider->setValue(row);
    }
    ShowProfile();
    // The target's answers first: with a target, they are what was asked.
    QStringList lines;
    for (const std::string& line : shown.Crossings)
        lines << Text(line);
    lines << Text(shown.Accuracy);
    for (const std::string& line : shown.ZoneEnds)
        lines << Text(line);
    if (shown.NoExact)
        lines << QStringLiteral("no exact series: ") + Text(*shown.NoExact);
    AnswersText->setPlainText(lines.join(QLatin1Char('\n')));
    ShowStatus();
}

void TLineWindow::ShowProfile()
{
    if (!answers_ || answers_->Result.Rows.empty()) {
        ProfileLabel->clear();
        return;
    }
    const std::vector<TLineRow>& rows = answers_->Result.Rows;
    const int index = std::clamp(ProfileSlider->value(), 0, static_cast<int>(rows.size()) - 1);
    const TLineRow& row = rows[static_cast<std::size_t>(index)];
    ProfileView->SetChart(LineProfileChart(answers_->Line, row, QLatin1Char(Symbol)));
    ProfileLabel->setText(QStringLiteral("z = %1 m, %2 (row %3 of %4)")
                              .arg(Text(FiguresText(row.Z, 4)), Text(ZoneText(answers_->Line, row.Zone)))
                              .arg(index + 1)
                              .arg(rows.size()));
}

void TLineWindow::ShowStatus()
{
    QString reason;
    for (const auto& field : fields_)
        if (reason.isEmpty() && !field->Error.isEmpty())
            reason = field->Caption + QStringLiteral(": ") + field->Error;
    if (reason.isEmpty() && toleranceUnread_)
        reason = QStringLiteral("Tolerance: expected a positive number of kelvin");
    if (reason.isEmpty() && ZoneModel->HasUnreadText())
        for (int row = 0; row < ZoneModel->rowCount() && reason.isEmpty(); ++row)
            for (int column = 0; column < ZoneModel->columnCount() && reason.isEmpty(); ++column)
                if (const QString problem = ZoneModel->CellProblem(row, column); !problem.isEmpty())
                    reason = QStringLiteral("zone %1 %2: %3")
                                 .arg(row + 1)
                                 .arg(QString::fromUtf8(ZoneColumns()[static_cast<std::size_t>(column)].Title).toLower(),
                                      problem);
    if (reason.isEmpty())
        reason = staleReason_;
    if (reason.isEmpty())
        reason = failure_;
    if (reason.isEmpty()) {
        QString targetError;
        Target(&targetError);
        if (!targetError.isEmpty())
            reason = QStringLiteral("Target: ") + targetError;
    }
    const bool working = AnswersPending();
    stale_ = !answers_ || working || !reason.isEmpty();
    QPalette palette = StatusLabel->palette();
    palette.setColor(QPalette::WindowText, reason.isEmpty() ? QApplication::palette().color(QPalette::WindowText)
                                                            : QColor(0xB0, 0x00, 0x00));
    StatusLabel->setPalette(palette);
    if (!reason.isEmpty())
        StatusLabel->setText(QStringLiteral("Stale: ") + reason);
    else if (working)
        StatusLabel->setText(QStringLiteral("Working…"));
    else
        StatusLabel->setText(answers_ ? QStringLiteral("Up to date") : QString());
    StatusLabel->setToolTip(StatusLabel->text());
    QPalette answersPalette = AnswersText->palette();
    answersPalette.setColor(QPalette::Text, !reason.isEmpty() ? QColor(Qt::gray)
                                                              : QApplication::palette().color(QPalette::Text));
    AnswersText->setPalette(answersPalette);
}

QString TLineWindow::AnswersShown() const { return AnswersText->toPlainText(); }

void TLineWindow::FillSolveUnknowns()
{
    const int current = SolveUnknownCombo->currentIndex();
    const QSignalBlocker blocker(SolveUnknownCombo);
    SolveUnknownCombo->clear();
    SolveUnknownCombo->addItem(QStringLiteral("the fastest speed"));
    for (int zone = 0; zone < static_cast<int>(line_.Zones.size()); ++zone)
        SolveUnknownCombo->addItem(QStringLiteral("the length of %1").arg(Text(ZoneText(line_, zone))));
    SolveUnknownCombo->setCurrentIndex(std::clamp(current, 0, SolveUnknownCombo->count() - 1));
}

void TLineWindow::StartSolve()
{
    if (solveJob_.Running())
        return;
    const std::optional<double> target = Target();
    if (!target) {
        ShowSolveText(QStringLiteral("Give a target temperature to solve for."));
        return;
    }
    if (const std::optional<TLineProblem> problem = CheckLine(line_)) {
        ShowSolveText(Text(problem->Key + " " + problem->Message));
        return;
    }
    TLineSolveRequest request;
    const int unknown = SolveUnknownCombo->currentIndex();
    request.Unknown = unknown <= 0 ? TLineUnknown::Speed : TLineUnknown::ZoneLength;
    request.Zone = std::max(0, unknown - 1);
    request.Quantity = static_cast<TLineQuantity>(SolveQuantityCombo->currentData().toInt());
    request.Target = *target;
    solvedLine_.reset();
    ApplyButton->setEnabled(false);
    SolveButton->setEnabled(false);
    SolveCancelButton->setEnabled(true);
    ShowSolveText(QStringLiteral("Solving…"));
    solveJob_.Start([this, request, line = line_](const std::atomic<bool>& stop) {
        TLineSolve solve;
        try {
            solve = SolveLine(line, request, &stop);
        } catch (const std::exception&) {
            solve.Outcome = TLineSolveOutcome::MarchFailed;
        }
        QMetaObject::invokeMethod(
            this, [this, request, line, solve] { FinishSolve(request, line, solve); }, Qt::QueuedConnection);
    });
}

void TLineWindow::ShowSolveText(const QString& text)
{
    SolveText->setText(text);
    SolveText->setVisible(!text.isEmpty());
}

void TLineWindow::FinishSolve(TLineSolveRequest request, TLine line, TLineSolve solve)
{
    SolveButton->setEnabled(true);
    SolveCancelButton->setEnabled(false);
    ShowSolveText(Text(LineSolveText(line, request, solve, Symbol)));
    if (solve.Outcome != TLineSolveOutcome::Found || !SameZones(line, line_))
        return;
    // The figure the answer shows, which still reaches the target.
    TLine solved = line_;
    if (request.Unknown == TLineUnknown::Speed)
        solved.Wire.Speed = QuantityIn(SpeedRoundedDown(solve.Value * 60.0), *FindUnit(TQuantityKind::Speed, "m/min"));
    else
        solved.Zones[static_cast<std::size_t>(request.Zone)].Length =
            QuantityIn(LengthAsShown(solve.Value), NumberUnit(TQuantityKind::Length));
    solvedLine_ = std::move(solved);
    ApplyButton->setEnabled(true);
}

void TLineWindow::Apply()
{
    if (!solvedLine_)
        return;
    TLine line = line_;
    // Only the solved value: edits made since stay.
    line.Wire.Speed = solvedLine_->Wire.Speed;
    for (std::size_t z = 0; z < line.Zones.size() && z < solvedLine_->Zones.size(); ++z)
        line.Zones[z].Length = solvedLine_->Zones[z].Length;
    solvedLine_.reset();
    ApplyButton->setEnabled(false);
    Change(std::move(line), QStringLiteral("Apply the solved value"));
}

void TLineWindow::FillSweepKeys(bool refill)
{
    const std::vector<std::string> keys = SweepKeys(line_);
    for (QComboBox* combo : {SweepKeyCombo, SweepSecondKeyCombo}) {
        const QString current = combo->currentText();
        QStringList items;
        for (const std::string& key : keys)
            items << Text(key);
        {
            const QSignalBlocker blocker(combo);
            combo->clear();
            combo->addItems(items);
        }
        const int keep = static_cast<int>(items.indexOf(current));
        const QString preferred = combo == SweepKeyCombo ? QStringLiteral("wire.speed") : QStringLiteral("wire.diameter");
        const int chosen = keep >= 0 ? keep : std::max(0, static_cast<int>(items.indexOf(preferred)));
        combo->setCurrentIndex(chosen);
        if (keep < 0 || refill)
            emit combo->currentTextChanged(combo->currentText());
    }
}

bool TLineWindow::StartSweep()
{
    if (sweepJob_.Running())
        return false;
    TLineSweepRequest request;
    request.Base = line_;
    request.Target = Target();
    auto readAxis = [&](QComboBox* key, QLineEdit* from, QLineEdit* to, QSpinBox* count) -> bool {
        const QString composed = QStringLiteral("%1=%2:%3:%4")
                                     .arg(key->currentText(), from->text().trimmed(), to->text().trimmed())
                                     .arg(count->value());
        std::string error;
        std::optional<TLineSweepAxis> axis = ReadLineSweep(Local(composed), line_, error);
        if (!axis) {
            // The reader names the option it was given; here the fields are in view.
            const std::string prefix = "--sweep " + Local(composed) + ": ";
            if (error.rfind(prefix, 0) == 0)
                error = error.substr(prefix.size());
            SweepStatus->setText(key->currentText() + QStringLiteral(": ") + Text(error));
            return false;
        }
        request.Axes.push_back(std::move(*axis));
        return true;
    };
    if (!readAxis(SweepKeyCombo, SweepFromEdit, SweepToEdit, SweepCountSpin))
        return false;
    if (SweepSecondCheck->isChecked()) {
        if (SweepSecondKeyCombo->currentText() == SweepKeyCombo->currentText()) {
            SweepStatus->setText(QStringLiteral("The two keys must differ"));
            return false;
        }
        if (!readAxis(SweepSecondKeyCombo, SweepSecondFromEdit, SweepSecondToEdit, SweepSecondCountSpin))
            return false;
    }
    const std::size_t total = LineSweepSize(request);
    if (total > MaxLineSweepRuns) {
        SweepStatus->setText(QStringLiteral("A sweep runs at most %1 combinations").arg(MaxLineSweepRuns));
        return false;
    }
    sweep_ = {request, std::vector<std::optional<TLineSweepPoint>>(total)};
    SweepViews->setCurrentWidget(request.Axes.size() > 1 ? static_cast<QWidget*>(SweepMapView) : SweepChartView);
    SweepProgress->setRange(0, static_cast<int>(total));
    SweepProgress->setValue(0);
    SweepStatus->setText(QStringLiteral("Running %1 marches on every core…").arg(total));
    SweepRunButton->setEnabled(false);
    SweepCancelButton->setEnabled(true);
    SweepExportButton->setEnabled(false);
    ShowSweep();
    sweepJob_.Start([this, request, total](const std::atomic<bool>& stop) {
        const std::size_t delivered = RunLineSweep(
            request,
            [this](std::size_t index, const TLineSweepPoint& point) {
                QMetaObject::invokeMethod(
                    this,
                    [this, index, point] {
                        if (index < sweep_.Points.size())
                            sweep_.Points[index] = point;
                        ShowSweep();
                    },
                    Qt::QueuedConnection);
            },
            [this](std::size_t completed, std::size_t) {
                QMetaObject::invokeMethod(
                    this, [this, completed] { SweepProgress->setValue(static_cast<int>(completed)); },
                    Qt::QueuedConnection);
            },
            &stop);
        QMetaObject::invokeMethod(
            this,
            [this, delivered, total] {
                SweepRunButton->setEnabled(true);
                SweepCancelButton->setEnabled(false);
                SweepExportButton->setEnabled(delivered > 0);
                SweepStatus->setText(delivered < total ? QStringLiteral("Cancelled: %1 of %2 marches shown")
                                                             .arg(delivered)
                                                             .arg(total)
                                                       : QStringLiteral("%1 marches").arg(total));
                ShowSweep();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TLineWindow::CancelSweep()
{
    sweepJob_.RequestStop();
    SweepCancelButton->setEnabled(false);
    SweepStatus->setText(QStringLiteral("Cancelling: the marches under way finish first…"));
}

void TLineWindow::ShowSweep()
{
    if (sweep_.Request.Axes.size() > 1)
        SweepMapView->SetMap(LineSweepMap(sweep_));
    else
        SweepChartView->SetChart(LineSweepChart(sweep_));
}

void TLineWindow::UpdateTitle()
{
    const QString name = path_.isEmpty() ? (origin_.isEmpty() ? QStringLiteral("untitled line")
                                                              : QStringLiteral("line from %1").arg(origin_))
                                          : QFileInfo(path_).fileName();
    setWindowTitle(QStringLiteral("%1[*] \u2013 Vorelda line").arg(name));
    setWindowModified(Modified());
}

QString TLineWindow::Folder() const
{
    if (!path_.isEmpty())
        return QFileInfo(path_).absolutePath();
    const QStringList recent = Settings().value(QStringLiteral("recentFiles")).toStringList();
    return recent.isEmpty() ? QDir::currentPath() : QFileInfo(recent.front()).absolutePath();
}

void TLineWindow::RememberRecent(const QString& path)
{
    QSettings settings = Settings();
    QStringList recent = settings.value(QStringLiteral("recentFiles")).toStringList();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > MostRecentFiles)
        recent.removeLast();
    settings.setValue(QStringLiteral("recentFiles"), recent);
}

void TLineWindow::FillRecentMenu()
{
    RecentMenu->clear();
    const QStringList recent = Settings().value(QStringLiteral("recentFiles")).toStringList();
    for (const QString& path : recent)
        RecentMenu->addAction(QDir::toNativeSeparators(path), this, [this, path] {
            if (KeepChangesOrDiscard())
                Open(path);
        });
    RecentMenu->setEnabled(!recent.isEmpty());
}

bool TLineWindow::KeepChangesOrDiscard()
{
    if (!Modified())
        return true;
    const QString name = path_.isEmpty() ? QStringLiteral("the untitled line") : QFileInfo(path_).fileName();
    switch (AskUnsaved(QStringLiteral("Save the changes to %1?").arg(name))) {
    case TUnsavedChoice::Save:
        return Save();
    case TUnsavedChoice::Discard:
        return true;
    case TUnsavedChoice::Cancel:
        break;
    }
    return false;
}

void TLineWindow::NewLine()
{
    if (!KeepChangesOrDiscard())
        return;
    origin_.clear();
    Replace(DefaultLine(), QString());
}

void TLineWindow::OpenChosen()
{
    if (!KeepChangesOrDiscard())
        return;
    const QString path = ChooseOpenFile(QStringLiteral("Open a line"), QStringLiteral("Line files (*.toml);;All files (*)"));
    if (!path.isEmpty())
        Open(path);
}

bool TLineWindow::Open(const QString& path)
{
    const TLineFileReading reading = ReadLineFile(Local(path));
    if (!reading.Line) {
        ShowMessage(LineProblemText(Local(QDir::toNativeSeparators(path)), reading.Problem));
        return false;
    }
    origin_.clear();
    Replace(*reading.Line, QFileInfo(path).absoluteFilePath());
    RememberRecent(path);
    return true;
}

void TLineWindow::Adopt(TLine line, const QString& origin)
{
    origin_ = origin;
    Replace(std::move(line), QString());
}

bool TLineWindow::SaveTo(const QString& path)
{
    QString reason;
    if (!WriteWholeFile(path, QByteArray::fromStdString(WriteLineText(line_)), reason)) {
        ShowMessage(Local(QStringLiteral("Cannot save the line to \"%1\": %2").arg(QDir::toNativeSeparators(path), reason)));
        return false;
    }
    path_ = QFileInfo(path).absoluteFilePath();
    origin_.clear();
    undoStack_->setClean();
    RememberRecent(path_);
    UpdateTitle();
    return true;
}

bool TLineWindow::Save()
{
    if (path_.isEmpty())
        return SaveAs();
    return SaveTo(path_);
}

bool TLineWindow::SaveAs()
{
    const QString suggestion = path_.isEmpty() ? QDir(Folder()).filePath(QStringLiteral("line.toml")) : path_;
    const QString path = ChooseSaveFile(QStringLiteral("Save the line"), suggestion, QStringLiteral("Line files (*.toml)"));
    if (path.isEmpty())
        return false;
    return SaveTo(path);
}

bool TLineWindow::WriteLines(const QString& path, const std::vector<std::string>& lines, QString& reason) const
{
    QByteArray bytes;
    for (const std::string& line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return WriteWholeFile(path, bytes, reason);
}

void TLineWindow::ExportChart()
{
    const QString base = path_.isEmpty() ? QStringLiteral("line") : QFileInfo(path_).completeBaseName();
    const QString name = ChooseSaveFile(QStringLiteral("Export the chart"), QDir(Folder()).filePath(base + QStringLiteral(".svg")),
                                        QStringLiteral("SVG pictures (*.svg);;PNG pictures (*.png)"));
    if (name.isEmpty())
        return;
    const std::optional<ChartFormat> format = ChartFormatOf(name);
    if (!format) {
        ShowMessage(Local(QStringLiteral("Cannot write the picture \"%1\": give it the suffix .svg or .png").arg(name)));
        return;
    }
    QString reason;
    bool written = false;
    if (Tabs->currentWidget() == SweepPage && SweepViews->currentWidget() == SweepMapView)
        written = WriteColourMapFile(SweepMapView->CurrentMap(), ExportSize, name, reason);
    else {
        const TChartView* view = Tabs->currentWidget() == ProfilePage ? ProfileView
                                 : Tabs->currentWidget() == SweepPage ? SweepChartView
                                                                      : LineView;
        written = WriteChartFile(view->CurrentChart(), ExportSize, *format, name, reason);
    }
    if (!written)
        ShowMessage(Local(QStringLiteral("Cannot write the picture \"%1\": %2").arg(name, reason)));
}

void TLineWindow::ExportTable()
{
    if (!answers_) {
        ShowMessage("The line has no answers yet to export.");
        return;
    }
    const QString base = path_.isEmpty() ? QStringLiteral("line") : QFileInfo(path_).completeBaseName();
    const QString name = ChooseSaveFile(QStringLiteral("Export the table as CSV"),
                                        QDir(Folder()).filePath(base + QStringLiteral(".csv")),
                                        QStringLiteral("CSV files (*.csv)"));
    if (name.isEmpty())
        return;
    QString reason;
    if (!WriteLines(name, LineCsv(answers_->Line, answers_->Result), reason))
        ShowMessage(Local(QStringLiteral("Cannot write the table \"%1\": %2").arg(name, reason)));
}

void TLineWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (placedAnswers_)
        return;
    placedAnswers_ = true;
    // Once laid out: the answers at their least height, the chart the rest.
    QTimer::singleShot(0, this, [this] {
        const int panel = answersPanel_->minimumSizeHint().height();
        splitter_->setSizes({std::max(splitter_->height() - splitter_->handleWidth() - panel, 1), panel});
    });
}

void TLineWindow::closeEvent(QCloseEvent* event)
{
    if (!KeepChangesOrDiscard()) {
        event->ignore();
        return;
    }
    solveJob_.RequestStop();
    sweepJob_.RequestStop();
    event->accept();
}

TLineWindow* OpenLineWindow(TLine line, const QString& origin)
{
    auto* window = new TLineWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Adopt(std::move(line), origin);
    window->show();
    return window;
}
