#pragma once
// The small toolkit pieces both windows are built from: the form font, a
// panel with optional bevels and a centred caption, the picture control, and
// the glyphs of the OK and Close buttons.

#include <QIcon>
#include <QLabel>
#include <QStringList>
#include <QSvgRenderer>
#include <QWidget>

#include "ui/common/ScreenCentre.h"

// The forms' font family at a pixel size; where the family is not installed
// the first installed of FormFontSubstitutes stands in, else a face of the
// system's choosing.
QFont FormFont(int pixelSize, bool bold = false, bool italic = false);
QStringList FormFontSubstitutes();

// Sets the text colour of a widget (labels and group boxes use WindowText,
// buttons ButtonText, edit boxes Text).
void SetTextColour(QWidget* widget, const QColor& colour);

enum class TBevel { None, Raised, Lowered };

// A panel: an outer and an inner bevel of the given width around a caption
// centred in the panel. With no bevels it is a label panel. Takes no focus.
// A caption wider than the panel is drawn condensed, at its pixel size, so
// that it shows whole in whatever face the system substituted.
class TPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent, TBevel outer = TBevel::None, TBevel inner = TBevel::None, int bevelWidth = 1);

    // Width taken by the bevels on each side.
    int BevelExtent() const;
    // The area inside the bevels, where the caption goes.
    QRect CaptionArea() const;
    // The panel's font, condensed as far as the caption needs to fit.
    QFont CaptionFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevel outer_;
    TBevel inner_;
    int bevelWidth_;
    // CaptionFont's last answer and what it was worked out for.
    mutable QFont fittedFont_;
    mutable QString fittedFor_;
};

// The picture control: draws its SVG at natural size, centred, unscaled, so a
// picture larger than the control has its edges cut off.
class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(QWidget* parent, const QString& resource);
    QSize PictureSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer renderer_;
};

// Glyphs of the two bitmap-button kinds.
QIcon CheckMarkIcon();
QIcon CloseDoorIcon();
