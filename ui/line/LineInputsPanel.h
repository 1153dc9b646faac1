#pragma once
// The line window's inputs: the units the fields show, the wire, the
// material (custom or from the library) and the solver, each quantity in a
// field of its own. A text that reads and differs from the line is an edit
// of the line, the keystrokes in one field one undoable step; one that does
// not read stays in its field, marked, with the reason beside it, and the
// line keeps its last good value.

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "line/Line.h"
#include "ui/line/LineWindowFields.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class TLineDocument;
class TLineSectionPanel;

class TLineInputsPanel final : public QWidget {
    Q_OBJECT
public:
    TLineInputsPanel(TLineDocument& document, QWidget* parent);
    ~TLineInputsPanel() override;

    TUnitSystem Units() const { return units_; }
    // The document's line in the fields: rewritten where they no longer
    // show it, every one when units (the units or the whole line changed).
    void ShowLine(bool units);
    // Forgets every text that did not read (a new line).
    void Forget();
    // Marks the field of the line's problem (CheckLine's), and clears the others.
    void MarkProblem(const std::optional<TLineProblem>& problem);
    // Why the first text that does not read cannot be used, with its
    // field's caption; empty when every one reads.
    QString UnreadReason() const;

    // A field of the wire, the material or the solver: its key's row, whose
    // caption and help it shows, and the caption's letter for Alt (none: 0).
    struct FieldSpec {
        const TLineKey* Key;
        char Mnemonic;
    };

signals:
    // Another system of units was chosen.
    void UnitsChanged();
    // A text stopped or started to read, with no change of the line.
    void UnreadChanged();
    // A text that did not read now reads as what the line holds: the
    // answers are wanted again.
    void AnswersWanted();

private:
    struct QuantityField;

    void AddFields(QWidget* group, QGridLayout* grid, int firstRow, std::span<const FieldSpec> specs);
    QWidget* BuildWire();
    QWidget* BuildMaterial();
    QWidget* BuildSolver();
    void ConnectSolver();
    void ShowFields(bool units);
    void ShowSolver();
    void ShowMaterial();
    void ShowLayeredDiameter();
    void FieldEdited(QuantityField& field);
    void ToleranceEdited();
    void MaterialChosen(int index);

    TLineDocument& document_;
    TUnitSystem units_ = TUnitSystem::AsWritten;
    std::vector<std::unique_ptr<QuantityField>> fields_;
    bool showing_ = false; // the fields are being filled from the line, not edited
    bool toleranceUnread_ = false;
    double toleranceShown_ = 0.0;
    QComboBox* unitsCombo_;
    QComboBox* materialCombo_;
    QComboBox* schemeCombo_;
    QLineEdit* toleranceEdit_;
    QLabel* toleranceSign_;
    QSpinBox* layersSpin_;
    TLineSectionPanel* section_;
};
