#include "ui/common/WindowPlacement.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

constexpr int kGap = 10;    // between the main window and a window beside it
constexpr int kStride = 30; // between successive windows
constexpr int kCascade = 8; // successive windows before their positions repeat

enum class Side { Right, Left, Below, Above };
enum class Towards { Right, Left, Down, Up };

bool Covers(const QRect& frame, const QList<QRect>& obstacles)
{
    return std::any_of(obstacles.begin(), obstacles.end(), [&](const QRect& o) { return frame.intersects(o); });
}

qint64 Area(QSize size) { return size.isEmpty() ? 0 : static_cast<qint64>(size.width()) * size.height(); }

qint64 Overlap(const QRect& a, const QRect& b) { return Area(a.intersected(b).size()); }

// The part of the screen on one side of the main window.
QRect Room(Side side, const QRect& main, const QRect& available)
{
    QRect room = available;
    switch (side) {
    case Side::Right:
        room.setLeft(std::max(room.left(), main.right() + 1));
        break;
    case Side::Left:
        room.setRight(std::min(room.right(), main.left() - 1));
        break;
    case Side::Below:
        room.setTop(std::max(room.top(), main.bottom() + 1));
        break;
    case Side::Above:
        room.setBottom(std::min(room.bottom(), main.top() - 1));
        break;
    }
    return room;
}

bool Across(Side side) { return side == Side::Right || side == Side::Left; }

// A frame on one side of the main window, at the wanted size or, when
// `shrink`, as large as that side allows but not under the minimum; kept
// level with the main window's top (or left) edge where the room allows.
// `gap` is what is left between the two.
std::optional<QRect> OnSide(Side side, const QRect& main, const QRect& available, QSize wanted, QSize minimum,
                            bool shrink, int& gap)
{
    const QRect room = Room(side, main, available);
    if (room.isEmpty())
        return std::nullopt;
    // Along: away from the main window; cross: the other way.
    const QSize roomSize = Across(side) ? room.size() : room.size().transposed();
    const QSize want = Across(side) ? wanted : wanted.transposed();
    const QSize least = Across(side) ? minimum : minimum.transposed();
    QSize size = want;
    if (shrink) {
        size.setWidth(std::min(want.width(), std::max(least.width(), roomSize.width() - kGap)));
        size.setHeight(std::min(want.height(), roomSize.height()));
    }
    if (size.width() > roomSize.width() || size.height() > roomSize.height() || size.width() < least.width() ||
        size.height() < least.height())
        return std::nullopt;
    gap = std::min(kGap, roomSize.width() - size.width());
    if (!Across(side))
        size.transpose();

    QRect frame(QPoint(), size);
    if (Across(side)) {
        frame.moveLeft(side == Side::Right ? room.left() + gap : room.right() - gap - size.width() + 1);
        frame.moveTop(std::clamp(main.top(), room.top(), room.bottom() - size.height() + 1));
    } else {
        frame.moveTop(side == Side::Below ? room.top() + gap : room.bottom() - gap - size.height() + 1);
        frame.moveLeft(std::clamp(main.left(), room.left(), room.right() - size.width() + 1));
    }
    return frame;
}

// How far the frame's edge on one side can move out before it leaves the
// screen or meets an obstacle that reaches past that edge (one the frame
// already overlaps stops it at once).
int Reach(const QRect& frame, Towards towards, const QRect& available, const QList<QRect>& obstacles)
{
    const bool sideways = towards == Towards::Right || towards == Towards::Left;
    int reach = 0;
    switch (towards) {
    case Towards::Right:
        reach = available.right() - frame.right();
        break;
    case Towards::Left:
        reach = frame.left() - available.left();
        break;
    case Towards::Down:
        reach = available.bottom() - frame.bottom();
        break;
    case Towards::Up:
        reach = frame.top() - available.top();
        break;
    }
    for (const QRect& o : obstacles) {
        if (o.isEmpty())
            continue;
        const bool inLine = sideways ? o.top() <= frame.bottom() && o.bottom() >= frame.top()
                                     : o.left() <= frame.right() && o.right() >= frame.left();
        if (!inLine)
            continue;
        switch (towards) {
        case Towards::Right:
            if (o.right() > frame.right())
                reach = std::min(reach, o.left() - frame.right() - 1);
            break;
        case Towards::Left:
            if (o.left() < frame.left())
                reach = std::min(reach, frame.left() - o.right() - 1);
            break;
        case Towards::Down:
            if (o.bottom() > frame.bottom())
                reach = std::min(reach, o.top() - frame.bottom() - 1);
            break;
        case Towards::Up:
            if (o.top() < frame.top())
                reach = std::min(reach, frame.top() - o.bottom() - 1);
            break;
        }
    }
    return std::max(reach, 0);
}

