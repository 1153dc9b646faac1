#include "ui/main/ListRows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

TListRowDelegate::TListRowDelegate(QObject* parent, int rowHeight, int indent)
    : QStyledItemDelegate(parent)
    , rowHeight_(rowHeight)
    , indent_(indent)
{}

namespace {

// The Latin glyphs that reach highest and lowest: accented capitals, tails,
// the underscore, brackets.
const QString Extremes = QStringLiteral("ÅÉÎÇÑ|_gjpqy()[]{}");

struct TLineExtent {
    int above; // pixels above the baseline
    int below; // pixels below it, the baseline's own row included
};

// The line a font needs: its ascent and descent, or further where the ink of
// the extreme glyphs reaches beyond them.
TLineExtent LineExtent(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(Extremes);
    return {std::max(metrics.ascent(), -ink.top()), std::max(metrics.descent(), ink.bottom() + 1)};
}

} // namespace

QFont TListRowDelegate::FittedFont(const QFont& font, int height)
{
    QFont fitted = font;
    const auto fits = [height](const QFont& candidate) {
        const TLineExtent extent = LineExtent(candidate);
        return extent.above + extent.below <= height;
    };
    // Faces differ in how far their accents, tails and underscores reach;
    // the pixel size gives way, the row height does not.
    int pixelSize = fitted.pixelSize() > 0 ? fitted.pixelSize() : QFontMetrics(fitted).height();
    while (pixelSize > 1 && !fits(fitted))
        fitted.setPixelSize(--pixelSize);
    return fitted;
}

QStyleOptionViewItem TListRowDelegate::Indented(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem indented(option);
    initStyleOption(&indented, index);
    indented.rect.setLeft(option.rect.left() + indent_ * index.data(LevelRole).toInt());
    return indented;
}

QRect TListRowDelegate::TextRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyleOptionViewItem indented = Indented(option, index);
    const QWidget* widget = indented.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &indented, widget);
    // The margin the style keeps inside that place when it draws the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    text.adjust(margin, 0, -margin, 0);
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
    const int width = natural.width() - QFontMetrics(indented.font).horizontalAdvance(indented.text) +
                      metrics.horizontalAdvance(indented.text);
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
    style->drawControl(QStyle::CE_ItemViewItem, &indented, painter, widget);

    const QFont font = FittedFont(indented.font, textRect.height());
    const QFontMetrics metrics(font);
    const TLineExtent extent = LineExtent(font);
    const QPalette::ColorGroup group = !(indented.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (indented.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
    const QPalette::ColorRole role =
        (indented.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const int baseline = textRect.top() + (textRect.height() - extent.above - extent.below) / 2 + extent.above;

    painter->save();
    painter->setFont(font);
    painter->setPen(indented.palette.color(group, role));
    painter->drawText(QPoint(textRect.left(), baseline),
                      metrics.elidedText(text, indented.textElideMode, textRect.width()));
    painter->restore();
}
