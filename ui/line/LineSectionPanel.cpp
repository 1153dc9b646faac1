/*
 * Edits the line's cross-section: its kind, the bore's fields and surface, and a table of layers
 * with their materials. Each user edit copies document_.Line(), changes the copy and hands it to
 * document_.Change with an undo caption. ShowLine and ShowLayers put the document's line back into
 * the widgets with showing_ set, so the widgets' own change signals are not taken as edits. Text
 * that cannot be read is kept beside the line rather than applied: in Field::Error for a field and
 * in unread_ for a layer cell, where it enters the undo stack as its own step. MarkProblem pins
 * the line's reported problem to a field or cell, and UnreadReason names the first text left
 * unread.
 */
#include "ui/line/LineSectionPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "line/MaterialLibrary.h"
#include "line/Section.h"
#include "run/LineQuestion.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowFields.h"
#include "ui/line/LineWindowUndo.h"

namespace {

// Background of a layer cell that holds a refused text or the line's problem (see ShowLayerCell).
const QColor ProblemCell(255, 214, 214);

// The kinds in the order of the kind's list.
constexpr TSectionKind Kinds[] = {TSectionKind::Solid, TSectionKind::Hollow, TSectionKind::Layered,
                                  TSectionKind::LayeredHollow};
// Index-aligned with Kinds: the kind combo gets its items in this order, so a combo index is an
// index into Kinds, and the same name goes into the undo caption.
const char* const KindNames[] = {"solid", "hollow", "layered", "layered, hollow"};

// Returns std::size(Kinds), that is 4, when the kind is not in the list.
int KindIndex(TSectionKind kind)
{
    return static_cast<int>(std::find(std::begin(Kinds), std::end(Kinds), kind) - std::begin(Kinds));
}

// The bore's condition, insulated or convecting, in the condition's list.
constexpr int Insulated = 0;
// These match the order of the two items added to boreCondition_ in BuildBore.
constexpr int Convecting = 1;

// The vector's order is the table's column order: name columns first, then the material's library
// choice, then the layer's readable quantities, then the material's properties. The flag is true
// for material-table keys, so that PartOf maps a row to its material.
std::vector<TLayerColumn> MakeLayerColumns()
{
    std::vector<TLayerColumn> columns;
    for (const TLineKey& key : LineKeysOf(TLineTable::Layer))
        if (key.Form == TKeyForm::Name)
            columns.push_back({&key, false});
    columns.push_back({&LineKeyOfForm(TLineTable::Material, TKeyForm::Library), true});
    for (const TLineKey& key : LineKeysOf(TLineTable::Layer))
        if (key.Quantity.Read)
            columns.push_back({&key, false});
    for (const TLineKey& key : LineKeysOf(TLineTable::Material))
        if (key.Form == TKeyForm::Property)
            columns.push_back({&key, true});
    return columns;
}

// The part index of a column's key on layer (as TQuantityAccess takes it).
std::size_t PartOf(const TLayerColumn& column, std::size_t layer)
{
    // Example: a material column on layer 2 reads part MaterialOfLayer(2), while a layer column
    // reads part 2 itself.
    return column.OfMaterial ? MaterialOfLayer(layer) : layer;
}

// The layer's keys that fix where it ends, of which it gives exactly one.
bool EndsLayer(const TLineKey& key)
{
    // A layer ends either at its outer diameter or after its thickness. CellEdited refuses to
    // empty such a key and clears the other one when one is typed.
    return key.Table == TLineTable::Layer && key.Quantity.Clear && key.Kind == TQuantityKind::Length;
}

QString LayerCaption(std::size_t layer, const TLineKey& key)
{
    // The row is zero-based: row 0 with a key captioned "Thickness" gives "layer 1 thickness".
    return QStringLiteral("layer %1 %2").arg(layer + 1).arg(QString::fromUtf8(key.Caption).toLower());
}

} // namespace

std::span<const TLayerColumn> LayerColumns()
{
    // Built once, on the first call, and shared by every panel; LayerColumnOf and the table's
    // headers depend on this fixed order.
    static const std::vector<TLayerColumn> columns = MakeLayerColumns();
    return columns;
}

// Linear search by the key's name; returns -1 when no column has that name.
int LayerColumnOf(std::string_view name)
{
    const std::span<const TLayerColumn> columns = LayerColumns();
    for (std::size_t column = 0; column < columns.size(); ++column)
        if (name == columns[column].Key->Name)
            return static_cast<int>(column);
    return -1;
}

