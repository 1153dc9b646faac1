/*
 * Builds the shared form pieces: a font whose family falls back to a fixed list of substitute
 * faces, a text-colour helper, a bevelled caption panel, a centred SVG picture, and two icons
 * painted on small transparent pixmaps. The panel's paint draws its caption in the font
 * CaptionFont fits to the area inside the bevels, then draws the bevels from the outside in, each
 * one shrinking the rectangle for the next. CaptionFont keeps its last answer, keyed by font,
 * width and text, so repeated paints skip the measuring.
 */
#include "ui/main/Controls.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

QStringList FormFontSubstitutes()
{
    // Its metric-compatible free face first, then narrow faces, since the
    // captions were fitted to its narrow Latin letters; the system's own
    // choice comes after these.
    return {QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"), QStringLiteral("DejaVu Sans Condensed"),
            QStringLiteral("Liberation Sans Narrow")};
}

QFont FormFont(int pixelSize, bool bold, bool italic)
{
    const QString family = QStringLiteral("ＭＳ Ｐゴシック");
    // The substitution table is process-wide, so this static initialiser registers the list only
    // once, on the first call, however many fonts are made afterwards.
    static const bool substitutesInserted = [&family] {
        QFont::insertSubstitutions(family, FormFontSubstitutes());
        return true;
    }();
    (void)substitutesInserted;
    // Every attribute is set explicitly so that a control never inherits the
    // weight or slant of its parent (the group box caption is bold italic).
    QFont font(family);
    // The SansSerif hint lets font matching prefer a sans face when neither the family nor any
    // listed substitute is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(false);
    return font;
}

// All three roles are set, so labels, buttons and edit boxes get the colour whichever role they
// draw their text with.
void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Disabled texts keep the palette's grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
    }
    widget->setPalette(palette);
}

TPanel::TPanel(QWidget* parent, TBevel outer, TBevel inner, int bevelWidth)
    : QLabel(parent)
    , outer_(outer)
    , inner_(inner)
    , bevelWidth_(bevelWidth)
{
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
}

// Each bevel other than None adds one bevelWidth_ per side. With width 1, a Raised outer and a
// Lowered inner bevel give 2, a single bevel gives 1, and no bevels give 0.
int TPanel::BevelExtent() const { return bevelWidth_ * ((outer_ != TBevel::None) + (inner_ != TBevel::None)); }

QRect TPanel::CaptionArea() const
{
    const int bevels = BevelExtent();
    // Shrinks the area by the extent on all four sides. A 309-wide contents rectangle with one
    // 1-pixel bevel leaves 307 for the caption.
    return contentsRect().adjusted(bevels, bevels, -bevels, -bevels);
}

QFont TPanel::CaptionFont() const
{
    const QFont requested = font();
    const int available = CaptionArea().width();
    // The key joins the font's key, the available width and the text, so a change to any of the
    // three causes a refit.
    const QString key = requested.key() + QLatin1Char('|') + QString::number(available) + QLatin1Char('|') + text();
    if (key == fittedFor_)
        return fittedFont_;
    QFont fitted = requested;
    const int natural = QFontMetrics(requested).horizontalAdvance(text());
    // Only a caption wider than a positive area is narrowed. Because natural exceeds available,
    // which exceeds 0, the division below never divides by zero. A zero width keeps the requested
    // font.
    if (natural > available && available > 0) {
        // Hinting makes the width not quite proportional to the stretch:
        // start from the proportional guess and narrow until it fits.
        constexpr int NarrowestStretch = 50;
        // The integer guess is floored at 50: a natural 400 px in 300 available gives 75, and 400
        // in 150 gives 37, which is raised to 50. The loop then lowers the stretch one step at a
        // time and stops at 50, whether or not the text fits there.
        int stretch = std::max(NarrowestStretch, 100 * available / natural);
        fitted.setStretch(stretch);
        while (stretch > NarrowestStretch && QFontMetrics(fitted).horizontalAdvance(text()) > available)
            fitted.setStretch(--stretch);
    }
    // The cache is stored even when no narrowing was needed, so an unchanged caption is not
    // measured again.
    fittedFont_ = fitted;
    fittedFor_ = key;
    return fitted;
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!text().isEmpty()) {
        painter.setFont(CaptionFont());
        style()->drawItemText(&painter, CaptionArea(), int(alignment()), palette(), isEnabled(), text(),
                              foregroundRole());
    }
    QRect area = rect();
    // The outer bevel goes on the full rectangle and the inner one a bevelWidth_ further in. A
    // None bevel is skipped without shrinking the rectangle, so a lone inner bevel sits at the
    // edge.
    for (TBevel bevel : {outer_, inner_}) {
        if (bevel == TBevel::None)
            continue;
        qDrawShadePanel(&painter, area, palette(), bevel == TBevel::Lowered, bevelWidth_);
        area.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    }
}

TImage::TImage(QWidget* parent, const QString& resource) : QWidget(parent), renderer_(resource)
{
    setFocusPolicy(Qt::NoFocus);
}

QSize TImage::PictureSize() const { return renderer_.defaultSize(); }

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize picture = PictureSize();
    // Halves the spare space. A picture larger than the control gives negative offsets, so it
    // overhangs both sides equally and is cut off there.
    const QPoint topLeft((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    renderer_.render(&painter, QRectF(topLeft, picture));
}

namespace {

QIcon PaintedIcon(void (*paint)(QPainter&))
{
    // Each glyph is drawn with antialiasing onto an 18 by 18 transparent pixmap, in that pixmap's
    // coordinates.
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return QIcon(pixmap);
}

} // namespace

QIcon CheckMarkIcon()
{
    return PaintedIcon([](QPainter& painter) {
        QPainterPath tick;
        // A three-point path, stroked with round caps and joins by a 3-pixel green pen.
        tick.moveTo(2.5, 9.5);
        tick.lineTo(7.0, 14.5);
        tick.lineTo(15.5, 3.5);
        painter.setPen(QPen(QColor(0, 128, 0), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    });
}

QIcon CloseDoorIcon()
{
    return PaintedIcon([](QPainter& painter) {
        // A door frame with the door swung half open.
        painter.setPen(QPen(QColor(60, 60, 60), 1.0));
        painter.setBrush(QColor(230, 230, 230));
        painter.drawRect(QRectF(3.5, 1.5, 10, 15));
        QPolygonF door({QPointF(3.5, 1.5), QPointF(10.0, 3.5), QPointF(10.0, 17.0), QPointF(3.5, 16.5)});
        painter.setBrush(QColor(128, 128, 0));
        painter.drawPolygon(door);
        painter.setBrush(QColor(255, 255, 0));
        painter.drawEllipse(QPointF(8.5, 10.0), 0.9, 0.9);
    });
}
