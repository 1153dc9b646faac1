#pragma once
// The editor of a zone's coefficient: its model (the constant, a table
// against the surface temperature, natural convection, the cross flow with
// the air's speed, the axial flow) with what that model holds, in a small
// dialog. What cannot be used says why beneath, and OK waits for it.

#include <QDialog>
#include <QString>

#include <optional>

#include "line/Line.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;

// The editor's widgets by their object names, for the tests.
namespace CoefficientPart {
inline constexpr char Model[] = "coefficient.model";
inline constexpr char Constant[] = "coefficient.constant";
inline constexpr char Table[] = "coefficient.table";
inline constexpr char AddPoint[] = "coefficient.add point";
inline constexpr char RemovePoint[] = "coefficient.remove point";
inline constexpr char AirSpeed[] = "coefficient.air speed";
inline constexpr char Problem[] = "coefficient.problem";
} // namespace CoefficientPart

class TCoefficientEditor final : public QDialog {
    Q_OBJECT
public:
    // The coefficient of zone (from 0) of line, its quantities under system.
    TCoefficientEditor(const TLine& line, int zone, TUnitSystem system, QWidget* parent);

    // The zone with the coefficient chosen; none while something cannot be used.
    std::optional<TZone> Chosen() const { return chosen_; }
    // Why not, empty when it can.
    QString Problem() const { return problem_; }

private:
    QWidget* BuildTable();
    void FillTable(const TPropertyTable& table);
    void AddPoint();
    // Reads every field of the model chosen into chosen_, or says why not.
    void Read();
    std::optional<TPropertyTable> ReadTable(QString& why) const;

    TZone zone_;
    TUnitSystem system_;
    std::optional<TZone> chosen_;
    QString problem_;
    QString constantShown_; // the texts the fields were filled with
    QString airSpeedShown_;
    QComboBox* model_;
    QStackedWidget* pages_;
    QLineEdit* constant_;
    QTableWidget* table_;
    QLineEdit* airSpeed_;
    QLabel* problemLabel_;
    QDialogButtonBox* buttons_;
};