// One labelled edit for a bore key. Shown is the quantity last put into the edit from the line,
// Error is why the typed text cannot be read, and LineProblem is the line's own problem at this
// key.
struct TLineSectionPanel::Field {
    const TLineKey* Row = nullptr;
    std::string Key;
    QString Caption;
    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;
    QLabel* Sign = nullptr;
    std::optional<TQuantity> Shown;
    QString Error;
    QString LineProblem;
    // A reading error wins, because the typed text has not reached the line and the line's problem
    // may not concern it.
    QString Warning() const { return !Error.isEmpty() ? Error : LineProblem; }
    void SetVisible(bool visible)
    {
        Label->setVisible(visible);
        Edit->setVisible(visible);
        // A hidden field's sign keeps no room, or its row would stay open.
        QSizePolicy policy = Sign->sizePolicy();
        policy.setRetainSizeWhenHidden(visible);
        Sign->setSizePolicy(policy);
        // The sign appears only on a visible field that has a warning.
        Sign->setVisible(visible && !Warning().isEmpty());
    }
};

// The kind combo is filled before it is connected. Adding the first item to an empty QComboBox
// emits currentIndexChanged(0), which would otherwise call KindChosen during construction.
TLineSectionPanel::TLineSectionPanel(TLineDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral("Section"), parent)
    , document_(document)
{
    auto* layout = new QVBoxLayout(this);
    auto* kindLine = new QHBoxLayout;
    kindCombo_ = Named(new QComboBox(this), LinePart::SectionKind);
    for (const char* name : KindNames)
        kindCombo_->addItem(QString::fromLatin1(name));
    kindCombo_->setToolTip(QStringLiteral("Solid, hollow (a pipe, a tube), or layers of their own materials from the "
                                          "inside out (a cable, a coated fibre)"));
    auto* kindCaption = new QLabel(QStringLiteral("Kind:"), this);
    kindCaption->setBuddy(kindCombo_);
    kindLine->addWidget(kindCaption);
    kindLine->addWidget(kindCombo_, 1);
    layout->addLayout(kindLine);
    layout->addWidget(BuildBore());
    layout->addWidget(BuildLayers());
    connect(kindCombo_, &QComboBox::currentIndexChanged, this, [this](int index) { KindChosen(index); });
}

TLineSectionPanel::~TLineSectionPanel() = default;

// Each Field is held by unique_ptr, so the raw pointer captured below stays valid while fields_
// grows. The dotted key names both the edit and its sign, which is how LinePart::Field and
// LinePart::Problem find them.
void TLineSectionPanel::AddField(QWidget* parent, QGridLayout* grid, int row, const TLineKey& key)
{
    auto field = std::make_unique<Field>();
    field->Row = &key;
    field->Key = DottedKey(key);
    field->Caption = QString::fromUtf8(key.Caption);
    field->Edit = Named(new QLineEdit(parent), LinePart::Field(field->Key));
    field->Edit->setToolTip(
        QStringLiteral("%1: a number and its unit (%2), or a number in %3")
            .arg(QString::fromUtf8(key.Help), Text(UnitListText(key.Kind)), UnitText(NumberUnit(key.Kind))));
    field->Sign = Named(NewProblemSign(parent), LinePart::Problem(field->Key));
    field->Label = new QLabel(field->Caption + QLatin1Char(':'), parent);
    field->Label->setBuddy(field->Edit);
    grid->addWidget(field->Label, row, 0);
    grid->addWidget(field->Edit, row, 1);
    grid->addWidget(field->Sign, row, 2);
    Field* raw = field.get();
    // textEdited fires only for the user's typing, not for setText, so ShowFields' rewrites do not
    // come back here as edits.
    connect(field->Edit, &QLineEdit::textEdited, this, [this, raw] { FieldEdited(*raw); });
    // Tells the document that typing in this field ended when the edit finishes or loses focus.
    connect(field->Edit, &QLineEdit::editingFinished, this, [this] { document_.EndTyping(); });
    UndoInField(field->Edit, document_.UndoStack());
    fields_.push_back(std::move(field));
}

