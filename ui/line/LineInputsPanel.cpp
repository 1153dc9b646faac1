#include "ui/line/LineInputsPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "line/MaterialLibrary.h"
#include "platform/NumberText.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineWidgets.h"

namespace {

const TLineInputsPanel::FieldSpec WireFields[] = {
    {"wire.diameter", "&Diameter:", "The wire's diameter"},
    {"wire.initial_temperature", "&Initial temperature:", "The wire's uniform temperature where it enters the line"},
    {"wire.speed", "S&peed:", "The line speed"},
};
const TLineInputsPanel::FieldSpec MaterialFields[] = {
    {"material.density", "Densit&y:", "The material's density"},
    {"material.specific_heat", "Specific &heat:", "The material's specific heat capacity"},
    {"material.conductivity", "C&onductivity:", "The material's thermal conductivity"},
};
const TLineInputsPanel::FieldSpec IncrementField = {"solver.increment", "Increment:",
                                   "The classic scheme's axial increment, as in the main window"};

constexpr char ToleranceKey[] = "solver.tolerance";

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

const TPropertyTable& MaterialTable(const TMaterial& material, std::size_t property)
{
    const TPropertyTable* tables[] = {&material.DensityTable, &material.SpecificHeatTable, &material.ConductivityTable};
    return *tables[property];
}

} // namespace

struct TLineInputsPanel::QuantityField {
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

TLineInputsPanel::TLineInputsPanel(TLineDocument& document, QWidget* parent) : QWidget(parent), document_(document)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* unitsLine = new QHBoxLayout;
    unitsCombo_ = Named(new QComboBox(this), LinePart::Units);
    unitsCombo_->addItems({QStringLiteral("as written"), QStringLiteral("SI"), QStringLiteral("CGS, calories")});
    unitsCombo_->setToolTip(QStringLiteral("The units the fields show; the line keeps the units it was written in"));
    auto* unitsCaption = new QLabel(QStringLiteral("&Units:"), this);
    unitsCaption->setBuddy(unitsCombo_);
    unitsLine->addWidget(unitsCaption);
    unitsLine->addWidget(unitsCombo_, 1);
    layout->addLayout(unitsLine);
    connect(unitsCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        units_ = static_cast<TUnitSystem>(index);
        emit UnitsChanged();
    });

    layout->addWidget(BuildWire());
    layout->addWidget(BuildMaterial());
    layout->addWidget(BuildSolver());
    ConnectSolver();

    layout->addStretch(1);
    setFixedWidth(std::max(sizeHint().width(), 300));
}

TLineInputsPanel::~TLineInputsPanel() = default;

void TLineInputsPanel::AddFields(QWidget* group, QGridLayout* grid, int firstRow, std::span<const FieldSpec> specs)
{
    int row = firstRow;
    for (const FieldSpec& described : specs) {
        auto field = std::make_unique<QuantityField>();
        field->Key = described.Key;
        TLine probe = document_.Line();
        FindQuantity(probe, described.Key, &field->Kind);
        field->Caption = QString::fromUtf8(described.Caption).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
        field->Edit = Named(new QLineEdit(group), LinePart::Field(described.Key));
        // Wide enough for the longest value a unit system shows.
        field->Edit->setMinimumWidth(field->Edit->fontMetrics().horizontalAdvance(
                                         QStringLiteral("0.000349909 cal/(s\u00B7cm\u00B7\u00B0C)")) +
                                     12);
        field->Help = QStringLiteral("%1: a number and its unit (%2), or a number in %3")
                          .arg(QString::fromUtf8(described.Help), Text(UnitListText(field->Kind)),
                               UnitText(NumberUnit(field->Kind)));
        field->Edit->setToolTip(field->Help);
        field->Sign = Named(NewProblemSign(group), LinePart::Problem(described.Key));
        auto* caption = new QLabel(QString::fromUtf8(described.Caption), group);
        caption->setBuddy(field->Edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field->Edit, row, 1);
        grid->addWidget(field->Sign, row, 2);
        QuantityField* raw = field.get();
        connect(field->Edit, &QLineEdit::textEdited, this, [this, raw] { FieldEdited(*raw); });
        connect(field->Edit, &QLineEdit::editingFinished, this, [this] { document_.EndTyping(); });
        fields_.push_back(std::move(field));
        ++row;
    }
}

