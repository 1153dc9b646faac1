/*
 * A dialog that edits one zone's coefficient. A combo box picks the model and a stacked widget
 * shows that model's page, both indexed through the Models array. Every change of the model, the
 * constant, the air speed or a table cell calls Read. Read rebuilds chosen_ from the page shown,
 * or puts the reason into problem_ and the label, and enables OK only when a zone was chosen.
 * Fields and cells remember the text they were filled with, so a value left untouched goes back
 * exactly as the line held it, not as read back from its shown digits.
 */
#include "ui/line/CoefficientEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <charconv>

#include "line/Correlations.h"
#include "report/CoefficientText.h"
#include "ui/line/LineWidgets.h"
#include "ui/line/LineWindowFields.h"

namespace {

// The models in the order the editor offers them, each a page of its own.
constexpr std::array Models = {TCoefficientModel::Constant, TCoefficientModel::SurfaceTable,
                               TCoefficientModel::NaturalConvection, TCoefficientModel::CrossFlow,
                               TCoefficientModel::AxialFlow};

// A table's cell keeps the SI value it was filled with and its text: the
// text untouched gives that value back bit for bit.
constexpr int SiRole = Qt::UserRole;
constexpr int FilledRole = Qt::UserRole + 1;

// Both keys belong to the zone table; their Kind, Range and Help give the coefficient's and the
// air speed's units, limits and tooltip.
const TLineKey& CoefficientKey() { return LineKeyOfForm(TLineTable::Zone, TKeyForm::Coefficient); }
const TLineKey& AirSpeedKey() { return LineKeyOfForm(TLineTable::Zone, TKeyForm::CrossFlow); }

// The shortest text that reads back to the same number.
QString NumberText(double number)
{
    // std::to_chars with no format and no precision writes the shortest text that parses back to
    // the same double, for example 0.1 as "0.1"; 64 characters hold any double.
    std::array<char, 64> buffer{};
    const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
    return QString::fromLatin1(buffer.data(), static_cast<int>(end - buffer.data()));
}

QTableWidgetItem* FilledItem(double si, double shown)
{
    // The cell shows one value but keeps another. A temperature is shown in degrees Celsius while
    // SiRole holds the kelvin value itself, so reading the untouched cell never converts back from
    // Celsius.
    auto* item = new QTableWidgetItem(NumberText(shown));
    item->setData(SiRole, si);
    item->setData(FilledRole, item->text());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A cell's SI value: as filled while its text is, else as typed (a bare
// number in the quantity's number unit).
std::optional<double> CellValue(const QTableWidgetItem* item, TQuantityKind kind, TRange range, QString& why)
{
    const QString text = item ? item->text() : QString();
    // A missing item reads as empty text. Text still equal to what was filled returns the stored
    // SI value; any edit, even one back to the same number written differently, is read anew.
    if (item && item->data(FilledRole).isValid() && text == item->data(FilledRole).toString())
        return item->data(SiRole).toDouble();
    // A bare number counts in the kind's number unit. A reading error becomes why; a value outside
    // range becomes the quantity's name followed by the range problem.
    const TQuantityReading reading = ReadQuantity(Units::Trimmed(text.toStdString()), kind, TBareNumber::InNumberUnit);
    const std::optional<TQuantity> quantity = QuantityOf(reading);
    if (!quantity) {
        why = QString::fromStdString(reading.Error);
        return std::nullopt;
    }
    if (const std::optional<std::string> problem = RangeProblem(range, quantity->Si)) {
        why = QString::fromStdString(std::string(QuantityName(kind)) + " " + *problem);
        return std::nullopt;
    }
    return quantity->Si;
}

QLabel* Note(const QString& text, QWidget* parent)
{
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    return note;
}

} // namespace

// zone must index line.Zones. The dialog edits its own copy of that zone, and the caller takes the
// result through Chosen.
TCoefficientEditor::TCoefficientEditor(const TLine& line, int zone, TUnitSystem system, QWidget* parent)
    : QDialog(parent)
    , zone_(line.Zones[static_cast<std::size_t>(zone)])
    , system_(system)
{
    setWindowTitle(QStringLiteral("Coefficient of zone %1 \"%2\"").arg(zone + 1).arg(Text(zone_.Name)));
    model_ = new QComboBox(this);
    model_->setObjectName(QString::fromLatin1(CoefficientPart::Model));
    for (TCoefficientModel model : Models)
        model_->addItem(QString::fromUtf8(CoefficientModelName(model)));
    pages_ = new QStackedWidget(this);

    auto* constantPage = new QWidget(pages_);
    auto* constantForm = new QFormLayout(constantPage);
    constant_ = new QLineEdit(QuantityFieldText(zone_.HeatTransferCoefficient, CoefficientKey().Kind, system), this);
    constantShown_ = constant_->text();
    constant_->setObjectName(QString::fromLatin1(CoefficientPart::Constant));
    constantForm->addRow(QStringLiteral("&h:"), constant_);
    pages_->addWidget(constantPage);
    // Pages go in the order of Models (constant, table, natural convection, cross flow, axial
    // flow). The combo's index is used as the page index, so the two orders must stay the same.
    pages_->addWidget(BuildTable());
    pages_->addWidget(Note(QStringLiteral("A horizontal cylinder in still air, the air's properties at the film "
                                          "temperature."),
                           pages_));
    auto* crossPage = new QWidget(pages_);
    auto* crossForm = new QFormLayout(crossPage);
    airSpeed_ = new QLineEdit(
        zone_.AirSpeed ? QuantityFieldText(*zone_.AirSpeed, AirSpeedKey().Kind, system) : QString(), crossPage);
    airSpeedShown_ = airSpeed_->text();
    airSpeed_->setObjectName(QString::fromLatin1(CoefficientPart::AirSpeed));
    airSpeed_->setToolTip(QString::fromUtf8(AirSpeedKey().Help));
    crossForm->addRow(QStringLiteral("&Air speed:"), airSpeed_);
    pages_->addWidget(crossPage);
    pages_->addWidget(
        Note(QStringLiteral("The wire running along its axis through still air at the line speed."), pages_));

    problemLabel_ = new QLabel(this);
    problemLabel_->setObjectName(QString::fromLatin1(CoefficientPart::Problem));
    problemLabel_->setWordWrap(true);
    QPalette palette = problemLabel_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    problemLabel_->setPalette(palette);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* modelLine = new QFormLayout;
    modelLine->addRow(QStringLiteral("&Model:"), model_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modelLine);
    layout->addWidget(pages_, 1);
    layout->addWidget(problemLabel_);
    layout->addWidget(buttons_);

    // The model and page are set before any signal is connected, so this setup runs no Read; the
    // single call at the end fills chosen_ and sets OK once.
    const auto shown = std::find(Models.begin(), Models.end(), zone_.CoefficientModel);
    model_->setCurrentIndex(static_cast<int>(shown - Models.begin()));
    pages_->setCurrentIndex(model_->currentIndex());
    // A change of model switches the page and reads again, so OK and the problem always follow the
    // model shown.
    connect(model_, &QComboBox::currentIndexChanged, this, [this](int index) {
        pages_->setCurrentIndex(index);
        Read();
    });
    connect(constant_, &QLineEdit::textChanged, this, [this] { Read(); });
    connect(airSpeed_, &QLineEdit::textChanged, this, [this] { Read(); });
    connect(table_, &QTableWidget::itemChanged, this, [this] { Read(); });
    Read();
}

QWidget* TCoefficientEditor::BuildTable()
{
    auto* page = new QWidget(pages_);
    table_ = new QTableWidget(0, 2, page);
    table_->setObjectName(QString::fromLatin1(CoefficientPart::Table));
    const QStringList titles = {QStringLiteral("Surface temperature (%1)").arg(QString::fromUtf8(Units::CelsiusText)),
                                QStringLiteral("h (%1)").arg(UnitText(NumberUnit(CoefficientKey().Kind)))};
    table_->setHorizontalHeaderLabels(titles);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Room for both titles whole, and a scroll bar.
    int width = 2 * table_->frameWidth() + table_->fontMetrics().horizontalAdvance(QStringLiteral("999")) +
                table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    // Each title's own section hint is added to the frame, the width of "999", the scroll bar and
    // 16 px of slack counted above.
    for (int column = 0; column < titles.size(); ++column)
        width += table_->horizontalHeader()->sectionSizeHint(column);
    table_->setMinimumWidth(width);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setToolTip(QStringLiteral("The coefficient against the surface temperature, linear between the points, "
                                      "held at the end values beyond them; temperatures increasing"));
    auto* add = new QPushButton(QStringLiteral("A&dd point"), page);
    add->setObjectName(QString::fromLatin1(CoefficientPart::AddPoint));
    auto* remove = new QPushButton(QStringLiteral("&Remove point"), page);
    remove->setObjectName(QString::fromLatin1(CoefficientPart::RemovePoint));
    connect(add, &QPushButton::clicked, this, [this] { AddPoint(); });
    connect(remove, &QPushButton::clicked, this, [this] {
        // This removes the current row, or the last row when none is current. An empty table stays
        // as it is, and Read then says it has no points.
        const int row = table_->currentRow() >= 0 ? table_->currentRow() : table_->rowCount() - 1;
        if (row >= 0)
            table_->removeRow(row);
        Read();
    });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    FillTable(zone_.CoefficientTable);
    return page;
}

void TCoefficientEditor::FillTable(const TPropertyTable& table)
{
    // With signals blocked, setting cells emits no itemChanged, so nothing reads a half-filled
    // table.
    const QSignalBlocker quiet(table_);
    table_->setRowCount(static_cast<int>(table.Temperatures.size()));
    for (std::size_t k = 0; k < table.Temperatures.size(); ++k) {
        const int row = static_cast<int>(k);
        const double kelvin = table.Temperatures[k];
        // Column 0 keeps kelvin and shows Celsius; column 1 keeps and shows table.Values[k]
        // unchanged.
        table_->setItem(row, 0, FilledItem(kelvin, ValueIn(QuantityIn(kelvin, Units::Kelvin), Units::Celsius)));
        table_->setItem(row, 1, FilledItem(table.Values[k], table.Values[k]));
    }
}

void TCoefficientEditor::AddPoint()
{
    const int row = table_->rowCount();
    {
        // Signals stay blocked while the row and its empty items go in; the one Read below then
        // judges the new, empty row.
        const QSignalBlocker quiet(table_);
        table_->insertRow(row);
        for (int column = 0; column < table_->columnCount(); ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, column, item);
        }
    }
    // The new temperature cell opens for typing at once.
    table_->setCurrentCell(row, 0);
    table_->editItem(table_->item(row, 0));
    Read();
}