// The given-as combo and the first group of fields both follow BoreKeys() in the same order, so a
// combo index is an index into BoreKeys(). The fields start at row 1 and are followed by the
// surface combo and then the bore table's keys.
QWidget* TLineSectionPanel::BuildBore()
{
    bore_ = new QWidget(this);
    auto* grid = new QGridLayout(bore_);
    grid->setContentsMargins(0, 0, 0, 0);
    boreGiven_ = Named(new QComboBox(bore_), LinePart::BoreGiven);
    for (const TLineKey* key : BoreKeys())
        boreGiven_->addItem(QString::fromUtf8(key->Caption));
    boreGiven_->setToolTip(QStringLiteral("How the bore is given: its diameter, the wall's thickness or the standard "
                                          "dimension ratio; a layered section by its diameter alone"));
    auto* givenCaption = new QLabel(QStringLiteral("&Bore as:"), bore_);
    givenCaption->setBuddy(boreGiven_);
    grid->addWidget(givenCaption, 0, 0);
    grid->addWidget(boreGiven_, 0, 1);
    int row = 1;
    for (const TLineKey* key : BoreKeys())
        AddField(bore_, grid, row++, *key);
    boreCondition_ = Named(new QComboBox(bore_), LinePart::BoreCondition);
    boreCondition_->addItems({QStringLiteral("insulated"), QStringLiteral("convection")});
    boreCondition_->setToolTip(QStringLiteral("The bore's surface: insulated, or convecting to the air inside"));
    auto* conditionCaption = new QLabel(QStringLiteral("Bore surface:"), bore_);
    conditionCaption->setBuddy(boreCondition_);
    grid->addWidget(conditionCaption, row, 0);
    grid->addWidget(boreCondition_, row++, 1);
    for (const TLineKey& key : LineKeysOf(TLineTable::Bore))
        AddField(bore_, grid, row++, key);
    grid->setColumnStretch(1, 1);
    connect(boreGiven_, &QComboBox::currentIndexChanged, this, [this](int index) { BoreGivenChosen(index); });
    // Connected after addItems for the same reason as the kind combo; showing_ stops ShowLine's
    // setCurrentIndex from producing an edit.
    connect(boreCondition_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_)
            Change(WithBoreConvecting(document_.Line(), index == Convecting),
                   index == Convecting ? QStringLiteral("Let the bore convect") : QStringLiteral("Insulate the bore"));
    });
    return bore_;
}

