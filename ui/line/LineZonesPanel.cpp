/*
 * Puts the zone table and its commands in one group box, with a row of buttons above a table view
 * of TLineZoneModel. Every command copies the document's line, edits the copy and hands it to
 * document_.Change with an undo text and the zones current before and after. The model's edits
 * reach the document through the change and step callbacks given here, and cell editors get the
 * window's undo keys through TZoneDelegate. The order of the list in BuildCommands fixes the
 * command numbers that EnableCommands and Command rely on.
 */
#include "ui/line/LineZonesPanel.h"

#include <QAction>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <charconv>

#include "ui/line/CoefficientEditor.h"
#include "ui/line/LineDocument.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowUndo.h"
#include "ui/line/LineZoneModel.h"

namespace {

// The coefficient's command, and the name of the action in its cell's editor.
constexpr int CoefficientCommand = 5;
// CoefficientCommand is the coefficient's index in BuildCommands' list, the sixth entry; this name
// is the object name of the trailing action that the coefficient cell's editor gets.
const QString CellEditorCoefficient = QStringLiteral("zones.cell coefficient");

// A cell's editor: Ctrl+Z undoes its typing, then closes it and goes on to
// the window's undo; the coefficient's offers its editor as well.
class TZoneDelegate final : public QStyledItemDelegate {
public:
    TZoneDelegate(QUndoStack* stack, std::function<void(int zone)> editCoefficient, QObject* parent)
        : QStyledItemDelegate(parent)
        , stack_(stack)
        , editCoefficient_(std::move(editCoefficient))
    {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only a line-edit editor is given the undo keys and, in the coefficient column, the
        // trailing action; any other editor is returned as made.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            return editor;
        // createEditor is const but emitting closeEditor is not, hence the cast; close reverts the
        // editor, dropping its typing, before the stack's undo or redo runs.
        auto* self = const_cast<TZoneDelegate*>(this);
        auto close = [self, edit] { emit self->closeEditor(edit, QAbstractItemDelegate::RevertModelCache); };
        UndoInField(edit, stack_, close);
        if (index.column() == ZoneColumnOf(LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient).Name)) {
            QAction* more = edit->addAction(edit->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                            QLineEdit::TrailingPosition);
            more->setObjectName(CellEditorCoefficient);
            more->setToolTip(QStringLiteral("The coefficient's model and what it holds, in its editor"));
            // The row is taken when the editor opens; the action closes the editor first, so its
            // typing is dropped, and then opens the coefficient's editor for that zone.
            const int zone = index.row();
            connect(more, &QAction::triggered, self, [self, close, zone] {
                close();
                self->editCoefficient_(zone);
            });
        }
        return editor;
    }

private:
    QUndoStack* stack_;
    std::function<void(int zone)> editCoefficient_;
};

} // namespace

TLineZonesPanel::TLineZonesPanel(TLineDocument& document, QWidget* parent)
    : QGroupBox(QStringLiteral("Zones"), parent)
    , document_(document)
{
    // A cell's change is pushed as "Edit " plus What, with the same zone current before and after;
    // a refusal becomes a TUndoStep, which QUndoStack::push applies by calling its redo.
    model_ = Named(new TLineZoneModel(
                       document.Line(),
                       [this](TLine line, const QString& what, int zone) {
                           document_.Change(std::move(line), QStringLiteral("Edit ") + what, zone, zone);
                       },
                       [this](const QString& what, std::function<void()> undo, std::function<void()> redo) {
                           document_.UndoStack()->push(new TUndoStep(what, std::move(undo), std::move(redo)));
                       },
                       this),
                   LinePart::ZoneModel);
    connect(model_, &TLineZoneModel::UnreadChanged, this, &TLineZonesPanel::UnreadChanged);
    table_ = Named(new QTableView(this), LinePart::ZoneTable);
    table_->setModel(model_);
    table_->setItemDelegate(new TZoneDelegate(
        document.UndoStack(), [this](int zone) { EditCoefficient(zone); }, table_));
    // An assignable member: by default a modal coefficient editor, which returns nothing when
    // cancelled; EditCoefficient calls it.
    ChooseCoefficient = [this](const TLine& line, int zone, TUnitSystem units) -> std::optional<TZone> {
        TCoefficientEditor editor(line, zone, units, this);
        if (editor.exec() != QDialog::Accepted)
            return std::nullopt;
        return editor.Chosen();
    };
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The room left goes to the names, not to the last column's figure,
    // which would stand far from its caption.
    table_->horizontalHeader()->setSectionResizeMode(ZoneColumnOf("name"), QHeaderView::Stretch);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    // AnyKeyPressed lets typing over the current cell open its editor with that key.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Four zones in view, more than most lines have: the rest scroll.
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() +
                           4 * table_->verticalHeader()->defaultSectionSize() + 2 * table_->frameWidth());

    // The commands in a row above the table, which keeps the window's whole
    // width for its columns.
    auto* buttons = new QGridLayout;
    BuildCommands(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons, 0);
    layout->addWidget(table_, 1);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { EnableCommands(); });
}

