#pragma once
// The line window's section: solid, hollow (its bore given as a diameter,
// a wall or an SDR, insulated or convecting) or layered, the layers in a
// table of their own, one row a layer from the inside out. Every change is
// one undoable change of the line, through the document's commands on the
// section. A text that does not read stays in its field or cell, marked,
// with the reason beside it, and the line keeps its last good value.

#include <QGroupBox>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "line/Line.h"
#include "ui/line/LineParts.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TLineDocument;

namespace LinePart {
// The section's parts; its quantities' fields are Field and Problem of their keys.
inline const TLinePart<QComboBox> SectionKind{"section.kind"};
inline const TLinePart<QComboBox> BoreGiven{"section.bore given"};
inline const TLinePart<QComboBox> BoreCondition{"section.bore condition"};
inline const TLinePart<QTableWidget> LayerTable{"section.layers"};
inline const TLinePart<QLabel> LayerProblem{"section.layers reason"};
inline const TLinePart<QPushButton> AddLayer{"section.add"};
inline const TLinePart<QPushButton> RemoveLayer{"section.remove"};
inline const TLinePart<QPushButton> MoveLayerUp{"section.up"};
inline const TLinePart<QPushButton> MoveLayerDown{"section.down"};
} // namespace LinePart

// The layer table's columns: the layer's keys (its name first), then its
// material's library name and properties, as LineKeys describes them.
struct TLayerColumn {
    const TLineKey* Key;
    bool OfMaterial; // a [material] key applied to the layer
};
std::span<const TLayerColumn> LayerColumns();
// The column of a key of the layer or of its material by its name, or -1.
int LayerColumnOf(std::string_view name);

class TLineSectionPanel final : public QGroupBox {
    Q_OBJECT
public:
    TLineSectionPanel(TLineDocument& document, QWidget* parent);
    ~TLineSectionPanel() override;

    // The document's line shown in units; rewrite: every text anew (the
    // units or the whole line changed).
    void ShowLine(TUnitSystem units, bool rewrite);
    void Forget();
    void MarkProblem(const std::optional<TLineProblem>& problem);
    // Why the first text that does not read cannot be used, with its
    // caption; empty when every one reads.
    QString UnreadReason() const;

signals:
    void UnreadChanged();
    void AnswersWanted();

private:
    struct Field;
    struct Unread {
        QString Text;
        QString Error;
        QString Shown; // the cell's value as it showed when the text was typed over it
    };

    QWidget* BuildBore();
    QWidget* BuildLayers();
    void AddField(QWidget* parent, QGridLayout* grid, int row, const TLineKey& key);
    void ShowFields(bool rewrite);
    void ShowLayers();
    void ShowLayerCell(int row, int column);
    void ShowLayerProblem();
    void KindChosen(int index);
    void BoreGivenChosen(int index);
    void FieldEdited(Field& field);
    void CellEdited(int row, int column);
    void MaterialChosen(int row, int index);
    QString LineText(int row, int column) const;
    void SetUnread(int row, int column, const std::optional<Unread>& unread);
    void RefuseCell(int row, int column, const QString& text, const QString& error,
                    const std::optional<Unread>& before);
    void Change(TLine line, const QString& what);
    int CurrentLayer() const;

    TLineDocument& document_;
    TUnitSystem units_ = TUnitSystem::AsWritten;
    bool showing_ = false;
    std::vector<std::unique_ptr<Field>> fields_;
    std::map<std::pair<int, int>, Unread> unread_;
    std::optional<TLineProblem> problem_;
    std::size_t shownLayers_ = 0;
    QComboBox* kindCombo_;
    QWidget* bore_;
    QComboBox* boreGiven_;
    QComboBox* boreCondition_;
    QWidget* layers_;
    QTableWidget* table_;
    QLabel* tableSign_;
    QLabel* tableProblem_;
    QPushButton* addLayer_;
    QPushButton* removeLayer_;
    QPushButton* upLayer_;
    QPushButton* downLayer_;
};