QWidget* TLineSectionPanel::BuildLayers()
{
    layers_ = new QWidget(this);
    auto* layout = new QVBoxLayout(layers_);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::span<const TLayerColumn> columns = LayerColumns();
    table_ = Named(new QTableWidget(0, static_cast<int>(columns.size()), layers_), LinePart::LayerTable);
    for (std::size_t column = 0; column < columns.size(); ++column) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(columns[column].Key->Caption));
        header->setToolTip(QString::fromUtf8(columns[column].Key->Help));
        table_->setHorizontalHeaderItem(static_cast<int>(column), header);
    }
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setToolTip(QStringLiteral("The layers from the inside out; each ends at its outer diameter or after its "
                                      "thickness. Empty: the wire's initial temperature, perfect contact"));
    // Tall enough to show about five rows, even when the line has fewer layers.
    table_->setMinimumHeight(table_->verticalHeader()->defaultSectionSize() * 5);
    layout->addWidget(table_);
    auto* problemLine = new QHBoxLayout;
    tableSign_ = Named(NewProblemSign(layers_), LinePart::Problem(LinePart::LayerTable.Name));
    tableProblem_ = Named(new QLabel(layers_), LinePart::LayerProblem);
    tableProblem_->setWordWrap(true);
    problemLine->addWidget(tableSign_);
    problemLine->addWidget(tableProblem_, 1);
    layout->addLayout(problemLine);
    auto* buttons = new QHBoxLayout;
    addLayer_ = Named(new QPushButton(QStringLiteral("Add"), layers_), LinePart::AddLayer);
    removeLayer_ = Named(new QPushButton(QStringLiteral("Remove"), layers_), LinePart::RemoveLayer);
    upLayer_ = Named(new QPushButton(QStringLiteral("Up"), layers_), LinePart::MoveLayerUp);
    downLayer_ = Named(new QPushButton(QStringLiteral("Down"), layers_), LinePart::MoveLayerDown);
    addLayer_->setToolTip(QStringLiteral("A layer outside the current one"));
    removeLayer_->setToolTip(QStringLiteral("Removes the current layer"));
    upLayer_->setToolTip(QStringLiteral("Moves the current layer inwards"));
    downLayer_->setToolTip(QStringLiteral("Moves the current layer outwards"));
    for (QPushButton* button : {addLayer_, removeLayer_, upLayer_, downLayer_})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // itemChanged also fires for ShowLayerCell's setText, setBackground and setToolTip; showing_
    // keeps those from being read as edits.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!showing_)
            CellEdited(item->row(), item->column());
    });
    // Moving the current cell changes which of Remove, Up and Down apply, and ShowLayers enables
    // those buttons.
    connect(table_, &QTableWidget::currentCellChanged, this, [this] { ShowLayers(); });
    connect(addLayer_, &QPushButton::clicked, this, [this] {
        const int current = CurrentLayer();
        // With no current row the new layer goes after the last one. Example: 3 layers and none
        // current gives after = 2, and the new layer becomes row 3, which is then made current.
        const std::size_t after = current < 0 ? document_.Line().Layers.size() - 1 : static_cast<std::size_t>(current);
        Change(WithLayerAdded(document_.Line(), after), QStringLiteral("Add a layer"));
        table_->setCurrentCell(static_cast<int>(after) + 1, 0);
    });
    connect(removeLayer_, &QPushButton::clicked, this, [this] {
        const int current = CurrentLayer();
        // Does nothing without a current row; ShowLayers also disables Remove when only one layer
        // is left.
        if (current >= 0)
            Change(WithLayerRemoved(document_.Line(), static_cast<std::size_t>(current)),
                   QStringLiteral("Remove layer %1").arg(current + 1));
    });
    connect(upLayer_, &QPushButton::clicked, this, [this] {
        const int current = CurrentLayer();
        if (current > 0) {
            // Swaps the current layer with the one inside it, and the selection follows the moved
            // layer. Example: current row 2 swaps layers 1 and 2, and row 1 becomes current.
            Change(WithLayersSwapped(document_.Line(), static_cast<std::size_t>(current - 1)),
                   QStringLiteral("Move layer %1 inwards").arg(current + 1));
            table_->setCurrentCell(current - 1, table_->currentColumn());
        }
    });
    connect(downLayer_, &QPushButton::clicked, this, [this] {
        const int current = CurrentLayer();
        if (current >= 0 && current + 1 < table_->rowCount()) {
            // Swaps the current layer with the one outside it; the guard keeps current + 1 inside
            // the table.
            Change(WithLayersSwapped(document_.Line(), static_cast<std::size_t>(current)),
                   QStringLiteral("Move layer %1 outwards").arg(current + 1));
            table_->setCurrentCell(current + 1, table_->currentColumn());
        }
    });
    return layers_;
}

// Returns -1 when there is no current row or the row lies past the table's end.
int TLineSectionPanel::CurrentLayer() const
{
    const int row = table_->currentRow();
    return row >= 0 && row < table_->rowCount() ? row : -1;
}

void TLineSectionPanel::Change(TLine line, const QString& what) { document_.Change(std::move(line), what); }

void TLineSectionPanel::KindChosen(int index)
{
    // Ignored while the widgets are being shown, and for an index outside Kinds (for example -1
    // when the combo is cleared).
    if (showing_ || index < 0 || index >= static_cast<int>(std::size(Kinds)))
        return;
    Change(WithSectionKind(document_.Line(), Kinds[index]),
           QStringLiteral("Make the section %1").arg(QString::fromLatin1(KindNames[index])));
}

void TLineSectionPanel::BoreGivenChosen(int index)
{
    // Ignored for the same reasons, with BoreKeys() as the range.
    if (showing_ || index < 0 || static_cast<std::size_t>(index) >= BoreKeys().size())
        return;
    const TLineKey& key = *BoreKeys()[static_cast<std::size_t>(index)];
    Change(WithBoreGivenAs(document_.Line(), key),
           QStringLiteral("Give the bore as %1").arg(QString::fromUtf8(key.Caption).toLower()));
}

// Drops the texts that could not be read without touching the edits. Example: a field holding
// "abc" loses its Error, so the next ShowFields finds that "abc" does not read as the line's value
// and rewrites it.
void TLineSectionPanel::Forget()
{
    for (auto& field : fields_)
        field->Error.clear();
    unread_.clear();
}