void TLineZonesPanel::BuildCommands(QGridLayout* buttons)
{
    // The list's order gives the command numbers: add 0, duplicate 1, remove 2, up 3, down 4,
    // coefficient 5, matched by Command's cases and by EnableCommands' indexes into commands_.
    const struct {
        const TLinePart<QAction>& part;
        const char* text;
        const char* tip;
    } commands[] = {{LinePart::AddZone, "&Add zone", "A zone after the current one, like it"},
                    {LinePart::DuplicateZone, "D&uplicate zone", "A copy of the current zone after it"},
                    {LinePart::RemoveZone, "&Remove zone", "Removes the current zone"},
                    {LinePart::MoveZoneUp, "Move zone u&p", "Moves the current zone one place towards the start"},
                    {LinePart::MoveZoneDown, "Move zone do&wn", "Moves the current zone one place towards the end"},
                    {ZoneCoefficientPart, "Coe&fficient\u2026",
                     "The current zone's coefficient: a constant, a table against the surface temperature or a "
                     "correlation"}};
    int index = 0;
    for (const auto& described : commands) {
        auto* action = Named(new QAction(QString::fromUtf8(described.text), this), described.part);
        action->setToolTip(QString::fromUtf8(described.tip));
        // command is copied into the lambda, so each action calls Command with its own index,
        // which is also its grid column.
        const int command = index++;
        connect(action, &QAction::triggered, this, [this, command] { Command(command); });
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 0, command);
        commands_.append(action);
    }
}

void TLineZonesPanel::EnableCommands()
{
    const int zone = CurrentZone();
    const int zones = static_cast<int>(document_.Line().Zones.size());
    // Remove needs a second zone to remain; up needs a zone before the current one, down one after
    // it. Add is never disabled, as it works with no current zone.
    commands_[2]->setEnabled(zone >= 0 && zones > 1);
    commands_[1]->setEnabled(zone >= 0);
    commands_[3]->setEnabled(zone > 0);
    commands_[4]->setEnabled(zone >= 0 && zone + 1 < zones);
    commands_[CoefficientCommand]->setEnabled(zone >= 0);
}

void TLineZonesPanel::Refresh(TUnitSystem units, bool structure)
{
    units_ = units;
    model_->Refresh(units, structure);
}

void TLineZonesPanel::EditCoefficient(int zone)
{
    if (zone < 0 || zone >= static_cast<int>(document_.Line().Zones.size()))
        return;
    // Nothing changes when the editor is cancelled; a chosen coefficient goes to the model, which
    // makes it one change of the line.
    if (const std::optional<TZone> chosen = ChooseCoefficient(document_.Line(), zone, units_))
        model_->SetCoefficient(zone, *chosen);
}

void TLineZonesPanel::Forget() { model_->ForgetTyping(); }

void TLineZonesPanel::SelectZone(int zone)
{
    if (zone < 0 || zone >= static_cast<int>(document_.Line().Zones.size()))
        return;
    // The current column is kept; with no current cell the column is -1, raised to 0.
    const int column = std::max(table_->currentIndex().column(), 0);
    table_->setCurrentIndex(model_->index(zone, column));
}

void TLineZonesPanel::SelectFirst()
{
    if (!document_.Line().Zones.empty())
        table_->setCurrentIndex(model_->index(0, 0));
}

