#include "ui/line/LineZoneModel.h"

#include <QBrush>
#include <QColor>

#include <iterator>
#include <vector>

#include "line/Correlations.h"

namespace {

// The keys given directly in a [[zone]], in the order of the file; the air
// speed lives inside the coefficient's correlation.
const std::vector<TZoneColumn>& Columns()
{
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

} // namespace

std::span<const TZoneColumn> ZoneColumns() { return Columns(); }

int ZoneColumnOf(std::string_view key)
{
    for (std::size_t c = 0; c < Columns().size(); ++c)
        if (key == Columns()[c].Key)
            return static_cast<int>(c);
    return -1;
}

TLineZoneModel::TLineZoneModel(const TLine& line, Change change, QObject* parent)
    : QAbstractTableModel(parent)
    , line_(line)
    , change_(std::move(change))
    , rows_(static_cast<int>(line.Zones.size()))
{}

const TQuantity* TLineZoneModel::CellQuantity(int row, int column) const
{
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
    if (described.Row->Form == TKeyForm::Coefficient && zone.CoefficientModel != TCoefficientModel::Constant)
        return QString::fromUtf8(CoefficientModelName(zone.CoefficientModel));
    const TQuantity* quantity = CellQuantity(row, column);
    return quantity ? QuantityFieldText(*quantity, described.Kind, system_) : QString();
}

void TLineZoneModel::Refresh(TUnitSystem system, bool structure)
{
    system_ = system;
    const int rows = static_cast<int>(line_.Zones.size());
    if (structure || rows != rows_) {
        beginResetModel();
        rows_ = rows;
        unread_.clear();
        problemCell_.reset();
        endResetModel();
        return;
    }
    // A text that did not read stays while the line holds what the cell showed before.
    for (auto it = unread_.begin(); it != unread_.end();) {
        const auto [row, column] = it->first;
        const TQuantity* now = row < rows ? CellQuantity(row, column) : nullptr;
        const bool same = now ? it->second.Shown && SameQuantity(*now, *it->second.Shown) : !it->second.Shown;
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
    unread_.clear();
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QString TLineZoneModel::CellProblem(int row, int column) const
{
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
    if (!index.isValid() || index.row() >= rows_ || index.row() >= static_cast<int>(line_.Zones.size()))
        return {};
    const int row = index.row(), column = index.column();
    const auto unread = unread_.find({row, column});
    const QString problem = CellProblem(row, column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (unread != unread_.end())
            return unread->second.Text;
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
        return problem.isEmpty() ? QString::fromUtf8(Column(column).Help) : problem;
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

bool TLineZoneModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= static_cast<int>(line_.Zones.size()))
        return false;
    const int row = index.row(), column = index.column();
    const TZoneColumn& described = Column(column);
    const QString text = value.toString();
    const auto known = unread_.find({row, column});
    if (known == unread_.end() && text == CellText(row, column))
        return false; // the text shown, handed back: nothing changed
    TLine line = line_;
    TZone& zone = line.Zones[static_cast<std::size_t>(row)];
    const QString what = QStringLiteral("zone %1 %2").arg(row + 1).arg(QString::fromUtf8(described.Title).toLower());
    const TQuantity* before = CellQuantity(row, column);
    QString error;
    bool unchanged = false;
    if (described.Row->Form == TKeyForm::Name) {
        if (text.trimmed().isEmpty())
            error = QStringLiteral("a zone needs a name");
        unchanged = zone.Name == text.toStdString();
        zone.Name = text.toStdString();
    } else if (described.Optional && text.trimmed().isEmpty()) {
        unchanged = !before;
        described.Row->Quantity.Clear(line, static_cast<std::size_t>(row));
    } else {
        const TFieldReading reading = ReadQuantityField(text, described.Kind);
        if (!reading.Quantity) {
            error = QString::fromStdString(reading.Error);
        } else {
            const bool replacesModel =
                described.Row->Form == TKeyForm::Coefficient && zone.CoefficientModel != TCoefficientModel::Constant;
            unchanged = !replacesModel && before && SameQuantity(*before, *reading.Quantity);
            *QuantityOf(*described.Row, line, static_cast<std::size_t>(row)) = *reading.Quantity;
            if (replacesModel) {
                zone.CoefficientModel = TCoefficientModel::Constant;
                zone.CoefficientTable = {};
                zone.AirSpeed.reset();
            }
        }
    }
    // The value the line holds already, typed again: no change, only the mark goes.
    if (error.isEmpty() && unchanged) {
        if (unread_.erase({row, column}) > 0) {
            emit dataChanged(index, index);
            emit UnreadChanged();
        }
        return true;
    }
    if (!error.isEmpty()) {
        Unread unread{text, error, {}};
        if (const TQuantity* shown = CellQuantity(row, column))
            unread.Shown = *shown;
        unread_[{row, column}] = std::move(unread);
        emit dataChanged(index, index);
        emit UnreadChanged();
        return true;
    }
    const bool wasUnread = unread_.erase({row, column}) > 0;
    change_(std::move(line), what, row);
    if (wasUnread)
        emit UnreadChanged();
    emit dataChanged(index, index);
    return true;
}