// showing_ covers every setCurrentIndex below. The bore shows only for the two hollow kinds and
// the table only when the line has layers. How the bore is given can be chosen only for Hollow.
void TLineSectionPanel::ShowLine(TUnitSystem units, bool rewrite)
{
    units_ = units;
    showing_ = true;
    const TLine& line = document_.Line();
    const TSectionKind kind = SectionKindOf(line);
    kindCombo_->setCurrentIndex(KindIndex(kind));
    const bool hollow = kind == TSectionKind::Hollow || kind == TSectionKind::LayeredHollow;
    bore_->setVisible(hollow);
    layers_->setVisible(!line.Layers.empty());
    const TLineKey* given = GivenBoreKey(line);
    const auto keys = BoreKeys();
    const auto at = std::find(keys.begin(), keys.end(), given);
    // Shows the first choice when the line's given key is not among BoreKeys().
    boreGiven_->setCurrentIndex(at == keys.end() ? 0 : static_cast<int>(at - keys.begin()));
    boreGiven_->setEnabled(kind == TSectionKind::Hollow);
    boreCondition_->setCurrentIndex(line.BoreSurface ? Convecting : Insulated);
    ShowFields(rewrite);
    // Unread cells are keyed by (row, column). Once the layer count changes, those keys could
    // point at other layers, so they are dropped, as they are on a rewrite.
    if (rewrite || line.Layers.size() != shownLayers_)
        unread_.clear();
    ShowLayers();
    showing_ = false;
}

// A field shows when the line has its quantity. A bore-table field also shows when the bore
// convects, even while its value is absent. An absent value clears the field's error and its last
// shown quantity.
void TLineSectionPanel::ShowFields(bool rewrite)
{
    const TLine& line = document_.Line();
    for (auto& field : fields_) {
        const TQuantity* quantity = QuantityOf(*field->Row, line);
        const bool boreKey = field->Row->Table == TLineTable::Wire;
        field->SetVisible(quantity != nullptr || (!boreKey && line.BoreSurface));
        if (!quantity) {
            field->Error.clear();
            field->Shown.reset();
            continue;
        }
        bool show = rewrite;
        if (!field->Error.isEmpty()) {
            show = show || !field->Shown || !SameQuantity(*field->Shown, *quantity);
        } else {
            const TFieldReading reading = ReadQuantityField(field->Edit->text(), field->Row->Kind);
            show = show || !reading.Quantity || !SameQuantity(*reading.Quantity, *quantity);
        }
        if (show) {
            field->Edit->setText(QuantityFieldText(*quantity, field->Row->Kind, units_));
            // Moves the cursor to the start, so a long text shows from its beginning.
            field->Edit->setCursorPosition(0);
            field->Error.clear();
        }
        // Kept for the next pass's comparison.
        field->Shown = *quantity;
        SetWarning(field->Sign, field->Warning());
        MarkEdit(field->Edit, !field->Warning().isEmpty());
    }
}

void TLineSectionPanel::ShowLayers()
{
    // std::exchange lets this run inside ShowLine, which has already set showing_, and puts the
    // earlier value back at the end.
    const bool wasShowing = std::exchange(showing_, true);
    const TLine& line = document_.Line();
    const int rows = static_cast<int>(line.Layers.size());
    // A new row's cells get items at once, so item(row, column) is never null in ShowLayerCell or
    // CellEdited.
    if (table_->rowCount() != rows) {
        table_->setRowCount(rows);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < table_->columnCount(); ++column)
                if (!table_->item(row, column))
                    table_->setItem(row, column, new QTableWidgetItem);
    }
    shownLayers_ = line.Layers.size();
    // A refused text goes once its cell's value is no longer the one it was typed over.
    std::erase_if(unread_, [this, rows](const auto& entry) {
        const auto& [cell, unread] = entry;
        // Example: "x" refused over a cell showing "2 mm" stays while LineText gives "2 mm". It
        // goes once an undo or another edit makes the cell "3 mm", or once its row no longer
        // exists.
        return cell.first >= rows || LineText(cell.first, cell.second) != unread.Shown;
    });
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < table_->columnCount(); ++column)
            ShowLayerCell(row, column);
    const int current = CurrentLayer();
    // A section with layers keeps at least one, so the last layer cannot be removed.
    removeLayer_->setEnabled(current >= 0 && rows > 1);
    upLayer_->setEnabled(current > 0);
    downLayer_->setEnabled(current >= 0 && current + 1 < rows);
    ShowLayerProblem();
    showing_ = wasShowing;
}

// The cell's text as the line gives it, in the current units; empty when the quantity is absent.
QString TLineSectionPanel::LineText(int row, int column) const
{
    const TLine& line = document_.Line();
    const std::size_t layer = static_cast<std::size_t>(row);
    const TLayerColumn& described = LayerColumns()[static_cast<std::size_t>(column)];
    if (described.Key->Form == TKeyForm::Name)
        return Text(line.Layers[layer].Name);
    const TQuantity* quantity = QuantityOf(*described.Key, line, PartOf(described, layer));
    return quantity ? QuantityFieldText(*quantity, described.Key->Kind, units_) : QString();
}