std::optional<TPropertyTable> TCoefficientEditor::ReadTable(QString& why) const
{
    if (table_->rowCount() == 0) {
        why = QStringLiteral("the table has no points: add one");
        return std::nullopt;
    }
    TPropertyTable table;
    for (int row = 0; row < table_->rowCount(); ++row) {
        QString cell;
        const std::optional<double> kelvin =
            CellValue(table_->item(row, 0), TQuantityKind::Temperature, RangeOf(TQuantityKind::Temperature), cell);
        // h is read only when the temperature was read, so cell holds the temperature's problem
        // when both fail.
        const std::optional<double> value =
            kelvin ? CellValue(table_->item(row, 1), CoefficientKey().Kind, CoefficientKey().Range, cell)
                   : std::nullopt;
        if (!kelvin || !value) {
            // Points are numbered from 1: a bad h in row index 2 reads "point 3 h: " followed by
            // the reason.
            why = QStringLiteral("point %1 %2: %3")
                      .arg(row + 1)
                      .arg(kelvin ? QStringLiteral("h") : QStringLiteral("temperature"), cell);
            return std::nullopt;
        }
        // Equal temperatures fail as well as falling ones. For 300 K then 300 K, the message is
        // "point 2 is not above point 1".
        if (!table.Temperatures.empty() && !(*kelvin > table.Temperatures.back())) {
            why =
                QStringLiteral("the temperatures must increase: point %1 is not above point %2").arg(row + 1).arg(row);
            return std::nullopt;
        }
        table.Temperatures.push_back(*kelvin);
        table.Values.push_back(*value);
    }
    return table;
}

