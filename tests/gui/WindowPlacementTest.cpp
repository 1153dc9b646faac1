// Where the results viewer opens beside the main window, on screens from
// 640x480 to 3840x2160: always on the screen, never over "Go" or "Close",
// clear of the main window where the screen has room, and later viewers
// apart from the first. Pure geometry: no windows are shown.

#include <QtTest>

#include <limits>
#include <optional>

#include "ui/common/WindowPlacement.h"

namespace {

// The main window's fixed client size and its two buttons (ui/Form1.cpp).
const QSize kMainClient(635, 434);
const QRect kGo(40, 343, 100, 30);
const QRect kClose(40, 386, 100, 30);
// The viewer's own size and the smallest it is still usable at.
const QSize kWanted(900, 680);
const QSize kMinimum(640, 480);
// A typical window manager's decoration: borders of 8 px, a 30 px caption.
const QMargins kDecoration(8, 30, 8, 8);

enum class MainAt { Centred, LeftEdge, RightEdge };

struct Scene {
    QRect available;
    QRect mainFrame;
    QList<QRect> buttons;
    QMargins margins;
};

// The main window with its frame's top left at `frameTopLeft`.
Scene SceneAt(const QRect& available, QPoint frameTopLeft, bool framed)
{
    Scene scene;
    scene.available = available;
    scene.margins = framed ? kDecoration : QMargins();
    scene.mainFrame = QRect(frameTopLeft, kMainClient.grownBy(scene.margins));
    const QPoint client = frameTopLeft + QPoint(scene.margins.left(), scene.margins.top());
    scene.buttons = {kGo.translated(client), kClose.translated(client)};
    return scene;
}

// Centred as CentreOnScreen does it (the frame moved to the screen's centre
// less half the client size), or against the left or right edge at that height.
Scene SceneOf(const QRect& available, MainAt where, bool framed)
{
    QPoint at = available.center() - QPoint(kMainClient.width() / 2, kMainClient.height() / 2);
    const int frameWidth = kMainClient.width() + (framed ? kDecoration.left() + kDecoration.right() : 0);
    if (where == MainAt::LeftEdge)
        at.setX(available.left());
    else if (where == MainAt::RightEdge)
        at.setX(available.right() - frameWidth + 1);
    return SceneAt(available, at, framed);
}

QRect Place(const Scene& scene, int step)
{
    return PlaceBeside(scene.mainFrame, scene.buttons, scene.available, kWanted, kMinimum, scene.margins, step);
}

bool CoversAny(const QRect& frame, const QList<QRect>& rects)
{
    for (const QRect& r : rects)
        if (frame.intersects(r))
            return true;
    return false;
}

qint64 OverlapArea(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<qint64>(both.width()) * both.height();
}

// Whether a frame of `size` fits clear of the main window on some side of it.
bool RoomBesideOrAboveOrBelow(const Scene& s, QSize size)
{
    const QRect& a = s.available;
    const QRect& m = s.mainFrame;
    const bool tallEnough = a.height() >= size.height();
    const bool wideEnough = a.width() >= size.width();
    return (tallEnough && (a.right() - m.right() >= size.width() || m.left() - a.left() >= size.width())) ||
           (wideEnough && (a.bottom() - m.bottom() >= size.height() || m.top() - a.top() >= size.height()));
}

// Tries every position of a frame of `size` on the screen, pixel by pixel,
// and returns the least overlap with the main window of those that leave
// the buttons uncovered; none if the buttons leave no such position.
std::optional<qint64> LeastOverlapByTrial(const Scene& s, QSize size)
{
    std::optional<qint64> least;
    for (int y = s.available.top(); y + size.height() - 1 <= s.available.bottom(); ++y)
        for (int x = s.available.left(); x + size.width() - 1 <= s.available.right(); ++x) {
            const QRect frame(QPoint(x, y), size);
            if (CoversAny(frame, s.buttons))
                continue;
            const qint64 overlap = OverlapArea(frame, s.mainFrame);
            if (!least || overlap < *least)
                least = overlap;
        }
    return least;
}

QString Describe(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

Q_DECLARE_METATYPE(MainAt)

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void everyScreen_data();
    void everyScreen();
    void handComputed_data();
    void handComputed();
    void positionsRepeatAfterEightViewers();
    void otherRectanglesToKeepVisibleAreKeptVisibleToo();
    void withoutAMainWindowTheViewerIsCentred();
};

void WindowPlacementTest::everyScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<MainAt>("where");
    QTest::addColumn<bool>("framed");
    const QList<std::pair<const char*, QRect>> screens{
        {"640x480", QRect(0, 0, 640, 480)},
        {"800x600", QRect(0, 0, 800, 600)},
        {"1024x768", QRect(0, 0, 1024, 768)},
        {"1280x1024", QRect(0, 0, 1280, 1024)},
        {"1600x1000", QRect(0, 0, 1600, 1000)},
        {"1920x1080", QRect(0, 0, 1920, 1080)},
        {"3840x2160", QRect(0, 0, 3840, 2160)},
        {"1080x1920 portrait", QRect(0, 0, 1080, 1920)},
        // A second screen right of a first one, under a 28 px panel.
        {"1280x1024 at x 1920 with a panel", QRect(1920, 28, 1280, 996)},
    };
    const QList<std::pair<const char*, MainAt>> places{
        {"centred", MainAt::Centred}, {"at the left edge", MainAt::LeftEdge}, {"at the right edge", MainAt::RightEdge}};
    for (const auto& [screen, available] : screens)
        for (const auto& [place, where] : places)
            for (bool framed : {false, true})
                QTest::addRow("%s, main %s, %s", screen, place, framed ? "framed" : "bare")
                    << available << where << framed;
}