// The library column gets a combo as its cell widget, made once per row and reused after that.
// Item 0 is "custom"; the library name is matched without regard to case, and a name not found
// falls back to 0.
void TLineSectionPanel::ShowLayerCell(int row, int column)
{
    const TLine& line = document_.Line();
    const std::size_t layer = static_cast<std::size_t>(row);
    const TLayerColumn& described = LayerColumns()[static_cast<std::size_t>(column)];
    const TLineKey& key = *described.Key;
    QTableWidgetItem* item = table_->item(row, column);
    const auto unread = unread_.find({row, column});
    QString text;
    bool tabulated = false;
    if (key.Form == TKeyForm::Library) {
        auto* combo = qobject_cast<QComboBox*>(table_->cellWidget(row, column));
        if (!combo) {
            combo = new QComboBox(table_);
            combo->addItem(QStringLiteral("custom"));
            for (const TLibraryMaterial& entry : MaterialLibrary())
                combo->addItem(QString::fromUtf8(entry.Name));
            combo->setToolTip(QString::fromUtf8(key.Help));
            table_->setCellWidget(row, column, combo);
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, row](int index) { MaterialChosen(row, index); });
        }
        const std::string& library = line.Layers[layer].Material.Library;
        // Blocks the combo's signals so that setting its index does not call MaterialChosen; the
        // item underneath is made read-only.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(library.empty() ? 0 : std::max(0, combo->findText(Text(library), Qt::MatchFixedString)));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return;
    }
    text = LineText(row, column);
    // A property counts as tabulated when its key has a table and that table is not empty for this
    // layer's material; the value is then greyed and its tooltip explains the table.
    tabulated = key.PropertyTable.Read && !key.PropertyTable.Read(line, PartOf(described, layer))->Empty();
    // An unread text's error comes first; otherwise the line's problem counts only when its key is
    // exactly this cell's key and part.
    const QString problem = unread != unread_.end() ? unread->second.Error
                            : problem_ && problem_->Key == DottedKey(key, PartOf(described, layer))
                                ? Text(problem_->Message)
                                : QString();
    // A refused text stays in the cell in place of the line's value until ShowLayers drops it.
    item->setText(unread != unread_.end() ? unread->second.Text : text);
    item->setBackground(problem.isEmpty() ? QBrush() : QBrush(ProblemCell));
    item->setForeground(tabulated ? QBrush(Qt::darkGray) : QBrush());
    item->setToolTip(!problem.isEmpty() ? problem
                     : tabulated
                         ? QStringLiteral("%1 at 20 %2: the property follows its table against temperature; a value "
                                          "typed replaces the table")
                               .arg(Text(line.Layers[layer].Material.Library), QString::fromUtf8(Units::CelsiusText))
                         : QString::fromUtf8(key.Help));
}

// The line under the table names the first unread cell, or else the line's problem when that
// problem lies in the layer table. The text is then capitalised and shown with the sign.
void TLineSectionPanel::ShowLayerProblem()
{
    QString reason;
    if (!unread_.empty()) {
        const auto& [cell, unread] = *unread_.begin();
        reason = LayerCaption(static_cast<std::size_t>(cell.first),
                              *LayerColumns()[static_cast<std::size_t>(cell.second)].Key) +
                 QStringLiteral(": ") + unread.Error;
    } else if (problem_ && problem_->Key.starts_with(std::string(TableName(TLineTable::Layer)) + ".")) {
        // Named as its cell's caption where it is a cell's.
        reason = Text(problem_->Key);
        for (std::size_t layer = 0; layer < document_.Line().Layers.size(); ++layer)
            for (const TLayerColumn& column : LayerColumns())
                if (DottedKey(*column.Key, PartOf(column, layer)) == problem_->Key)
                    reason = LayerCaption(layer, *column.Key);
        reason += QStringLiteral(": ") + Text(problem_->Message);
    }
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    tableProblem_->setText(reason);
    tableProblem_->setVisible(!reason.isEmpty());
    SetWarning(tableSign_, reason);
}

