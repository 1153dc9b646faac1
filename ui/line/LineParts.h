#pragma once
// The line window's parts by name, for the tests and the benchmarks that
// work its widgets as a user would: each panel gives its own widgets,
// actions and jobs these names (their object names), and TLineWindow::Part
// finds one by its name and type. Otherwise the panels keep them to
// themselves.

#include <QString>

#include <string>
#include <string_view>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QWidget;
class TBackgroundJob;
class TChartView;
class TColourMapView;
class TLineZoneModel;

template <class Object>
struct TLinePart {
    std::string Name;
};

// Names object as part, which must be of the part's type.
template <class Object>
Object* Named(Object* object, const TLinePart<Object>& part)
{
    object->setObjectName(QString::fromStdString(part.Name));
    return object;
}

namespace LinePart {

// The inputs: a quantity's field and the sign beside it by the quantity's
// key ("wire.diameter", "solver.tolerance"), and the choices.
inline TLinePart<QLineEdit> Field(std::string_view key) { return {std::string(key)}; }
inline TLinePart<QLabel> Problem(std::string_view key) { return {std::string(key) + " problem"}; }
inline const TLinePart<QComboBox> Units{"inputs.units"};
inline const TLinePart<QComboBox> Material{"inputs.material"};
inline const TLinePart<QComboBox> Scheme{"inputs.scheme"};
inline const TLinePart<QSpinBox> Layers{"inputs.layers"};

// The zones.
inline const TLinePart<TLineZoneModel> ZoneModel{"zones.model"};
inline const TLinePart<QTableView> ZoneTable{"zones.table"};
inline const TLinePart<QAction> AddZone{"zones.add"};
inline const TLinePart<QAction> DuplicateZone{"zones.duplicate"};
inline const TLinePart<QAction> RemoveZone{"zones.remove"};
inline const TLinePart<QAction> MoveZoneUp{"zones.up"};
inline const TLinePart<QAction> MoveZoneDown{"zones.down"};

// The charts' tabs: along the line, the radial profile, the sweep.
inline const TLinePart<QTabWidget> Tabs{"charts"};
inline const TLinePart<TChartView> LineChart{"charts.line"};
inline const TLinePart<QWidget> ProfilePage{"charts.profile"};
inline const TLinePart<TChartView> ProfileChart{"charts.profile.chart"};
inline const TLinePart<QSlider> ProfileRow{"charts.profile.row"};
inline const TLinePart<QLabel> ProfileLabel{"charts.profile.label"};

// The answers, their target and state.
inline const TLinePart<QLineEdit> Target{"answers.target"};
inline const TLinePart<QLabel> TargetProblem{"answers.target problem"};
inline const TLinePart<QLabel> Status{"answers.status"};
inline const TLinePart<QPlainTextEdit> AnswersText{"answers.text"};
inline const TLinePart<TBackgroundJob> AnswersJob{"answers.job"};

// The solve.
inline const TLinePart<QComboBox> SolveUnknown{"solve.unknown"};
inline const TLinePart<QComboBox> SolveQuantity{"solve.quantity"};
inline const TLinePart<QPushButton> Solve{"solve.start"};
inline const TLinePart<QPushButton> SolveCancel{"solve.cancel"};
inline const TLinePart<QPushButton> Apply{"solve.apply"};
inline const TLinePart<QLabel> SolveText{"solve.text"};
inline const TLinePart<TBackgroundJob> SolveJob{"solve.job"};

// The sweep's page: its one or two keys, its run and its views.
inline const TLinePart<QWidget> SweepPage{"sweep"};
inline const TLinePart<QComboBox> SweepKey{"sweep.key"};
inline const TLinePart<QLineEdit> SweepFrom{"sweep.from"};
inline const TLinePart<QLineEdit> SweepTo{"sweep.to"};
inline const TLinePart<QSpinBox> SweepCount{"sweep.count"};
inline const TLinePart<QCheckBox> SweepSecond{"sweep.second"};
inline const TLinePart<QComboBox> SweepSecondKey{"sweep.second.key"};
inline const TLinePart<QLineEdit> SweepSecondFrom{"sweep.second.from"};
inline const TLinePart<QLineEdit> SweepSecondTo{"sweep.second.to"};
inline const TLinePart<QSpinBox> SweepSecondCount{"sweep.second.count"};
inline const TLinePart<QPushButton> SweepRun{"sweep.run"};
inline const TLinePart<QPushButton> SweepCancel{"sweep.cancel"};
inline const TLinePart<QPushButton> SweepExport{"sweep.export"};
inline const TLinePart<QProgressBar> SweepProgress{"sweep.progress"};
inline const TLinePart<QLabel> SweepStatus{"sweep.status"};
inline const TLinePart<QStackedWidget> SweepViews{"sweep.views"};
inline const TLinePart<TChartView> SweepChart{"sweep.chart"};
inline const TLinePart<TColourMapView> SweepMap{"sweep.map"};
inline const TLinePart<TBackgroundJob> SweepJob{"sweep.job"};

// The menus' commands.
inline const TLinePart<QAction> New{"file.new"};
inline const TLinePart<QAction> Open{"file.open"};
inline const TLinePart<QMenu> Recent{"file.recent"};
inline const TLinePart<QAction> Save{"file.save"};
inline const TLinePart<QAction> SaveAs{"file.save as"};
inline const TLinePart<QAction> ExportChart{"file.export chart"};
inline const TLinePart<QAction> ExportTable{"file.export table"};
inline const TLinePart<QAction> Quit{"file.quit"};
inline const TLinePart<QAction> Undo{"edit.undo"};
inline const TLinePart<QAction> Redo{"edit.redo"};

} // namespace LinePart
