#pragma once
// Rows of the folder and file lists: a fixed height, an indent per level, and
// a text whose every glyph fits the row, whichever face the system chose for
// the list's font.

#include <QFont>
#include <QStyledItemDelegate>

class TListRowDelegate : public QStyledItemDelegate {
public:
    // The row's level (a number) is held in this role; each level indents by
    // indent pixels.
    static constexpr int LevelRole = Qt::UserRole + 1;

    TListRowDelegate(QObject* parent, int rowHeight, int indent);

    // The font a row's text is drawn in: font itself where its line (ascent
    // and descent, or the ink of accented capitals and tails where that
    // reaches further) fits height, else the largest smaller pixel size whose
    // line does.
    static QFont FittedFont(const QFont& font, int height);

    // Where the text of the row at option.rect goes: the style's place for
    // it across, the whole row down.
    QRect TextRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QStyleOptionViewItem Indented(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int rowHeight_;
    int indent_;
};