void WindowPlacementTest::everyScreen()
{
    QFETCH(QRect, available);
    QFETCH(MainAt, where);
    QFETCH(bool, framed);
    const Scene s = SceneOf(available, where, framed);
    const QSize frameMinimum = kMinimum.grownBy(s.margins);
    const QSize frameWanted = kWanted.grownBy(s.margins);
    const bool roomClear = RoomBesideOrAboveOrBelow(s, frameMinimum);
    const std::optional<qint64> leastOverlap = LeastOverlapByTrial(s, frameMinimum);

    QList<QPoint> seen;
    for (int step = 0; step <= 3; ++step) {
        const QRect client = Place(s, step);
        const QRect frame = client.marginsAdded(s.margins);
        const QByteArray what = QStringLiteral("step %1: %2").arg(step).arg(Describe(frame)).toUtf8();
        QVERIFY2(s.available.contains(frame), what);
        QVERIFY2(!CoversAny(frame, s.buttons), what);
        if (roomClear)
            QVERIFY2(!frame.intersects(s.mainFrame), what);
        if (leastOverlap) {
            QVERIFY2(client.width() >= kMinimum.width() && client.height() >= kMinimum.height(), what);
            // Where it must overlap, the first viewer overlaps least.
            if (!roomClear && step == 0)
                QCOMPARE(OverlapArea(frame, s.mainFrame), *leastOverlap);
        }
        QVERIFY2(!seen.contains(frame.topLeft()), what);
        seen << frame.topLeft();
    }

    // The first viewer whole on the right where it fits, else whole on the left.
    const QRect first = Place(s, 0).marginsAdded(s.margins);
    const bool tallEnough = s.available.height() >= frameWanted.height();
    if (tallEnough && s.available.right() - s.mainFrame.right() >= frameWanted.width()) {
        QCOMPARE(first.size(), frameWanted);
        QVERIFY(first.left() > s.mainFrame.right());
    } else if (tallEnough && s.mainFrame.left() - s.available.left() >= frameWanted.width()) {
        QCOMPARE(first.size(), frameWanted);
        QVERIFY(first.right() < s.mainFrame.left());
    }
}