QWidget* TLineInputsPanel::BuildWire()
{
    auto* wire = new QGroupBox(QStringLiteral("Wire"), this);
    auto* wireGrid = new QGridLayout(wire);
    AddFields(wire, wireGrid, 0, WireFields);
    wireGrid->setColumnStretch(1, 1);
    return wire;
}

QWidget* TLineInputsPanel::BuildMaterial()
{
    auto* material = new QGroupBox(QStringLiteral("Material"), this);
    auto* materialGrid = new QGridLayout(material);
    materialCombo_ = Named(new QComboBox(material), LinePart::Material);
    materialCombo_->addItem(QStringLiteral("custom"));
    for (const TLibraryMaterial& entry : MaterialLibrary())
        materialCombo_->addItem(QString::fromUtf8(entry.Name));
    materialCombo_->setToolTip(QStringLiteral("Custom: the values typed below. A library material: its properties "
                                              "against temperature; a value typed below replaces its table"));
    auto* materialCaption = new QLabel(QStringLiteral("&Material:"), material);
    materialCaption->setBuddy(materialCombo_);
    materialGrid->addWidget(materialCaption, 0, 0);
    materialGrid->addWidget(materialCombo_, 0, 1);
    AddFields(material, materialGrid, 1, MaterialFields);
    materialGrid->setColumnStretch(1, 1);
    connect(materialCombo_, &QComboBox::currentIndexChanged, this, [this](int index) { MaterialChosen(index); });
    return material;
}

void TLineInputsPanel::MaterialChosen(int index)
{
    if (showing_)
        return;
    TLine line = document_.Line();
    if (index <= 0) {
        // The values as they stand, constant: the library's tables go with its name.
        line.Material.Library.clear();
        for (std::size_t k = 0; k < MaterialKeys().size(); ++k)
            MaterialTable(line.Material, k) = {};
        document_.Change(std::move(line), QStringLiteral("Use custom values"));
        return;
    }
    const std::optional<TMaterial> chosen = LibraryMaterial(materialCombo_->itemText(index).toStdString());
    if (!chosen)
        return;
    line.Material = *chosen;
    document_.Change(std::move(line), QStringLiteral("Use %1").arg(materialCombo_->itemText(index)));
}

QWidget* TLineInputsPanel::BuildSolver()
{
    auto* solver = new QGroupBox(QStringLiteral("Solver"), this);
    auto* solverGrid = new QGridLayout(solver);
    schemeCombo_ = Named(new QComboBox(solver), LinePart::Scheme);
    schemeCombo_->addItems({QStringLiteral("accurate"), QStringLiteral("classic")});
    schemeCombo_->setToolTip(QStringLiteral("Accurate: the error kept within the tolerance. Classic: the main "
                                            "window's march, with its layers and increment"));
    auto* schemeCaption = new QLabel(QStringLiteral("S&cheme:"), solver);
    schemeCaption->setBuddy(schemeCombo_);
    toleranceEdit_ = Named(new QLineEdit(solver), LinePart::Field(ToleranceKey));
    toleranceEdit_->setToolTip(QStringLiteral("The largest error the accurate scheme's answers may have, in K"));
    toleranceSign_ = Named(NewProblemSign(solver), LinePart::Problem(ToleranceKey));
    auto* toleranceCaption = new QLabel(QStringLiteral("&Tolerance:"), solver);
    toleranceCaption->setBuddy(toleranceEdit_);
    layersSpin_ = Named(new QSpinBox(solver), LinePart::Layers);
    layersSpin_->setRange(3, 100);
    layersSpin_->setToolTip(QStringLiteral("The classic scheme's layers, 3 to 100"));
    auto* layersCaption = new QLabel(QStringLiteral("&Layers:"), solver);
    layersCaption->setBuddy(layersSpin_);
    solverGrid->addWidget(schemeCaption, 0, 0);
    solverGrid->addWidget(schemeCombo_, 0, 1);
    solverGrid->addWidget(toleranceCaption, 1, 0);
    solverGrid->addWidget(toleranceEdit_, 1, 1);
    solverGrid->addWidget(toleranceSign_, 1, 2);
    solverGrid->addWidget(layersCaption, 2, 0);
    solverGrid->addWidget(layersSpin_, 2, 1);
    AddFields(solver, solverGrid, 3, std::span(&IncrementField, 1));
    solverGrid->setColumnStretch(1, 1);
    return solver;
}

