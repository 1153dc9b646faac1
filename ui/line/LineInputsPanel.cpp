/*
 * Builds the inputs column (units, wire, section, material, solver) and keeps its widgets and the
 * document's line in step both ways. Each keystroke in a quantity field is read at once: a text
 * that reads and differs from the line becomes a document Change, the keystrokes of one visit
 * grouped into one undo step by Typing; a text that does not read stays in the field alone with
 * its Error, and UnreadChanged is emitted. ShowLine runs the other way under showing_, so the
 * widgets' own change signals do not come back as edits. MarkProblem and UnreadReason pass on the
 * section panel's after the panel's own.
 */
#include "ui/line/LineInputsPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "line/MaterialLibrary.h"
#include "run/LineQuestion.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineSectionPanel.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowUndo.h"

namespace {

// The letter of each caption that Alt reaches, in the order of its group's
// keys; a field past the end of its list underlines none.
constexpr char WireMnemonics[] = {'D', 'I', 'p'};
constexpr char PropertyMnemonics[] = {'y', 'h', 'o'};
// Single letters for the library, scheme, tolerance and layers captions; CaptionText matches them
// case by case, so each must appear in its caption as written here, or that caption gets none.
constexpr char LibraryMnemonic = 'M';
constexpr char SchemeMnemonic = 'c';
constexpr char ToleranceMnemonic = 'T';
constexpr char LayersMnemonic = 'L';

// The keys of the table that which picks, each with the next letter of
// mnemonics.
template <class Which>
std::vector<TLineInputsPanel::FieldSpec> FieldsOf(TLineTable table, Which which, std::span<const char> mnemonics = {})
{
    std::vector<TLineInputsPanel::FieldSpec> fields;
    for (const TLineKey& key : LineKeysOf(table))
        if (which(key)) {
            // Letters go by the count of fields taken so far, so keys skipped by which use none; a
            // fourth wire field, past the three letters, gets '\0' and no mark.
            const char mnemonic = fields.size() < mnemonics.size() ? mnemonics[fields.size()] : '\0';
            fields.push_back({&key, mnemonic});
        }
    return fields;
}

// The key's caption as a field's label shows it: its letter for Alt
// marked, then a colon.
QString CaptionText(const TLineKey& key, char mnemonic)
{
    QString caption = QString::fromUtf8(key.Caption);
    // Only the first occurrence is marked: with 'c', a caption "Scheme" would become "S&cheme:".
    const auto at = mnemonic ? caption.indexOf(QLatin1Char(mnemonic)) : -1;
    if (at >= 0)
        caption.insert(at, QLatin1Char('&'));
    return caption + QLatin1Char(':');
}

const TLineKey& ToleranceKey() { return LineKeyOfForm(TLineTable::Solver, TKeyForm::Tolerance); }

// The tolerance as the field shows it, always in kelvin.
QString ToleranceText(double tolerance)
{
    // The line holds the tolerance in SI; as a kelvin difference written as such, AsWritten shows
    // it in K.
    return QuantityFieldText(QuantityIn(tolerance, Units::KelvinDifference), ToleranceKey().Kind,
                             TUnitSystem::AsWritten);
}

// "0.01" or "0.01 K": a positive temperature difference (ReadQuantityField
// checks its range), none when the text is no such thing.
std::optional<double> TypedTolerance(const QLineEdit* edit)
{
    const TFieldReading reading = ReadQuantityField(edit->text(), ToleranceKey().Kind);
    // None when ReadQuantityField gives no quantity, its range check included.
    return reading.Quantity ? std::optional(reading.Quantity->Si) : std::nullopt;
}

// Whatever the text lacks, the field asks for the one thing it takes.
QString ToleranceUnread() { return QStringLiteral("expected a positive number of kelvin"); }

} // namespace

