#pragma once
// The line window's zones: the table of the zones (one row each, their
// quantities in the window's units) and the commands that add, duplicate,
// remove and move them and edit a zone's coefficient in its editor, each
// an undoable change of the line.

#include <QGroupBox>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "line/Line.h"
#include "ui/line/LineParts.h"
#include "ui/line/LineWindowFields.h"

class QAction;
class QGridLayout;
class QTableView;
class TLineDocument;
class TLineZoneModel;

// The coefficient's command, beside the zone commands.
inline const TLinePart<QAction> ZoneCoefficientPart{"zones.coefficient"};

class TLineZonesPanel final : public QGroupBox {
    Q_OBJECT
public:
    TLineZonesPanel(TLineDocument& document, QWidget* parent);

    // The line or the units changed: every cell anew (structure: zones
    // added, removed or moved, so that no text that did not read is kept).
    void Refresh(TUnitSystem units, bool structure);
    // Forgets every text that did not read (a new line).
    void Forget();
    // Makes zone (from 0) the current row, in the column current now.
    void SelectZone(int zone);
    // Makes the first zone's name the current cell.
    void SelectFirst();
    // Marks the cell of the line's problem (CheckLine's), or none.
    void MarkProblem(const std::optional<TLineProblem>& problem);
    // Why the first cell whose text does not read cannot be used, with
    // the zone and the column; empty when every one reads.
    QString UnreadReason() const;
    // The zone commands, for the Edit menu.
    QList<QAction*> Commands() const { return commands_; }
    // Opens the coefficient's editor for zone (from 0); its choice, when
    // made, is one undoable change.
    void EditCoefficient(int zone);

    // Replaced by the tests: the coefficient's editor, modal, and the zone
    // with the coefficient chosen; none when cancelled.
    std::function<std::optional<TZone>(const TLine& line, int zone, TUnitSystem units)> ChooseCoefficient;

signals:
    // A cell's text stopped or started to read.
    void UnreadChanged();

private:
    void BuildCommands(QGridLayout* buttons);
    int CurrentZone() const;
    void Command(int action);
    void EnableCommands();

    TLineDocument& document_;
    TLineZoneModel* model_;
    QTableView* table_;
    QList<QAction*> commands_; // add, duplicate, remove, up, down, coefficient
    TUnitSystem units_ = TUnitSystem::AsWritten;
};