// Unreadable text is kept and flagged, and UnreadChanged is emitted without changing the line.
// Readable text equal to the line's value only clears the flag, and when it had been unread,
// AnswersWanted is emitted because no document change will follow.
void TLineSectionPanel::FieldEdited(Field& field)
{
    if (showing_)
        return;
    const TFieldReading reading = ReadQuantityField(field.Edit->text(), field.Row->Kind);
    if (!reading.Quantity) {
        field.Error = Text(reading.Error);
        SetWarning(field.Sign, field.Error);
        MarkEdit(field.Edit, true);
        emit UnreadChanged();
        return;
    }
    const bool wasUnread = !field.Error.isEmpty();
    field.Error.clear();
    SetWarning(field.Sign, field.Warning());
    MarkEdit(field.Edit, !field.LineProblem.isEmpty());
    TLine line = document_.Line();
    // std::as_const picks the const overload, which gives null when the line has no value for the
    // key.
    const TQuantity* now = QuantityOf(*field.Row, std::as_const(line));
    if (now && SameQuantity(*now, *reading.Quantity)) {
        if (wasUnread)
            emit AnswersWanted();
        return;
    }
    *QuantityOf(*field.Row, line) = *reading.Quantity;
    // Both edit paths, this one and CellEdited, pass the new line through FitDiameter before
    // handing it to the document.
    FitDiameter(line);
    document_.Change(std::move(line), QStringLiteral("Edit the ") + field.Caption.toLower(), -1, -1,
                     document_.Typing(field.Key));
}

// Called only by the undo steps RefuseCell pushes; ShowLayers then shows the cell's text and may
// drop the entry if the cell's value has moved.
void TLineSectionPanel::SetUnread(int row, int column, const std::optional<Unread>& unread)
{
    if (unread)
        unread_[{row, column}] = *unread;
    else
        unread_.erase({row, column});
    ShowLayers();
    emit UnreadChanged();
}

// refused records the line's text of the cell at the moment of refusal, which is what ShowLayers
// compares against. Undo puts back before, the cell's earlier unread text or none, and redo sets
// the refused one.
void TLineSectionPanel::RefuseCell(int row, int column, const QString& text, const QString& error,
                                   const std::optional<Unread>& before)
{
    // A step of the undo as in the zone table, so that Undo takes the text back off the cell.
    const Unread refused{text, error, LineText(row, column)};
    document_.UndoStack()->push(new TUndoStep(
        QStringLiteral("Type in ") +
            LayerCaption(static_cast<std::size_t>(row), *LayerColumns()[static_cast<std::size_t>(column)].Key),
        [this, row, column, before] { SetUnread(row, column, before); },
        [this, row, column, refused] { SetUnread(row, column, refused); }));
}

// The text is read trimmed, but the cell keeps what was typed. The cell's earlier unread text is
// taken out of unread_ and saved so that an undo of a refusal can bring it back; after this, the
// cell holds a refused text only through the undo step.
void TLineSectionPanel::CellEdited(int row, int column)
{
    const TLine& now = document_.Line();
    if (row < 0 || static_cast<std::size_t>(row) >= now.Layers.size())
        return;
    const std::size_t layer = static_cast<std::size_t>(row);
    const TLayerColumn& described = LayerColumns()[static_cast<std::size_t>(column)];
    const TLineKey& key = *described.Key;
    const QString typed = table_->item(row, column)->text();
    const QString text = typed.trimmed();
    std::optional<Unread> previous;
    if (const auto known = unread_.find({row, column}); known != unread_.end())
        previous = known->second;
    const bool wasUnread = unread_.erase({row, column}) > 0;
    TLine line = now;
    QString what = QStringLiteral("Edit ") + LayerCaption(layer, key);
    const TQuantity* before = QuantityOf(key, now, PartOf(described, layer));
    bool unchanged = false;
    if (key.Form == TKeyForm::Name) {
        const std::string name = text.toStdString();
        // Names must be non-empty and unique. Example: with layers "core" and "jacket", typing
        // "jacket" in row 0 is refused with "layer 2 is named so".
        if (name.empty())
            return RefuseCell(row, column, typed, QStringLiteral("a layer needs a name"), previous);
        for (std::size_t other = 0; other < now.Layers.size(); ++other)
            if (other != layer && now.Layers[other].Name == name)
                return RefuseCell(row, column, typed, QStringLiteral("layer %1 is named so").arg(other + 1), previous);
        unchanged = name == now.Layers[layer].Name;
        line.Layers[layer].Name = name;
        what = QStringLiteral("Rename layer %1").arg(row + 1);
    } else if (text.isEmpty()) {
        // Only an absent-allowed layer key may be emptied; material values and a layer's end are
        // always refused.
        if (!key.Quantity.MayBeAbsent || key.Table == TLineTable::Material)
            return RefuseCell(row, column, typed, QStringLiteral("expected a value"), previous);
        if (EndsLayer(key))
            return RefuseCell(row, column, typed,
                              QStringLiteral("expected a value: a layer ends at its outer diameter or after its "
                                             "thickness"),
                              previous);
        // Emptying a value the line already lacks is not a change.
        unchanged = before == nullptr;
        key.Quantity.Clear(line, PartOf(described, layer));
    } else {
        const TFieldReading reading = ReadQuantityField(text, key.Kind);
        if (!reading.Quantity)
            return RefuseCell(row, column, typed, Text(reading.Error), previous);
        unchanged = before && SameQuantity(*before, *reading.Quantity);
        *QuantityOf(key, line, PartOf(described, layer)) = *reading.Quantity;
        // A layer ends one way only, and a value typed replaces a library's table.
        if (EndsLayer(key))
            for (const TLineKey& other : LineKeysOf(TLineTable::Layer))
                if (EndsLayer(other) && &other != &key)
                    other.Quantity.Clear(line, layer);
        if (key.PropertyTable.Write)
            *key.PropertyTable.Write(line, PartOf(described, layer)) = {};
    }
    // No change goes to the document, but the table is reshown to put back the line's text. When a
    // refused text was cleared, listeners hear of it.
    if (unchanged) {
        ShowLayers();
        if (wasUnread) {
            emit UnreadChanged();
            emit AnswersWanted();
        }
        return;
    }
    FitDiameter(line);
    Change(std::move(line), what);
}