void WindowPlacementTest::handComputed_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("mainAt");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<int>("step");
    QTest::addColumn<QRect>("expected");

    // Centred: the frame's top left is the screen's centre less (317, 217).

    // 3840x2160: centre (1919, 1079), main frame (1602, 862) 651x472, right
    // edge 2252. Right of it 1587 px, room for the 916x718 frame: 10 px gap,
    // left 2263, top level with the main window's, 862; client +8, +30.
    // Next viewer: 661 px to spare on the right, 580 below: 30 px each way.
    QTest::newRow("3840x2160 centred, framed: right, whole")
        << QRect(0, 0, 3840, 2160) << QPoint(1602, 862) << true << 0 << QRect(2271, 892, 900, 680);
    QTest::newRow("3840x2160 centred, framed: right, whole, second viewer")
        << QRect(0, 0, 3840, 2160) << QPoint(1602, 862) << true << 1 << QRect(2301, 922, 900, 680);

    // 1920x1080 bare: centre (959, 539), main (642, 322)-(1276, 755). Right
    // 643 px, left 642: neither takes 900, so the right one shrinks: 643 - 10
    // is under 640, so 640 wide with a 3 px gap, at 1280; the full 680 high
    // at the main window's top, 322. Next viewer: nothing to spare across,
    // 1079 - 1001 = 78 px below: eight places 78 / 7 = 11 px apart.
    QTest::newRow("1920x1080 centred, bare: right, shrunk")
        << QRect(0, 0, 1920, 1080) << QPoint(642, 322) << false << 0 << QRect(1280, 322, 640, 680);
    QTest::newRow("1920x1080 centred, bare: right, shrunk, second viewer")
        << QRect(0, 0, 1920, 1080) << QPoint(642, 322) << false << 1 << QRect(1280, 333, 640, 680);

    // 1600x1000, main against the right edge: frame (949, 282)-(1599, 753).
    // Right: none; left 949 px takes 916 with the 10 px gap: right edge 938,
    // left 23; top 282 (282 + 718 = 1000 just fits).
    QTest::newRow("1600x1000 main at the right edge, framed: left, whole")
        << QRect(0, 0, 1600, 1000) << QPoint(949, 282) << true << 0 << QRect(31, 312, 900, 680);

    // 1080x1920 portrait bare: centre (539, 959), main (222, 742)-(856, 1175).
    // Sides 222 and 223 px; below 744 takes 680 with the gap: top 1186; left
    // as the main window's where the screen allows: 1080 - 900 = 180.
    QTest::newRow("1080x1920 centred, bare: below, whole")
        << QRect(0, 0, 1080, 1920) << QPoint(222, 742) << false << 0 << QRect(180, 1186, 900, 680);
    // Framed: main (222, 742)-(872, 1213); below 706 px is short of 718,
    // above 742 is not: bottom 741 - 10 = 731, top 14; left 1080 - 916 = 164.
    QTest::newRow("1080x1920 centred, framed: above, whole")
        << QRect(0, 0, 1080, 1920) << QPoint(222, 742) << true << 0 << QRect(172, 44, 900, 680);

    // 900x1600 bare: centre (449, 799), main (132, 582)-(766, 1015). Sides
    // 132 and 133; below 584 and above 582, neither 680: below shrinks to
    // 584 - 10 = 574 high, top 1026, the full 900 wide at 0.
    QTest::newRow("900x1600 centred, bare: below, shrunk")
        << QRect(0, 0, 900, 1600) << QPoint(132, 582) << false << 0 << QRect(0, 1026, 900, 574);

    // 1100x520 bare: centre (549, 259), main (232, 42)-(866, 475), Go from
    // x 272 to 371. No side holds 640x480. Across, the overlap is 408 at x 0
    // and 407 at x 460; down, every y from 0 to 40 covers all 434 rows, and
    // ties go to the top. Below y 479 the main window has ended (475), so the
    // frame grows down to the screen's bottom without more overlap: 520 high.
    QTest::newRow("1100x520 centred, bare: least overlap, grown")
        << QRect(0, 0, 1100, 520) << QPoint(232, 42) << false << 0 << QRect(460, 0, 640, 520);

    // 1024x768 framed: centre (511, 383), main (194, 166)-(844, 637), Go
    // (242, 539)-(341, 568), Close down to 611. No side has 656x518. The
    // 656x518 frame over x 0..368, y 0..250: its horizontal overlap with the
    // main window is x + 462 up to x 189, 845 - x from 194, so 462 at x 0
    // and 477 at 368; vertical y + 352 up to y 120, 638 - y from 166. Clear
    // of the buttons needs y <= 21 or x >= 342: 462 * 352 at (0, 0) beats
    // 477 * 352 at (368, 0). Growing any edge adds overlap: minimum size.
    // Next viewer: 368 px to spare on the right (30 px), then 21 px above
    // Go: eight places 3 px apart.
    QTest::newRow("1024x768 centred, framed: least overlap")
        << QRect(0, 0, 1024, 768) << QPoint(194, 166) << true << 0 << QRect(8, 30, 640, 480);
    QTest::newRow("1024x768 centred, framed: least overlap, second viewer")
        << QRect(0, 0, 1024, 768) << QPoint(194, 166) << true << 1 << QRect(38, 33, 640, 480);

    // 800x600 framed: centre (399, 299), main (82, 82)-(732, 553), Go
    // (130, 455)-(229, 484), Close (130, 498)-(229, 527). The 656x518 frame
    // cannot miss both: its y would have to end above 455 or its x start
    // past 229 (at most 144). Largest clear: above Go, 800x455, holding
    // 656x455 (298480 px) against 570x518 right of the buttons (295260);
    // at x 0 the overlap 574 px across is least (589 at x 144). Next viewer:
    // 144 px to spare across, eight places 20 px apart.
    QTest::newRow("800x600 centred, framed: under the minimum")
        << QRect(0, 0, 800, 600) << QPoint(82, 82) << true << 0 << QRect(8, 30, 640, 417);
    QTest::newRow("800x600 centred, framed: under the minimum, second viewer")
        << QRect(0, 0, 800, 600) << QPoint(82, 82) << true << 1 << QRect(28, 30, 640, 417);
}