// One per quantity field, held by unique_ptr in fields_ so its address stays fixed while fields_
// grows; the textEdited lambda keeps a raw pointer to it.
struct TLineInputsPanel::QuantityField {
    const TLineKey* Row = nullptr;
    std::string Key; // its dotted key
    TQuantityKind Kind = TQuantityKind::Length;
    QString Caption;
    QString Help; // the field's tool tip
    QLineEdit* Edit = nullptr;
    QLabel* Sign = nullptr;
    // The line's quantity when the field was last shown; ShowFields compares against it to tell
    // whether the line has moved under a text that does not read.
    std::optional<TQuantity> Shown;
    QString Error;       // why the text typed cannot be used
    QString LineProblem; // CheckLine's problem of this key
    QString Unusual;     // the value is far outside the usual (UnusualValueText)

    // What the sign beside the field says: the first of the three there is.
    QString Warning() const { return !Error.isEmpty() ? Error : !LineProblem.isEmpty() ? LineProblem : Unusual; }
    // '.' is the decimal symbol the warning's numbers are written with.
    void NoteValue(const TQuantity& value) { Unusual = Text(UnusualValueText(*Row, value, '.')); }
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
        // The combo's items are in the order of TUnitSystem, so the index is the system.
        units_ = static_cast<TUnitSystem>(index);
        emit UnitsChanged();
    });

    layout->addWidget(BuildWire());
    section_ = new TLineSectionPanel(document_, this);
    layout->addWidget(section_);
    // The section panel's signals are passed on, so the window hears one panel.
    connect(section_, &TLineSectionPanel::UnreadChanged, this, &TLineInputsPanel::UnreadChanged);
    connect(section_, &TLineSectionPanel::AnswersWanted, this, &TLineInputsPanel::AnswersWanted);
    layout->addWidget(BuildMaterial());
    layout->addWidget(BuildSolver());
    ConnectSolver();

    layout->addStretch(1);
    // Set after every group is in, so sizeHint counts them all; never under 300 px.
    setFixedWidth(std::max(sizeHint().width(), 300));
}

TLineInputsPanel::~TLineInputsPanel() = default;

void TLineInputsPanel::AddFields(QWidget* group, QGridLayout* grid, int firstRow, std::span<const FieldSpec> specs)
{
    int row = firstRow;
    for (const FieldSpec& described : specs) {
        const TLineKey& key = *described.Key;
        auto field = std::make_unique<QuantityField>();
        field->Row = &key;
        field->Key = DottedKey(key);
        field->Kind = key.Kind;
        field->Caption = QString::fromUtf8(key.Caption);
        field->Edit = Named(new QLineEdit(group), LinePart::Field(field->Key));
        // Wide enough for the longest value a unit system shows.
        field->Edit->setMinimumWidth(
            field->Edit->fontMetrics().horizontalAdvance(QStringLiteral("0.000349909 ") +
                                                         UnitText(Units::CaloriePerSecondCentimetreCelsius)) +
            12);
        field->Help =
            QStringLiteral("%1: a number and its unit (%2), or a number in %3")
                .arg(QString::fromUtf8(key.Help), Text(UnitListText(field->Kind)), UnitText(NumberUnit(field->Kind)));
        field->Edit->setToolTip(field->Help);
        field->Sign = Named(NewProblemSign(group), LinePart::Problem(field->Key));
        auto* caption = new QLabel(CaptionText(key, described.Mnemonic), group);
        caption->setBuddy(field->Edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field->Edit, row, 1);
        grid->addWidget(field->Sign, row, 2);
        // Taken before the move into fields_; the object itself does not move.
        QuantityField* raw = field.get();
        connect(field->Edit, &QLineEdit::textEdited, this, [this, raw] { FieldEdited(*raw); });
        // Ends the run of keystrokes, so the next visit to a field is a new undo step.
        connect(field->Edit, &QLineEdit::editingFinished, this, [this] { document_.EndTyping(); });
        UndoInField(field->Edit, document_.UndoStack());
        fields_.push_back(std::move(field));
        ++row;
    }
}