// Extends each edge, up to `limit`, as far as it goes without meeting an
// obstacle or leaving the screen.
QRect Grow(QRect frame, QSize limit, const QRect& available, const QList<QRect>& obstacles)
{
    const int wider = std::max(0, limit.width() - frame.width());
    const int right = std::min(wider, Reach(frame, Towards::Right, available, obstacles));
    frame.setRight(frame.right() + right);
    frame.setLeft(frame.left() - std::min(wider - right, Reach(frame, Towards::Left, available, obstacles)));
    const int taller = std::max(0, limit.height() - frame.height());
    const int down = std::min(taller, Reach(frame, Towards::Down, available, obstacles));
    frame.setBottom(frame.bottom() + down);
    frame.setTop(frame.top() - std::min(taller - down, Reach(frame, Towards::Up, available, obstacles)));
    return frame;
}

// The k-th of up to kCascade distinct offsets within `room`: kStride apart
// where the room allows, closer where it is small.
int Offset(int k, int room)
{
    if (room <= 0)
        return 0;
    const int stride = std::clamp(room / (kCascade - 1), 1, kStride);
    return stride * (k % std::min(kCascade, room / stride + 1));
}

// Moves the k-th further window off the first one's place, right and down
// where that way has room; a frame that fills its room gives up a little of
// its size (down to `smallest`) to have some.
QRect Shift(QRect frame, int k, QSize smallest, const QRect& available, const QList<QRect>& obstacles)
{
    if (k == 0)
        return frame;
    const auto reach = [&](Towards towards) { return Reach(frame, towards, available, obstacles); };
    if (reach(Towards::Right) + reach(Towards::Left) + reach(Towards::Down) + reach(Towards::Up) == 0) {
        const int spareWidth = frame.width() - smallest.width();
        const int spareHeight = frame.height() - smallest.height();
        if (spareWidth >= spareHeight && spareWidth > 0)
            frame.setWidth(frame.width() - std::min(kStride, spareWidth));
        else if (spareHeight > 0)
            frame.setHeight(frame.height() - std::min(kStride, spareHeight));
    }
    const auto shift = [&](Towards forward, Towards back) {
        const int ahead = reach(forward);
        const int behind = reach(back);
        return ahead >= kStride || ahead >= behind ? Offset(k, ahead) : -Offset(k, behind);
    };
    frame.translate(shift(Towards::Right, Towards::Left), 0);
    frame.translate(0, shift(Towards::Down, Towards::Up));
    return frame;
}

struct Spot {
    QRect frame;
    qint64 overlap = 0;
};

// The larger frame first, then the smaller overlap; ties go to the right,
// then to the top, so that the result does not depend on the search order.
bool Better(const Spot& a, const Spot& b)
{
    if (Area(a.frame.size()) != Area(b.frame.size()))
        return Area(a.frame.size()) > Area(b.frame.size());
    if (a.overlap != b.overlap)
        return a.overlap < b.overlap;
    if (a.frame.left() != b.frame.left())
        return a.frame.left() > b.frame.left();
    return a.frame.top() < b.frame.top();
}

// The position of a frame of `size` inside `box` that overlaps `main` least.
// Along each axis the overlap's length rises, stays, then falls as the frame
// moves, so it is least at one end of the box: one of its four corners.
Spot LeastOverlap(const QRect& box, QSize size, const QRect& main)
{
    std::optional<Spot> best;
    for (int x : {box.left(), box.right() - size.width() + 1})
        for (int y : {box.top(), box.bottom() - size.height() + 1}) {
            const QRect frame(QPoint(x, y), size);
            const Spot spot{frame, Overlap(frame, main)};
            if (!best || Better(spot, *best))
                best = spot;
        }
    return *best;
}