void WindowPlacementTest::handComputed()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, mainAt);
    QFETCH(bool, framed);
    QFETCH(int, step);
    QFETCH(QRect, expected);
    QCOMPARE(Place(SceneAt(available, mainAt, framed), step), expected);
}

void WindowPlacementTest::positionsRepeatAfterEightViewers()
{
    const Scene s = SceneOf(QRect(0, 0, 3840, 2160), MainAt::Centred, true);
    QList<QPoint> first;
    for (int step = 0; step < 8; ++step) {
        const QPoint at = Place(s, step).topLeft();
        QVERIFY2(!first.contains(at), qPrintable(QStringLiteral("step %1").arg(step)));
        first << at;
    }
    for (int step = 8; step < 16; ++step)
        QCOMPARE(Place(s, step).topLeft(), first[step - 8]);
}

void WindowPlacementTest::otherRectanglesToKeepVisibleAreKeptVisibleToo()
{
    // Something to keep visible just right of the main window turns the
    // viewer to the left, where it fits as well.
    Scene s = SceneOf(QRect(0, 0, 3840, 2160), MainAt::Centred, true);
    const QRect beside(s.mainFrame.right() + 100, s.mainFrame.top() + 100, 50, 50);
    s.buttons << beside;
    for (int step = 0; step <= 3; ++step) {
        const QRect frame = Place(s, step).marginsAdded(s.margins);
        QVERIFY2(!CoversAny(frame, s.buttons), qPrintable(Describe(frame)));
        QVERIFY2(frame.right() < s.mainFrame.left(), qPrintable(Describe(frame)));
        QCOMPARE(frame.size(), kWanted.grownBy(s.margins));
    }
}

void WindowPlacementTest::withoutAMainWindowTheViewerIsCentred()
{
    const QRect available(0, 0, 1920, 1080);
    const QRect frame =
        PlaceBeside(QRect(), {}, available, kWanted, kMinimum, kDecoration, 0).marginsAdded(kDecoration);
    QCOMPARE(frame.size(), kWanted.grownBy(kDecoration));
    QCOMPARE(frame.center(), available.center());
}

QTEST_APPLESS_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
