/*
 * Turns the window's line into a table of zones and back. Each column comes from one zone key of
 * the line, and each cell's text is that key's quantity in the chosen unit system. Each edit is
 * read into a copy of the line, which change_ receives. The model holds the line by reference, so
 * Refresh must follow every change of it; rows_ is the row count the view was last told. Texts
 * that do not read live in unread_, keyed by (row, column), and replace the line's text until
 * Refresh finds the quantity under them changed; each change of unread_ goes through step_ so that
 * it undoes.
 */
#include "ui/line/LineZoneModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QStyle>

#include <iterator>
#include <vector>

#include "line/Correlations.h"
#include "report/CoefficientText.h"
#include "run/LineQuestion.h"

namespace {

// The keys given directly in a [[zone]], in the order of the file; the air
// speed lives inside the coefficient's correlation.
const std::vector<TZoneColumn>& Columns()
{
    // Built once, on first use, so column indexes stay fixed for the run; keys of cross-flow form
    // are skipped, so an index here is not an index into LineKeysOf's list.
    static const std::vector<TZoneColumn> columns = [] {
        std::vector<TZoneColumn> all;
        for (const TLineKey& key : LineKeysOf(TLineTable::Zone))
            if (key.Form != TKeyForm::CrossFlow)
                all.push_back({key.Caption, key.Name, key.Kind, key.Quantity.MayBeAbsent, key.Help, &key});
        return all;
    }();
    return columns;
}

const TZoneColumn& Column(int column) { return Columns()[static_cast<std::size_t>(column)]; }

const QColor ProblemBackground(255, 205, 205);

// Whether two zones hold the same coefficient, bit for bit.
bool SameCoefficient(const TZone& a, const TZone& b)
{
    const bool sameSpeed =
        a.AirSpeed && b.AirSpeed ? SameQuantity(*a.AirSpeed, *b.AirSpeed) : !a.AirSpeed && !b.AirSpeed;
    return a.CoefficientModel == b.CoefficientModel && a.CoefficientTable == b.CoefficientTable && sameSpeed &&
           SameQuantity(a.HeatTransferCoefficient, b.HeatTransferCoefficient);
}

} // namespace

std::span<const TZoneColumn> ZoneColumns() { return Columns(); }

int ZoneColumnOf(std::string_view key)
{
    // First match by key, -1 for none, as for a cross-flow key, which has no column.
    for (std::size_t c = 0; c < Columns().size(); ++c)
        if (key == Columns()[c].Key)
            return static_cast<int>(c);
    return -1;
}

// line_ refers to the caller's line, so the cells show its later changes only once Refresh redraws
// them; rows_ starts at the zone count so that Refresh can tell a change of rows from a change of
// values.
TLineZoneModel::TLineZoneModel(const TLine& line, Change change, Step step, QObject* parent)
    : QAbstractTableModel(parent)
    , line_(line)
    , change_(std::move(change))
    , step_(std::move(step))
    , rows_(static_cast<int>(line.Zones.size()))
{}

const TQuantity* TLineZoneModel::CellQuantity(int row, int column) const
{
    // Null where the zone holds no quantity for the key, as for an optional key left absent; data
    // and ReadCell take null as that empty state.
    return QuantityOf(*Column(column).Row, line_, static_cast<std::size_t>(row));
}

QString TLineZoneModel::CellText(int row, int column) const
{
    const TZoneColumn& described = Column(column);
    const TZone& zone = line_.Zones[static_cast<std::size_t>(row)];
    if (described.Row->Form == TKeyForm::Name)
        return QString::fromStdString(zone.Name);
    // A table or a correlation in place of the constant: its name, which a
    // number typed over it replaces.
    if (described.Row->Form == TKeyForm::Coefficient)
        return CoefficientFieldText(zone, system_);
    // Neither name nor coefficient: the quantity in system_, or an empty text when it is absent,
    // which is what an editor opened on such a cell starts with.
    const TQuantity* quantity = CellQuantity(row, column);
    return quantity ? QuantityFieldText(*quantity, described.Kind, system_) : QString();
}

