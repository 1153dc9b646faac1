#pragma once
// Where a further top-level window (the results viewer) opens relative to the
// main window, so that the main window's buttons stay in reach. Geometry only:
// no widgets, no screens; the caller passes what the window system reports.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

// Returns the client geometry (what QWidget::setGeometry takes) of a window of
// client size `wanted`, never smaller than `minimum` where the screen allows.
// Its frame (client plus `frameMargins`) always lies inside `available`, and
// never covers a rectangle of `keepVisible`. All rectangles are global. The
// first rule that fits wins:
//  1. right of `mainFrame`, else left of it, at the wanted size, 10 px apart
//     where there is room, top edges level where the screen allows;
//  2. on the wider of those two sides, shrunk to fit, if that is at least
//     `minimum`;
//  3. below, else above, at the wanted size; then the taller of the two,
//     shrunk to fit, if at least `minimum`;
//  4. at the minimum size where it overlaps `mainFrame` least, then grown
//     towards the wanted size where growing adds no overlap;
//  5. where even the minimum cannot keep `keepVisible` uncovered: the largest
//     frame up to the minimum that can, placed as in 4.
// `step` 0 is the first window; 1, 2, ... move a window 30 px right and down
// (less where the room is smaller, left or up where only that way has room),
// wrapping after 8, so that no two open windows hide each other exactly;
// where a window fills its room it is made a little smaller to make room.
// An empty `mainFrame` (no main window) centres the window on `available`.
QRect PlaceBeside(const QRect& mainFrame, const QList<QRect>& keepVisible, const QRect& available, QSize wanted,
                  QSize minimum, const QMargins& frameMargins, int step);
