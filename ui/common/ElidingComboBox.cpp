/*
 * Paints the closed box's text elided in the middle to the width of the edit field, while tooltips
 * and the open list carry whole texts. The constructor sets up a plain delegate with unelided list
 * entries. It hooks the model's insert, change and reset signals to FollowEntries, which copies
 * each entry's text into its tooltip. showPopup widens the list to its longest entry.
 */
#include "ui/common/ElidingComboBox.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

TElidingComboBox::TElidingComboBox(QWidget* parent) : QComboBox(parent)
{
    // A plain list in place of the menu-like popup: that one elides its
    // entries to the box's width whatever the list's own setting.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setTextElideMode(Qt::ElideNone);
    // This covers a change of selection; the model signals below cover an edit of the current
    // entry's text.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
    const auto follow = [this] { FollowEntries(); };
    connect(model(), &QAbstractItemModel::rowsInserted, this, follow);
    // Setting tooltips in FollowEntries fires dataChanged again, but the inequality check makes
    // that second pass write nothing, so the calls do not repeat.
    connect(model(), &QAbstractItemModel::dataChanged, this, follow);
    connect(model(), &QAbstractItemModel::modelReset, this, follow);
}

void TElidingComboBox::FollowEntries()
{
    // Each entry's tooltip is its whole text, for an open list narrower than
    // the screen allows.
    for (int index = 0; index < count(); ++index)
        if (itemData(index, Qt::ToolTipRole).toString() != itemText(index))
            setItemData(index, itemText(index), Qt::ToolTipRole);
    setToolTip(currentText());
}

QRect TElidingComboBox::TextArea() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect area = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The edit field includes the icon, so the text starts after the icon's width plus 4 pixels.
    if (!option.currentIcon.isNull())
        area.setLeft(area.left() + option.iconSize.width() + 4);
    return area;
}

QString TElidingComboBox::ShownText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, TextArea().width());
}

void TElidingComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow are drawn first; the label is then drawn over them with the elided text.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TElidingComboBox::showPopup()
{
    QAbstractItemView* list = view();
    // Adds room for both frame edges and a scroll bar, so the longest entry is not clipped when a
    // bar shows. The list is never narrower than the box.
    const int frame = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(std::max(width(), list->sizeHintForColumn(0) + frame));
    QComboBox::showPopup();
}