void TLineInputsPanel::ConnectSolver()
{
    connect(schemeCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_)
            return;
        TLine line = document_.Line();
        line.Solver.Scheme = index == 1 ? TScheme::Classic : TScheme::Accurate;
        document_.Change(std::move(line), QStringLiteral("Change the scheme"));
    });
    connect(layersSpin_, &QSpinBox::valueChanged, this, [this](int layers) {
        if (showing_ || layers == document_.Line().Solver.Layers)
            return;
        TLine line = document_.Line();
        line.Solver.Layers = layers;
        const int typing = document_.Typing("solver.layers");
        document_.Change(std::move(line), QStringLiteral("Edit the layers"), -1, -1, typing);
    });
    connect(toleranceEdit_, &QLineEdit::textEdited, this, [this] { ToleranceEdited(); });
    connect(toleranceEdit_, &QLineEdit::editingFinished, this, [this] { document_.EndTyping(); });
}

void TLineInputsPanel::Forget()
{
    for (auto& field : fields_)
        field->Error.clear();
    toleranceUnread_ = false;
}

void TLineInputsPanel::ShowLine(bool units)
{
    showing_ = true;
    ShowFields(units);
    ShowSolver();
    ShowMaterial();
    showing_ = false;
}

void TLineInputsPanel::ShowFields(bool units)
{
    TLine line = document_.Line();
    for (auto& field : fields_) {
        const TQuantity* quantity = FindQuantity(line, field->Key);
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
}

void TLineInputsPanel::ShowSolver()
{
    const TLine& line = document_.Line();
    const std::optional<double> typedTolerance = ReadTolerance(toleranceEdit_->text());
    const bool keepUnread = toleranceUnread_ && line.Solver.Tolerance == toleranceShown_;
    toleranceShown_ = line.Solver.Tolerance;
    if (!keepUnread && (!typedTolerance || *typedTolerance != line.Solver.Tolerance)) {
        toleranceEdit_->setText(Text(ShortestText(line.Solver.Tolerance)) + QStringLiteral(" K"));
        toleranceUnread_ = false;
        SetWarning(toleranceSign_, {});
        MarkEdit(toleranceEdit_, false);
    }
    const bool classic = line.Solver.Scheme == TScheme::Classic;
    schemeCombo_->setCurrentIndex(classic ? 1 : 0);
    layersSpin_->setValue(line.Solver.Layers);
    toleranceEdit_->setEnabled(!classic);
    layersSpin_->setEnabled(classic);
    for (auto& field : fields_)
        if (field->Key == IncrementField.Key)
            field->Edit->setEnabled(classic);
}

void TLineInputsPanel::ShowMaterial()
{
    const TLine& line = document_.Line();
    const int library = line.Material.Library.empty()
                            ? 0
                            : materialCombo_->findText(Text(line.Material.Library), Qt::MatchFixedString);
    materialCombo_->setCurrentIndex(std::max(library, 0));
    for (auto& field : fields_)
        for (std::size_t k = 0; k < MaterialKeys().size(); ++k) {
            if (field->Key != std::string("material.") + MaterialKeys()[k].Name)
                continue;
            // A library's property follows its table: the field shows its value at 20 °C.
            const bool tabulated = !MaterialTable(line.Material, k).Empty();
            QPalette palette = field->Edit->palette();
            palette.setColor(QPalette::Text, tabulated ? QColor(Qt::darkGray)
                                                       : QApplication::palette(field->Edit).color(QPalette::Text));
            field->Edit->setPalette(palette);
            field->Edit->setToolTip(
                tabulated ? field->Help + QStringLiteral("\n%1 at 20 °C: the property follows its table against "
                                                         "temperature; a value typed replaces the table")
                                              .arg(Text(line.Material.Library))
                          : field->Help);
        }
}

void TLineInputsPanel::FieldEdited(QuantityField& field)
{
    if (showing_)
        return;
    const TFieldReading reading = ReadQuantityField(field.Edit->text(), field.Kind);
    if (!reading.Quantity) {
        field.Error = Text(reading.Error);
        SetWarning(field.Sign, field.Error);
        MarkEdit(field.Edit, true);
        emit UnreadChanged();
        return;
    }
    const bool wasUnread = !field.Error.isEmpty();
    field.Error.clear();
    SetWarning(field.Sign, field.LineProblem);
    MarkEdit(field.Edit, !field.LineProblem.isEmpty());
    TLine line = document_.Line();
    const TQuantity* now = FindQuantity(line, field.Key);
    if (now && SameQuantity(*now, *reading.Quantity)) {
        if (wasUnread)
            emit AnswersWanted();
        return;
    }
    *FindQuantity(line, field.Key) = *reading.Quantity;
    // A value typed for a library material's property replaces its table, as in the file.
    for (std::size_t k = 0; k < MaterialKeys().size(); ++k)
        if (field.Key == std::string("material.") + MaterialKeys()[k].Name)
            MaterialTable(line.Material, k) = {};
    const int typing = document_.Typing(field.Key);
    document_.Change(std::move(line), QStringLiteral("Edit ") + field.Caption.toLower(), -1, -1, typing);
}

void TLineInputsPanel::ToleranceEdited()
{
    if (showing_)
        return;
    const std::optional<double> tolerance = ReadTolerance(toleranceEdit_->text());
    toleranceUnread_ = !tolerance;
    SetWarning(toleranceSign_, tolerance ? QString() : QStringLiteral("expected a positive number of kelvin"));
    MarkEdit(toleranceEdit_, !tolerance);
    if (!tolerance) {
        emit UnreadChanged();
        return;
    }
    if (*tolerance == document_.Line().Solver.Tolerance) {
        emit AnswersWanted();
        return;
    }
    TLine line = document_.Line();
    line.Solver.Tolerance = *tolerance;
    const int typing = document_.Typing(ToleranceKey);
    document_.Change(std::move(line), QStringLiteral("Edit the tolerance"), -1, -1, typing);
}

void TLineInputsPanel::MarkProblem(const std::optional<TLineProblem>& problem)
{
    for (auto& field : fields_) {
        field->LineProblem = problem && problem->Key == field->Key ? Text(problem->Message) : QString();
        const QString why = !field->Error.isEmpty() ? field->Error : field->LineProblem;
        SetWarning(field->Sign, why);
        MarkEdit(field->Edit, !why.isEmpty());
    }
    if (!toleranceUnread_) {
        const bool tolerance = problem && problem->Key == ToleranceKey;
        SetWarning(toleranceSign_, tolerance ? Text(problem->Message) : QString());
        MarkEdit(toleranceEdit_, tolerance);
    }
}

QString TLineInputsPanel::UnreadReason() const
{
    for (const auto& field : fields_)
        if (!field->Error.isEmpty())
            return field->Caption + QStringLiteral(": ") + field->Error;
    if (toleranceUnread_)
        return QStringLiteral("Tolerance: expected a positive number of kelvin");
    return QString();
}