QWidget* TLineInputsPanel::BuildWire()
{
    auto* wire = new QGroupBox(QStringLiteral("Wire"), this);
    auto* wireGrid = new QGridLayout(wire);
    AddFields(
        wire, wireGrid, 0,
        FieldsOf(
            // A hollow section's keys are the file's alone for now.
            TLineTable::Wire, [](const TLineKey& key) { return key.Quantity.Read && key.Required; }, WireMnemonics));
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
    const TLineKey& library = LineKeyOfForm(TLineTable::Material, TKeyForm::Library);
    materialCombo_->setToolTip(QString::fromUtf8(library.Help));
    auto* materialCaption = new QLabel(CaptionText(library, LibraryMnemonic), material);
    materialCaption->setBuddy(materialCombo_);
    materialGrid->addWidget(materialCaption, 0, 0);
    materialGrid->addWidget(materialCombo_, 0, 1);
    AddFields(material, materialGrid, 1,
              FieldsOf(
                  TLineTable::Material, [](const TLineKey& key) { return key.Form == TKeyForm::Property; },
                  PropertyMnemonics));
    materialGrid->setColumnStretch(1, 1);
    connect(materialCombo_, &QComboBox::currentIndexChanged, this, [this](int index) { MaterialChosen(index); });
    return material;
}

void TLineInputsPanel::MaterialChosen(int index)
{
    // ShowMaterial's setCurrentIndex lands here while showing_ is set; returning keeps it from
    // becoming an edit.
    if (showing_)
        return;
    TLine line = document_.Line();
    // Index 0 is "custom": the library's name goes, and every property with a table has that table
    // emptied, so the constant values shown are what remain.
    if (index <= 0) {
        // The values as they stand, constant: the library's tables go with its name.
        line.Material.Library.clear();
        for (const TLineKey& key : LineKeysOf(TLineTable::Material))
            if (key.PropertyTable.Write)
                *key.PropertyTable.Write(line, 0) = {};
        document_.Change(std::move(line), QStringLiteral("Use custom values"));
        return;
    }
    // A name the library does not know changes nothing.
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
    const TLineKey& scheme = LineKeyOfForm(TLineTable::Solver, TKeyForm::Scheme);
    schemeCombo_->setToolTip(QString::fromUtf8(scheme.Help));
    auto* schemeCaption = new QLabel(CaptionText(scheme, SchemeMnemonic), solver);
    schemeCaption->setBuddy(schemeCombo_);
    const TLineKey& tolerance = ToleranceKey();
    toleranceEdit_ = Named(new QLineEdit(solver), LinePart::Field(DottedKey(tolerance)));
    toleranceEdit_->setToolTip(QString::fromUtf8(tolerance.Help));
    toleranceSign_ = Named(NewProblemSign(solver), LinePart::Problem(DottedKey(tolerance)));
    auto* toleranceCaption = new QLabel(CaptionText(tolerance, ToleranceMnemonic), solver);
    toleranceCaption->setBuddy(toleranceEdit_);
    const TLineKey& layers = LineKeyOfForm(TLineTable::Solver, TKeyForm::Layers);
    layersSpin_ = Named(new QSpinBox(solver), LinePart::Layers);
    layersSpin_->setRange(FewestLayers, MostLayers);
    layersSpin_->setToolTip(QString::fromUtf8(layers.Help));
    auto* layersCaption = new QLabel(CaptionText(layers, LayersMnemonic), solver);
    layersCaption->setBuddy(layersSpin_);
    solverGrid->addWidget(schemeCaption, 0, 0);
    solverGrid->addWidget(schemeCombo_, 0, 1);
    solverGrid->addWidget(toleranceCaption, 1, 0);
    solverGrid->addWidget(toleranceEdit_, 1, 1);
    solverGrid->addWidget(toleranceSign_, 1, 2);
    solverGrid->addWidget(layersCaption, 2, 0);
    solverGrid->addWidget(layersSpin_, 2, 1);
    // The classic scheme's quantities (its increment), which it alone reads.
    AddFields(solver, solverGrid, 3,
              FieldsOf(TLineTable::Solver, [](const TLineKey& key) { return key.ClassicOnly && key.Quantity.Read; }));
    solverGrid->setColumnStretch(1, 1);
    return solver;
}