int TLineZonesPanel::CurrentZone() const
{
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TLineZonesPanel::Command(int action)
{
    const int zone = CurrentZone();
    const int zones = static_cast<int>(document_.Line().Zones.size());
    // Every command edits this copy; the document gets it whole, with the undo text, the zone
    // current before and the one to make current after.
    TLine line = document_.Line();
    auto at = [&](int index) { return line.Zones.begin() + index; };
    // A new zone's name, unique along the line.
    auto freshName = [&](const std::string& base) {
        // Tries base + " 2", then " 3" and so on, until no zone has the name: with zones "zone 2"
        // and "zone 3" the added zone is "zone 4", and duplicating "inlet 2" gives "inlet 2 2".
        for (int n = 2;; ++n) {
            const std::string name = base + " " + std::to_string(n);
            if (std::none_of(line.Zones.begin(), line.Zones.end(), [&](const TZone& z) { return z.Name == name; }))
                return name;
        }
    };
    switch (action) {
    case 0: { // add: like the current (or last) zone, after it
        // An empty line gives from = -1: DefaultLine's first zone is then inserted at index 0.
        const int from = zone >= 0 ? zone : zones - 1;
        TZone added = from >= 0 ? line.Zones[static_cast<std::size_t>(from)] : DefaultLine().Zones.front();
        added.Name = freshName("zone");
        line.Zones.insert(at(from + 1), std::move(added));
        document_.Change(std::move(line), QStringLiteral("Add a zone"), zone, from + 1);
        return;
    }
    case 1: { // duplicate
        if (zone < 0)
            return;
        TZone copy = line.Zones[static_cast<std::size_t>(zone)];
        copy.Name = freshName(copy.Name);
        line.Zones.insert(at(zone + 1), std::move(copy));
        document_.Change(std::move(line), QStringLiteral("Duplicate zone %1").arg(zone + 1), zone, zone + 1);
        return;
    }
    case 2: // remove; the line keeps at least one zone
        if (zone < 0 || zones < 2)
            return;
        line.Zones.erase(at(zone));
        // The new current zone keeps the index unless the last zone was removed: with 3 zones,
        // removing index 2 makes index 1 current, and removing index 0 keeps index 0.
        document_.Change(std::move(line), QStringLiteral("Remove zone %1").arg(zone + 1), zone,
                         std::min(zone, zones - 2));
        return;
    case 3: // up
        if (zone < 1)
            return;
        std::swap(line.Zones[static_cast<std::size_t>(zone)], line.Zones[static_cast<std::size_t>(zone - 1)]);
        document_.Change(std::move(line), QStringLiteral("Move zone %1 up").arg(zone + 1), zone, zone - 1);
        return;
    case CoefficientCommand:
        EditCoefficient(zone);
        return;
    case 4: // down
        if (zone < 0 || zone + 1 >= zones)
            return;
        std::swap(line.Zones[static_cast<std::size_t>(zone)], line.Zones[static_cast<std::size_t>(zone + 1)]);
        document_.Change(std::move(line), QStringLiteral("Move zone %1 down").arg(zone + 1), zone, zone + 1);
        return;
    default:
        return;
    }
}

void TLineZonesPanel::MarkProblem(const std::optional<TLineProblem>& problem)
{
    std::optional<std::pair<int, int>> cell;
    // Keys of the form "zone.N.key", with N counted from 1: "zone.2.<key>" marks row 1 in that
    // key's column.
    if (problem && problem->Key.rfind("zone.", 0) == 0) {
        const std::string rest = problem->Key.substr(5);
        const std::size_t dot = rest.find('.');
        int number = 0;
        // from_chars leaves number at 0 when no digits lead, so such a key marks no cell; so does
        // a key with no column.
        std::from_chars(rest.data(), rest.data() + (dot == std::string::npos ? rest.size() : dot), number);
        const int column = dot == std::string::npos ? -1 : ZoneColumnOf(rest.substr(dot + 1));
        if (number >= 1 && column >= 0)
            cell = std::pair(number - 1, column);
    }
    // The message is passed even without a cell; the model then stores it but shows it on no cell,
    // and no problem clears the mark.
    model_->SetProblem(cell, problem ? Text(problem->Message) : QString());
}

QString TLineZonesPanel::UnreadReason() const
{
    if (!model_->HasUnreadText())
        return QString();
    // Row by row, the first cell with a reason from CellProblem, given as "zone 2 length: reason".
    for (int row = 0; row < model_->rowCount(); ++row)
        for (int column = 0; column < model_->columnCount(); ++column)
            if (const QString problem = model_->CellProblem(row, column); !problem.isEmpty())
                return QStringLiteral("zone %1 %2: %3")
                    .arg(row + 1)
                    .arg(QString::fromUtf8(ZoneColumns()[static_cast<std::size_t>(column)].Title).toLower(), problem);
    return QString();
}