// Every largest rectangle of `available` clear of the obstacles (and some
// smaller ones): each edge lies on the screen's edge or against an obstacle.
QList<QRect> ClearBoxes(const QRect& available, const QList<QRect>& obstacles)
{
    QList<int> lefts{available.left()}, rights{available.right()}, tops{available.top()}, bottoms{available.bottom()};
    for (const QRect& o : obstacles) {
        if (o.isEmpty())
            continue;
        lefts << o.right() + 1;
        rights << o.left() - 1;
        tops << o.bottom() + 1;
        bottoms << o.top() - 1;
    }
    QList<QRect> boxes;
    for (int left : lefts)
        for (int right : rights)
            for (int top : tops)
                for (int bottom : bottoms) {
                    const QRect box = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(available);
                    if (!box.isEmpty() && !Covers(box, obstacles))
                        boxes << box;
                }
    return boxes;
}

} // namespace

QRect PlaceBeside(const QRect& mainFrame, const QList<QRect>& keepVisible, const QRect& available, QSize wanted,
                  QSize minimum, const QMargins& frameMargins, int step)
{
    const QSize frameWanted = wanted.grownBy(frameMargins);
    const QSize frameMinimum = minimum.boundedTo(wanted).grownBy(frameMargins);
    const int k = (step % kCascade + kCascade) % kCascade;
    const auto client = [&](const QRect& frame) { return frame.marginsRemoved(frameMargins); };

    if (mainFrame.isEmpty()) {
        QRect frame(QPoint(), frameWanted.boundedTo(available.size()));
        frame.moveCenter(available.center());
        if (!Covers(frame, keepVisible))
            return client(Shift(frame, k, frameMinimum.boundedTo(frame.size()), available, keepVisible));
    } else {
        const auto onSide = [&](Side side, bool shrink) -> std::optional<QRect> {
            int gap = 0;
            const std::optional<QRect> frame =
                OnSide(side, mainFrame, available, frameWanted, frameMinimum, shrink, gap);
            if (!frame || Covers(*frame, keepVisible))
                return std::nullopt;
            // Later windows keep clear of the main window and its gap too.
            QList<QRect> obstacles = keepVisible;
            obstacles << mainFrame.marginsAdded(QMargins(gap, gap, gap, gap));
            return Shift(*frame, k, frameMinimum, available, obstacles);
        };
        const auto larger = [&](Side one, Side other) {
            const QSize a = Room(one, mainFrame, available).size();
            const QSize b = Room(other, mainFrame, available).size();
            return (Across(one) ? a.width() >= b.width() : a.height() >= b.height()) ? one : other;
        };
        for (const auto& [side, shrink] :
             {std::pair{Side::Right, false}, std::pair{Side::Left, false},
              std::pair{larger(Side::Right, Side::Left), true}, std::pair{Side::Below, false},
              std::pair{Side::Above, false}, std::pair{larger(Side::Below, Side::Above), true}})
            if (const std::optional<QRect> frame = onSide(side, shrink))
                return client(*frame);
    }

    std::optional<Spot> best;
    for (const QRect& box : ClearBoxes(available, keepVisible)) {
        const Spot spot = LeastOverlap(box, frameMinimum.boundedTo(box.size()), mainFrame);
        if (!best || Better(spot, *best))
            best = spot;
    }
    if (!best) // Nothing on the screen is clear of keepVisible: the minimum at least.
        return client(QRect(available.topLeft(), frameMinimum.boundedTo(available.size())));
    QList<QRect> obstacles = keepVisible;
    obstacles << mainFrame;
    const QRect frame = Grow(best->frame, frameWanted, available, obstacles);
    // One already under the minimum gives up a little more for later ones to stand apart.
    const bool underMinimum = frame.width() < frameMinimum.width() || frame.height() < frameMinimum.height();
    const QSize smallest = underMinimum
                               ? (frame.size() - QSize(kStride, kStride)).expandedTo(QSize(1, 1).grownBy(frameMargins))
                               : frameMinimum;
    return client(Shift(frame, k, smallest, available, keepVisible));
}