void TLineInputsPanel::ConnectSolver()
{
    connect(schemeCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_)
            return;
        TLine line = document_.Line();
        // Index 1 is "classic", as the items were added.
        line.Solver.Scheme = index == 1 ? TScheme::Classic : TScheme::Accurate;
        document_.Change(std::move(line), QStringLiteral("Change the scheme"));
    });
    connect(layersSpin_, &QSpinBox::valueChanged, this, [this](int layers) {
        // setValue in ShowSolver comes here too; showing_ and an unchanged count keep both from
        // pushing an empty step. Spinning steps in one visit share the key's run, so they undo as
        // one.
        if (showing_ || layers == document_.Line().Solver.Layers)
            return;
        TLine line = document_.Line();
        line.Solver.Layers = layers;
        const int typing = document_.Typing(DottedKey(LineKeyOfForm(TLineTable::Solver, TKeyForm::Layers)));
        document_.Change(std::move(line), QStringLiteral("Edit the layers"), -1, -1, typing);
    });
    connect(toleranceEdit_, &QLineEdit::textEdited, this, [this] { ToleranceEdited(); });
    connect(toleranceEdit_, &QLineEdit::editingFinished, this, [this] { document_.EndTyping(); });
    UndoInField(toleranceEdit_, document_.UndoStack());
    // The spin box's own line edit, when it has one, gets the field undo too.
    if (auto* layersText = layersSpin_->findChild<QLineEdit*>())
        UndoInField(layersText, document_.UndoStack());
}

void TLineInputsPanel::Forget()
{
    // Unread texts lose their errors, so the next ShowLine reads them again, finds them unreadable
    // and rewrites them from the line; the same holds for the tolerance.
    for (auto& field : fields_)
        field->Error.clear();
    toleranceUnread_ = false;
    section_->Forget();
}

void TLineInputsPanel::ShowLine(bool units)
{
    // Everything below changes widgets whose signals lead to edits; showing_ turns those handlers
    // away. ShowMaterial comes after ShowFields because, for a layered section, it clears or
    // overwrites texts ShowFields has just written.
    showing_ = true;
    ShowFields(units);
    ShowSolver();
    ShowMaterial();
    section_->ShowLine(units_, units);
    showing_ = false;
}

void TLineInputsPanel::ShowFields(bool units)
{
    const TLine& line = document_.Line();
    for (auto& field : fields_) {
        const TQuantity* quantity = QuantityOf(*field->Row, line);
        if (!quantity)
            continue;
        // An unread text is replaced only when the line's quantity moved since it was shown, e.g.
        // by an undo. A text that reads is replaced when the units were switched, or when its
        // reading differs from the line by SameQuantity; otherwise the user's own spelling stays.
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
            // The cursor at the start, so a long value shows its beginning.
            field->Edit->setCursorPosition(0);
            field->Error.clear();
        }
        // Updated on every pass, whether rewritten or not, so the next comparison is with this
        // line.
        field->Shown = *quantity;
        field->NoteValue(*quantity);
        SetWarning(field->Sign, field->Warning());
        MarkEdit(field->Edit, !field->Error.isEmpty() || !field->LineProblem.isEmpty());
    }
}