void TCoefficientEditor::Read()
{
    // A negative index (no current item) falls back to the first model, the constant.
    const TCoefficientModel model = Models[static_cast<std::size_t>(std::max(model_->currentIndex(), 0))];
    QString why;
    chosen_.reset();
    switch (model) {
    case TCoefficientModel::Constant: {
        // The text shown, untouched: the constant as the line holds it, not as shown.
        if (constant_->text() == constantShown_) {
            chosen_ = WithCoefficient(zone_, model, zone_.HeatTransferCoefficient, {}, std::nullopt);
            break;
        }
        const TFieldReading reading = ReadQuantityField(constant_->text(), CoefficientKey().Kind);
        if (reading.Quantity)
            chosen_ = WithCoefficient(zone_, model, reading.Quantity, {}, std::nullopt);
        // why is set in both cases; it is used only when chosen_ stays empty.
        why = Text(reading.Error);
        break;
    }
    case TCoefficientModel::SurfaceTable:
        if (const std::optional<TPropertyTable> table = ReadTable(why))
            chosen_ = WithCoefficient(zone_, model, std::nullopt, *table, std::nullopt);
        break;
    case TCoefficientModel::CrossFlow: {
        // The cell's own reading of the model, so that both say the same.
        const TCoefficientModelReading reading = ReadCoefficientModel(
            std::string(CoefficientModelName(model)) + " " + airSpeed_->text().toStdString(), zone_);
        // The untouched field keeps the zone's own speed, but only when the zone had one. An empty
        // field is refused with a message of its own before the reading's error is used, even
        // though the reading is made in every case.
        if (zone_.AirSpeed && airSpeed_->text() == airSpeedShown_)
            chosen_ = WithCoefficient(zone_, model, std::nullopt, {}, zone_.AirSpeed);
        else if (airSpeed_->text().trimmed().isEmpty())
            why = QStringLiteral("the cross flow needs the speed of the air across the wire");
        else if (reading.Zone)
            chosen_ = reading.Zone;
        else
            why = Text(reading.Error);
        break;
    }
    case TCoefficientModel::NaturalConvection:
    case TCoefficientModel::AxialFlow:
        // These models hold no values of their own, so choosing one always gives a usable zone.
        chosen_ = WithCoefficient(zone_, model, std::nullopt, {}, std::nullopt);
        break;
    }
    problem_ = chosen_ ? QString() : why;
    problemLabel_->setText(problem_);
    // Only the field on the page shown is marked, and only while nothing could be chosen; the
    // table has no mark and relies on the label.
    MarkEdit(constant_, model == TCoefficientModel::Constant && !chosen_);
    MarkEdit(airSpeed_, model == TCoefficientModel::CrossFlow && !chosen_);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(chosen_.has_value());
}