void TLineZoneModel::Refresh(TUnitSystem system, bool structure)
{
    system_ = system;
    const int rows = static_cast<int>(line_.Zones.size());
    // Only a change of the rows resets: a reset closes the cell's editor,
    // which a zone renamed by Tab would otherwise lose, with its typing, to
    // the cell the view moves on to.
    if (rows != rows_) {
        // A reset drops every unread text and problem mark, since (row, column) no longer names
        // the same zone, and it redraws every cell, so nothing more is needed.
        beginResetModel();
        rows_ = rows;
        unread_.clear();
        problemCell_.reset();
        endResetModel();
        return;
    }
    // Zones moved while their count stays the same: rows keep their numbers but not their zones,
    // so the marks go as well.
    if (structure) {
        unread_.clear();
        problemCell_.reset();
    }
    // A text that did not read stays while the line holds what the cell showed before.
    for (auto it = unread_.begin(); it != unread_.end();) {
        const auto [row, column] = it->first;
        // An entry stays only while its row exists, the cell's quantity equals the one shown when
        // the text was refused (or both are absent), and the coefficient model is the same. A text
        // refused over 2 m stays after an edit elsewhere, and goes once undo sets that cell to 3
        // m.
        const TQuantity* now = row < rows ? CellQuantity(row, column) : nullptr;
        const bool same = (now ? it->second.Shown && SameQuantity(*now, *it->second.Shown) : !it->second.Shown) &&
                          row < rows && line_.Zones[static_cast<std::size_t>(row)].CoefficientModel == it->second.Model;
        it = same ? std::next(it) : unread_.erase(it);
    }
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

void TLineZoneModel::SetProblem(std::optional<std::pair<int, int>> cell, const QString& message)
{
    const auto previous = problemCell_;
    problemCell_ = cell;
    problem_ = message;
    for (const auto& changed : {previous, cell})
        if (changed && changed->first < rows_)
            emit dataChanged(index(changed->first, changed->second), index(changed->first, changed->second));
}

void TLineZoneModel::ForgetTyping()
{
    // No undo step and no UnreadChanged here, unlike SetUnread; every cell is redrawn to show the
    // line's text again.
    unread_.clear();
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QString TLineZoneModel::CellProblem(int row, int column) const
{
    // An unread text's reason wins over the line's problem on the same cell.
    if (const auto it = unread_.find({row, column}); it != unread_.end())
        return it->second.Error;
    if (problemCell_ && *problemCell_ == std::pair(row, column))
        return problem_;
    return {};
}

int TLineZoneModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TLineZoneModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

QVariant TLineZoneModel::data(const QModelIndex& index, int role) const
{
    // The second bound covers the time between a change of the line and its Refresh, when line_
    // may have fewer zones than the view has rows.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= static_cast<int>(line_.Zones.size()))
        return {};
    const int row = index.row(), column = index.column();
    const auto unread = unread_.find({row, column});
    const QString problem = CellProblem(row, column);
    // A value far outside what lines take (a length typed in m for mm) is
    // marked as the window's fields mark it, with the reason in the tip.
    const auto unusual = [&] {
        // Only for a cell whose text read, since an unread cell shows no quantity of the line;
        // computed only where a role needs it.
        const TQuantity* quantity = unread == unread_.end() ? CellQuantity(row, column) : nullptr;
        return quantity && Column(column).Row
                   ? QString::fromStdString(UnusualValueText(*Column(column).Row, *quantity, '.'))
                   : QString();
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (unread != unread_.end())
            return unread->second.Text;
        // Only DisplayRole gets the placeholder. EditRole falls to CellText's empty text, so the
        // editor opens empty, and an empty text reads back as absent.
        if (role == Qt::DisplayRole && Column(column).Optional && !CellQuantity(row, column))
            return QStringLiteral("= ambient");
        return CellText(row, column);
    case Qt::ForegroundRole:
        if (unread == unread_.end() && Column(column).Optional && !CellQuantity(row, column))
            return QBrush(Qt::gray);
        return {};
    case Qt::BackgroundRole:
        return problem.isEmpty() ? QVariant() : QVariant(QBrush(ProblemBackground));
    case Qt::ToolTipRole:
        if (!problem.isEmpty())
            return problem;
        if (const QString why = unusual(); !why.isEmpty())
            return why;
        return QString::fromUtf8(Column(column).Help);
    case Qt::DecorationRole:
        // The warning icon appears only where no problem is marked, so a cell carries one mark at
        // a time.
        if (problem.isEmpty() && !unusual().isEmpty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    case Qt::TextAlignmentRole:
        return column == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TLineZoneModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(Column(section).Title);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(Column(section).Help);
    return {};
}

Qt::ItemFlags TLineZoneModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QString TLineZoneModel::What(int row, int column) const
{
    // Row 1 under the header "Length" gives "zone 2 length", the object named in undo texts.
    return QStringLiteral("zone %1 %2").arg(row + 1).arg(QString::fromUtf8(Column(column).Title).toLower());
}

TLineZoneModel::Reading TLineZoneModel::ReadCell(int row, int column, const QString& text, TLine& line) const
{
    const TZoneColumn& described = Column(column);
    TZone& zone = line.Zones[static_cast<std::size_t>(row)];
    // Reads into the caller's copy, never into line_, so a refused text leaves the window's line
    // alone; before comes from line_, which is what the cell shows now.
    const TQuantity* before = CellQuantity(row, column);
    Reading read;
    if (described.Row->Form == TKeyForm::Name) {
        if (text.trimmed().isEmpty())
            read.Error = QStringLiteral("a zone needs a name");
        read.Unchanged = zone.Name == text.toStdString();
        zone.Name = text.toStdString();
        return read;
    }
    // An empty text in an optional column clears the key, back to the ambient's; it counts as
    // unchanged when the key was already absent.
    if (described.Optional && text.trimmed().isEmpty()) {
        read.Unchanged = !before;
        described.Row->Quantity.Clear(line, static_cast<std::size_t>(row));
        return read;
    }
    if (described.Row->Form == TKeyForm::Coefficient) {
        // The model's name as the cell shows it, or as the line file names it.
        const TCoefficientModelReading model = ReadCoefficientModel(text.toStdString(), zone);
        // A text meant as a model's name but not valid for it is refused with the model's error
        // instead of being tried as a number; a text naming no model is read as a constant below.
        if (model.NamesModel) {
            if (!model.Zone) {
                read.Error = QString::fromStdString(model.Error);
                return read;
            }
            read.Unchanged = SameCoefficient(zone, *model.Zone);
            zone = *model.Zone;
            return read;
        }
    }
    const TFieldReading reading = ReadQuantityField(text, described.Kind);
    if (!reading.Quantity) {
        read.Error = QString::fromStdString(reading.Error);
        return read;
    }
    if (described.Row->Form == TKeyForm::Coefficient) {
        const TZone constant = WithCoefficient(zone, TCoefficientModel::Constant, reading.Quantity, {}, std::nullopt);
        read.Unchanged = SameCoefficient(zone, constant);
        zone = constant;
        return read;
    }
    read.Unchanged = before && SameQuantity(*before, *reading.Quantity);
    *QuantityOf(*described.Row, line, static_cast<std::size_t>(row)) = *reading.Quantity;
    return read;
}

void TLineZoneModel::SetUnread(int row, int column, std::optional<Unread> unread)
{
    // A row at or beyond rows_ is skipped, as a step may be undone after its zone is gone.
    if (row >= rows_)
        return;
    const bool had = unread_.erase({row, column}) > 0;
    if (unread)
        unread_[{row, column}] = std::move(*unread);
    emit dataChanged(index(row, column), index(row, column));
    if (had || unread)
        emit UnreadChanged();
}

void TLineZoneModel::ChangeUnread(int row, int column, std::optional<Unread> unread)
{
    std::optional<Unread> before;
    if (const auto known = unread_.find({row, column}); known != unread_.end())
        before = known->second;
    if (!before && !unread)
        return;
    if (!step_) {
        SetUnread(row, column, std::move(unread));
        return;
    }
    // before and unread are captured by value, so each step restores its own state; pushing the
    // step runs redo, which sets unread at once.
    step_(
        QStringLiteral("Type in ") + What(row, column), [this, row, column, before] { SetUnread(row, column, before); },
        [this, row, column, unread] { SetUnread(row, column, unread); });
}

void TLineZoneModel::Refuse(int row, int column, const QString& text, const QString& error)
{
    // Shown and Model keep what the cell held when the text was refused, so Refresh can drop the
    // text once the quantity or model under it changes.
    Unread unread{text, error, {}, line_.Zones[static_cast<std::size_t>(row)].CoefficientModel};
    if (const TQuantity* shown = CellQuantity(row, column))
        unread.Shown = *shown;
    ChangeUnread(row, column, std::move(unread));
}

void TLineZoneModel::SetCoefficient(int row, const TZone& coefficient)
{
    if (row < 0 || row >= static_cast<int>(line_.Zones.size()))
        return;
    const int column = ZoneColumnOf(LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient).Name);
    TLine line = line_;
    TZone& zone = line.Zones[static_cast<std::size_t>(row)];
    // The unread text goes first, as its own step, and then the line's change; with step_ set,
    // that makes two undo steps.
    ChangeUnread(row, column, std::nullopt);
    if (!SameCoefficient(zone, coefficient)) {
        zone = WithCoefficient(zone, coefficient.CoefficientModel, coefficient.HeatTransferCoefficient,
                               coefficient.CoefficientTable, coefficient.AirSpeed);
        change_(std::move(line), What(row, column), row);
    }
    emit dataChanged(index(row, column), index(row, column));
}

bool TLineZoneModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= static_cast<int>(line_.Zones.size()))
        return false;
    const int row = index.row(), column = index.column();
    const QString text = value.toString();
    const auto known = unread_.find({row, column});
    if (known == unread_.end() && text == CellText(row, column))
        return false; // the text shown, handed back: nothing changed
    if (known != unread_.end() && known->second.Text == text)
        return true; // the same refusal again
    // The cell's own text after a refusal: what the line holds, not its reading
    // (a conversion shown to six digits would change it).
    if (text == CellText(row, column)) {
        ChangeUnread(row, column, std::nullopt);
        return true;
    }
    TLine line = line_;
    const Reading read = ReadCell(row, column, text, line);
    // The value the line holds already, typed again: no change, only the mark goes.
    if (read.Error.isEmpty() && read.Unchanged) {
        ChangeUnread(row, column, std::nullopt);
        return true;
    }
    if (!read.Error.isEmpty()) {
        // The refusal becomes the cell's unread text, an undoable step; true tells the view the
        // text was taken.
        Refuse(row, column, text, read.Error);
        return true;
    }
    // The refused text goes as a step of its own, so that undo brings it back.
    ChangeUnread(row, column, std::nullopt);
    change_(std::move(line), What(row, column), row);
    emit dataChanged(index, index);
    return true;
}