void TLineInputsPanel::ShowSolver()
{
    const TLine& line = document_.Line();
    const std::optional<double> typedTolerance = TypedTolerance(toleranceEdit_);
    // An unread tolerance survives only while the line's tolerance is the one it stood beside;
    // once it changes, the text is replaced. A text that reads stays unless its value differs
    // exactly from the line's.
    const bool keepUnread = toleranceUnread_ && line.Solver.Tolerance == toleranceShown_;
    toleranceShown_ = line.Solver.Tolerance;
    if (!keepUnread && (!typedTolerance || *typedTolerance != line.Solver.Tolerance)) {
        toleranceEdit_->setText(ToleranceText(line.Solver.Tolerance));
        toleranceUnread_ = false;
        SetWarning(toleranceSign_, {});
        MarkEdit(toleranceEdit_, false);
    }
    const bool classic = line.Solver.Scheme == TScheme::Classic;
    schemeCombo_->setCurrentIndex(classic ? 1 : 0);
    layersSpin_->setValue(line.Solver.Layers);
    // The accurate scheme uses the tolerance, the classic one the layers and its own fields; the
    // rest are greyed out.
    toleranceEdit_->setEnabled(!classic);
    layersSpin_->setEnabled(classic);
    for (auto& field : fields_)
        if (field->Row->ClassicOnly)
            field->Edit->setEnabled(classic);
}

void TLineInputsPanel::ShowMaterial()
{
    const TLine& line = document_.Line();
    // A layered section's layers give its materials and its diameter; they are
    // edited in the file, and the one material's fields would only show zeros.
    const bool layered = !line.Layers.empty();
    materialCombo_->setEnabled(!layered);
    for (auto& field : fields_)
        // The wire's one length among its fields is its outer diameter.
        if (field->Row->Table == TLineTable::Material ||
            (field->Row->Table == TLineTable::Wire && field->Kind == TQuantityKind::Length)) {
            field->Edit->setEnabled(!layered);
            field->Edit->setPlaceholderText(layered ? QStringLiteral("set by the layers") : QString());
            // Under layers the material fields hold nothing, though ShowFields filled them.
            if (layered && field->Row->Table == TLineTable::Material)
                field->Edit->clear();
        }
    if (layered) {
        ShowLayeredDiameter();
        return;
    }
    const int library =
        line.Material.Library.empty() ? 0 : materialCombo_->findText(Text(line.Material.Library), Qt::MatchFixedString);
    materialCombo_->setCurrentIndex(std::max(library, 0));
    for (auto& field : fields_) {
        if (!field->Row->PropertyTable.Read)
            continue;
        // A library's property follows its table: the field shows its value at 20 °C.
        const bool tabulated = !field->Row->PropertyTable.Read(line, 0)->Empty();
        QPalette palette = field->Edit->palette();
        palette.setColor(QPalette::Text,
                         tabulated ? QColor(Qt::darkGray) : QApplication::palette(field->Edit).color(QPalette::Text));
        field->Edit->setPalette(palette);
        field->Edit->setToolTip(
            tabulated ? field->Help + QStringLiteral("\n%1 at 20 %2: the property follows its table against "
                                                     "temperature; a value typed replaces the table")
                                          .arg(Text(line.Material.Library), QString::fromUtf8(Units::CelsiusText))
                      : field->Help);
    }
}

void TLineInputsPanel::ShowLayeredDiameter()
{
    // The layers' sum in SI carries its roundings (0.00699999999999999 m):
    // shown in the unit of the innermost layer's end, to nine digits.
    const TLine& line = document_.Line();
    const TLayer& inner = line.Layers.front();
    // The innermost layer's outer diameter, else its thickness; with neither, or with no unit on
    // it, the field keeps what ShowFields wrote.
    const TQuantity* end = inner.OuterDiameter ? &*inner.OuterDiameter : inner.Thickness ? &*inner.Thickness : nullptr;
    for (auto& field : fields_)
        if (field->Row->Table == TLineTable::Wire && field->Kind == TQuantityKind::Length && end && end->Unit)
            field->Edit->setText(QuantityFieldText(RoundedIn(line.Wire.Diameter, *end->Unit, 9), field->Kind, units_));
}