// Index 0 ("custom") or -1 drops the library and empties every property table, so the typed values
// stand. Another index replaces the whole material with the library's entry under the combo's
// text; an unknown name changes nothing.
void TLineSectionPanel::MaterialChosen(int row, int index)
{
    if (showing_ || row < 0 || static_cast<std::size_t>(row) >= document_.Line().Layers.size())
        return;
    TLine line = document_.Line();
    TMaterial& material = line.Layers[static_cast<std::size_t>(row)].Material;
    if (index <= 0) {
        material.Library.clear();
        for (const TLineKey& key : LineKeysOf(TLineTable::Material))
            if (key.PropertyTable.Write)
                *key.PropertyTable.Write(line, MaterialOfLayer(static_cast<std::size_t>(row))) = {};
        Change(std::move(line), QStringLiteral("Use custom values in layer %1").arg(row + 1));
        return;
    }
    // The combo is found through the library key's column, because the index alone does not give
    // the name.
    auto* combo = qobject_cast<QComboBox*>(
        table_->cellWidget(row, LayerColumnOf(LineKeyOfForm(TLineTable::Material, TKeyForm::Library).Name)));
    const std::optional<TMaterial> chosen =
        combo ? LibraryMaterial(combo->itemText(index).toStdString()) : std::nullopt;
    if (!chosen)
        return;
    material = *chosen;
    Change(std::move(line), QStringLiteral("Use %1 in layer %2").arg(combo->itemText(index)).arg(row + 1));
}

// A hidden field shows no sign, even when the problem is its own; ShowLayers then reshows the
// cells and the table's problem line.
void TLineSectionPanel::MarkProblem(const std::optional<TLineProblem>& problem)
{
    problem_ = problem;
    for (auto& field : fields_) {
        field->LineProblem = problem && problem->Key == field->Key ? Text(problem->Message) : QString();
        SetWarning(field->Sign, field->Edit->isHidden() ? QString() : field->Warning());
        MarkEdit(field->Edit, !field->Warning().isEmpty());
    }
    ShowLayers();
}

// Fields are checked first, in the order they were added (how the bore is given, then the bore
// table), then a layer cell; empty when everything typed was read.
QString TLineSectionPanel::UnreadReason() const
{
    for (const auto& field : fields_)
        if (!field->Error.isEmpty())
            return field->Caption + QStringLiteral(": ") + field->Error;
    if (!unread_.empty()) {
        const auto& [cell, unread] = *unread_.begin();
        return LayerCaption(static_cast<std::size_t>(cell.first),
                            *LayerColumns()[static_cast<std::size_t>(cell.second)].Key) +
               QStringLiteral(": ") + unread.Error;
    }
    return QString();
}
