/*
 * Draws list rows at a fixed height, each indented by its LevelRole level, with the text drawn
 * here in a font shrunk until it fits the row. sizeHint and paint both go through Indented for the
 * shifted rectangle and FittedFont for the font. The width reported therefore matches the text as
 * painted.
 */
#include "ui/ListRows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

TListRowDelegate::TListRowDelegate(QObject* parent, int rowHeight, int indent)
    : QStyledItemDelegate(parent), rowHeight_(rowHeight), indent_(indent)
{
}

// The starting pixel size is the font's own or, for a point-sized font, its metrics height. It
// drops one pixel at a time. For example, a 20-pixel row and a font whose ascent plus descent is
// 23 shrink until that sum is at most 20.
QFont TListRowDelegate::FittedFont(const QFont& font, int height)
{
    QFont fitted = font;
    const auto fits = [height](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        return metrics.ascent() + metrics.descent() <= height;
    };
    if (fits(fitted))
        return fitted;
    // Faces differ in how much room below the baseline their tails and
    // underscores take; the pixel size gives way, the row height does not.
    int pixelSize = fitted.pixelSize() > 0 ? fitted.pixelSize() : QFontMetrics(fitted).height();
    // The loop stops at one pixel, so a font that still does not fit is returned as it stands.
    while (pixelSize > 1 && !fits(fitted))
        fitted.setPixelSize(--pixelSize);
    return fitted;
}

QStyleOptionViewItem TListRowDelegate::Indented(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem indented(option);
    initStyleOption(&indented, index);
    // The left edge moves by indent_ per level: level 2 with an indent of 16 starts 32 pixels in.
    // An item without LevelRole reads as level 0.
    indented.rect.setLeft(option.rect.left() + indent_ * index.data(LevelRole).toInt());
    return indented;
}

QRect TListRowDelegate::TextRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyleOptionViewItem indented = Indented(option, index);
    const QWidget* widget = indented.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &indented, widget);
    // The text rectangle takes the full row height, so the text is centred in the whole row rather
    // than in the style's text box.
    text.setTop(option.rect.top());
    text.setBottom(option.rect.bottom());
    return text;
}

QSize TListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyleOptionViewItem indented = Indented(option, index);
    const QFontMetrics metrics(FittedFont(indented.font, rowHeight_));
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    // The style's width for the decoration and margins, with the text as drawn.
    const int width = natural.width() - QFontMetrics(indented.font).horizontalAdvance(indented.text)
        + metrics.horizontalAdvance(indented.text);
    // The height is always rowHeight_. The width adds the indent because the natural hint came
    // from the unindented option.
    return {width + indent_ * index.data(LevelRole).toInt(), rowHeight_};
}

void TListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem indented = Indented(option, index);
    const QWidget* widget = indented.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = TextRect(option, index);
    const QString text = indented.text;

    // The style draws the selection, the icon and the focus frame; the text
    // is drawn here, so that it is placed by the fitted font's own metrics.
    indented.text.clear();
    // With its text cleared, the style draws only the background, selection, icon and focus frame.
    style->drawControl(QStyle::CE_ItemViewItem, &indented, painter, widget);

    const QFont font = FittedFont(indented.font, textRect.height());
    const QFontMetrics metrics(font);
    // Disabled takes precedence over active and inactive.
    const QPalette::ColorGroup group = !(indented.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (indented.state & QStyle::State_Active)                               ? QPalette::Active
                                                                                : QPalette::Inactive;
    const QPalette::ColorRole role =
        (indented.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    // Centres the ascent-plus-descent box in the row, rounding down. A 20-pixel row with ascent 12
    // and descent 4 puts the baseline at top + 2 + 12 = top + 14.
    const int baseline = textRect.top() + (textRect.height() - metrics.ascent() - metrics.descent()) / 2
        + metrics.ascent();

    // Saving and restoring keeps this font and pen from reaching whatever the painter draws next.
    painter->save();
    painter->setFont(font);
    painter->setPen(indented.palette.color(group, role));
    painter->drawText(QPoint(textRect.left(), baseline),
                      metrics.elidedText(text, indented.textElideMode, textRect.width()));
    painter->restore();
}