void TLineInputsPanel::FieldEdited(QuantityField& field)
{
    if (showing_)
        return;
    const TFieldReading reading = ReadQuantityField(field.Edit->text(), field.Kind);
    // A text that does not read marks only the field and reports through UnreadChanged; the line
    // keeps its value.
    if (!reading.Quantity) {
        field.Error = Text(reading.Error);
        SetWarning(field.Sign, field.Error);
        MarkEdit(field.Edit, true);
        emit UnreadChanged();
        return;
    }
    // Recorded before the error is cleared: a text that reads again to the line's own value
    // changes nothing, yet answers held back by the unread text are now wanted. "0.02" typed as
    // "0.0x" and then back is such a case.
    const bool wasUnread = !field.Error.isEmpty();
    field.Error.clear();
    field.NoteValue(*reading.Quantity);
    SetWarning(field.Sign, field.Warning());
    MarkEdit(field.Edit, !field.LineProblem.isEmpty());
    TLine line = document_.Line();
    // The const overload, since only a look at the current value is wanted.
    const TQuantity* now = QuantityOf(*field.Row, std::as_const(line));
    if (now && SameQuantity(*now, *reading.Quantity)) {
        if (wasUnread)
            emit AnswersWanted();
        return;
    }
    *QuantityOf(*field.Row, line) = *reading.Quantity;
    // A value typed for a library material's property replaces its table, as in the file.
    if (field.Row->PropertyTable.Write)
        *field.Row->PropertyTable.Write(line, 0) = {};
    const int typing = document_.Typing(field.Key);
    // The undo text is "Edit " and the caption in lower case; within one run of typing the changes
    // form one step.
    document_.Change(std::move(line), QStringLiteral("Edit ") + field.Caption.toLower(), -1, -1, typing);
}

void TLineInputsPanel::ToleranceEdited()
{
    if (showing_)
        return;
    const std::optional<double> tolerance = TypedTolerance(toleranceEdit_);
    // Marked unread on any text ReadQuantityField refuses; ShowSolver and MarkProblem then leave
    // the field alone.
    toleranceUnread_ = !tolerance;
    SetWarning(toleranceSign_, tolerance ? QString() : ToleranceUnread());
    MarkEdit(toleranceEdit_, !tolerance);
    if (!tolerance) {
        emit UnreadChanged();
        return;
    }
    // An exact match with the line changes nothing, but answers held back while the text was
    // unread are wanted again.
    if (*tolerance == document_.Line().Solver.Tolerance) {
        emit AnswersWanted();
        return;
    }
    TLine line = document_.Line();
    line.Solver.Tolerance = *tolerance;
    const int typing = document_.Typing(DottedKey(ToleranceKey()));
    document_.Change(std::move(line), QStringLiteral("Edit the tolerance"), -1, -1, typing);
}

void TLineInputsPanel::MarkProblem(const std::optional<TLineProblem>& problem)
{
    for (auto& field : fields_) {
        // The problem goes to the field whose dotted key it names; every other field's is cleared.
        field->LineProblem = problem && problem->Key == field->Key ? Text(problem->Message) : QString();
        SetWarning(field->Sign, field->Warning());
        MarkEdit(field->Edit, !field->Error.isEmpty() || !field->LineProblem.isEmpty());
    }
    // An unread tolerance keeps its own warning rather than the line's problem.
    if (!toleranceUnread_) {
        const bool tolerance = problem && problem->Key == DottedKey(ToleranceKey());
        SetWarning(toleranceSign_, tolerance ? Text(problem->Message) : QString());
        MarkEdit(toleranceEdit_, tolerance);
    }
    section_->MarkProblem(problem);
}

QString TLineInputsPanel::UnreadReason() const
{
    // The first field in build order (wire, material, then the classic solver's) with an unread
    // text, then the tolerance, then the section panel's; empty when all read.
    for (const auto& field : fields_)
        if (!field->Error.isEmpty())
            return field->Caption + QStringLiteral(": ") + field->Error;
    if (toleranceUnread_)
        return QString::fromUtf8(ToleranceKey().Caption) + QStringLiteral(": ") + ToleranceUnread();
    return section_->UnreadReason();
}
