// Texts that must show whole, in each face the program may end up with: the
// rows of the folder and file lists within their item heights, the label
// panels' captions within their panels, and long mount points in the drive
// selector.

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QtTest>

#include <memory>

#include "GuiTestSupport.h"
#include "platform/DecimalSymbol.h"
#include "ui/main/Controls.h"
#include "ui/main/F_Form.h"
#include "ui/main/FolderChoosers.h"
#include "ui/main/Form1.h"
#include "ui/main/ListRows.h"

namespace {

// File and folder names with tails, underscores and accented capitals.
const char* const Names[] = {"a_b_file.txt", "gjpqy.dat", "container_info.json", "ÅÉÎ_Qgjpqy"};

// An empty family: the form font as the system resolves it.
const QString FormFace;
// A family nobody has: the system's own choice, as on a machine without any
// of the substitutes.
const QString SystemChoice = QStringLiteral("No Such Face At All");

// The faces to check: the form font, each installed substitute, the system's choice.
QStringList Faces()
{
    QStringList faces{FormFace};
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : FormFontSubstitutes())
        if (installed.contains(family))
            faces.append(family);
    faces.append(SystemChoice);
    return faces;
}

QString FaceName(const QString& face) { return face.isEmpty() ? QStringLiteral("form font") : face; }

// font in the given face, everything else kept.
QFont InFace(QFont font, const QString& face)
{
    if (!face.isEmpty()) {
        font.setFamilies({face});
        font.setStyleHint(QFont::SansSerif);
    }
    return font;
}

// The rectangle covering every pixel with some ink (alpha above zero) in the
// columns from left on; empty when there is none.
QRect Ink(const QImage& image, int left = 0)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// All the ink within area.
qint64 InkAmount(const QImage& image, const QRect& area)
{
    qint64 amount = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            amount += qAlpha(image.pixel(x, y));
    return amount;
}

QImage Transparent(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class WindowTextFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { SetDecimalSymbol(std::nullopt); }

    void listRowShowsEveryGlyphWithinItsHeight_data();
    void listRowShowsEveryGlyphWithinItsHeight();
    void captionShowsWholeInItsPanel_data();
    void captionShowsWholeInItsPanel();
    void driveSelectorElidesLongMountPointsInTheMiddle();
    void driveSelectorOpensWideEnoughForEveryMountPoint();

private:
    std::unique_ptr<TScratchFolder> scratch;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TFinishForm> finishForm;
};

void WindowTextFitTest::initTestCase()
{
    SetDecimalSymbol('.');
    QVERIFY2(!QFontDatabase::families().isEmpty(), "no fonts installed");
}

void WindowTextFitTest::init()
{
    scratch = std::make_unique<TScratchFolder>();
    QVERIFY(scratch->IsValid());
    for (const char* name : Names) {
        QFile file(scratch->FilePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(QDir(scratch->Path()).mkdir(QString::fromUtf8(name) + QStringLiteral("_dir")));
    }
    form = std::make_unique<TForm1>();
    finishForm = std::make_unique<TFinishForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void WindowTextFitTest::cleanup()
{
    finishForm.reset();
    form.reset();
    scratch.reset();
}

void WindowTextFitTest::listRowShowsEveryGlyphWithinItsHeight_data()
{
    QTest::addColumn<bool>("folderList");
    QTest::addColumn<QString>("face");
    for (const QString& face : Faces()) {
        QTest::addRow("file list, %s", qPrintable(FaceName(face))) << false << face;
        QTest::addRow("folder list, %s", qPrintable(FaceName(face))) << true << face;
    }
}

void WindowTextFitTest::listRowShowsEveryGlyphWithinItsHeight()
{
    QFETCH(bool, folderList);
    QFETCH(QString, face);
    QListWidget* list =
        folderList ? static_cast<QListWidget*>(form->DirectoryListBox1) : static_cast<QListWidget*>(form->FileListBox1);
    const int itemHeight = folderList ? 16 : 12;
    list->setFont(InFace(list->font(), face));
    auto* delegate = dynamic_cast<TListRowDelegate*>(list->itemDelegate());
    QVERIFY(delegate);

    int checked = 0;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const QString text = item->text();
        if (!text.contains(QStringLiteral("gjpqy")) && !text.contains(QLatin1Char('_')))
            continue;
        const QModelIndex index = list->model()->index(row, 0);
        QCOMPARE(list->visualItemRect(item).height(), itemHeight);

        // The row drawn alone, with a row's height of room above and below.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.font = list->font();
        option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = list->textElideMode();
        option.rect = QRect(0, itemHeight, list->visualItemRect(item).width(), itemHeight);
        QCOMPARE(delegate->sizeHint(option, index).height(), itemHeight);
        QImage image = Transparent({option.rect.width(), 3 * itemHeight});
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, index);
        }

        const QRect textRect = delegate->TextRect(option, index);
        QVERIFY(option.rect.contains(textRect));
        const QFont drawn = TListRowDelegate::FittedFont(list->font(), textRect.height());
        const QFontMetrics metrics(drawn);
        QVERIFY2(metrics.ascent() + metrics.descent() <= textRect.height(),
                 qPrintable(QStringLiteral("%1 at %2 px: ascent %3 + descent %4 > %5")
                                .arg(QFontInfo(drawn).family())
                                .arg(drawn.pixelSize())
                                .arg(metrics.ascent())
                                .arg(metrics.descent())
                                .arg(textRect.height())));
        QVERIFY2(drawn.pixelSize() >= 9, "still legible");
        QVERIFY(drawn.pixelSize() <= list->font().pixelSize());

        const QRect ink = Ink(image, textRect.left());
        const QString where = QStringLiteral("\"%1\": ink at %2..%3, row at %4..%5")
                                  .arg(text)
                                  .arg(ink.top())
                                  .arg(ink.bottom())
                                  .arg(option.rect.top())
                                  .arg(option.rect.bottom());
        QVERIFY2(!ink.isEmpty(), qPrintable(where));
        QVERIFY2(option.rect.contains(ink), qPrintable(where));
        // Nothing of the text was cut off: its ink is as tall as its glyphs.
        const QRect glyphs = metrics.tightBoundingRect(text);
        QVERIFY2(ink.height() >= glyphs.height() - 1,
                 qPrintable(where + QStringLiteral(", glyphs %1 high").arg(glyphs.height())));
        ++checked;
    }
    QCOMPARE(checked, static_cast<int>(std::size(Names)));
}

void WindowTextFitTest::captionShowsWholeInItsPanel_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("face");
    const char* const panels[] = {"Panel1", "Panel2", "Panel3",  "Panel4",  "Panel5",  "Panel6",  "Panel7",
                                  "Panel8", "Panel9", "Panel10", "Panel11", "Panel13", "Panel14", "FinishForm.Panel2"};
    for (const QString& face : Faces())
        for (const char* panel : panels)
            QTest::addRow("%s, %s", panel, qPrintable(FaceName(face))) << QString::fromLatin1(panel) << face;
}

void WindowTextFitTest::captionShowsWholeInItsPanel()
{
    QFETCH(QString, panel);
    QFETCH(QString, face);
    const bool ofDialog = panel.startsWith(QStringLiteral("FinishForm."));
    QWidget* window = ofDialog ? static_cast<QWidget*>(finishForm.get()) : form.get();
    auto* shown = window->findChild<TPanel*>(ofDialog ? panel.mid(11) : panel);
    QVERIFY(shown);
    const QFont requested = InFace(shown->font(), face);
    shown->setFont(requested);

    const QFont caption = shown->CaptionFont();
    const QRect area = shown->CaptionArea();
    const int natural = QFontMetrics(requested).horizontalAdvance(shown->text());
    QCOMPARE(caption.pixelSize(), requested.pixelSize());
    QCOMPARE(caption.weight(), requested.weight());
    QVERIFY2(QFontMetrics(caption).horizontalAdvance(shown->text()) <= area.width(),
             qPrintable(QStringLiteral("\"%1\" is %2 px wide at stretch %3 in %4 px")
                            .arg(shown->text())
                            .arg(QFontMetrics(caption).horizontalAdvance(shown->text()))
                            .arg(caption.stretch())
                            .arg(area.width())));
    if (natural <= area.width())
        QVERIFY2(caption == requested, "a caption that fits keeps its font");

    // Drawn: all of the caption's ink is inside the caption's area. The same
    // caption drawn with room to spare is the reference.
    QImage image = Transparent(shown->size());
    shown->render(&image, {}, {}, QWidget::DrawChildren);
    constexpr int Room = 40;
    QImage reference = Transparent(shown->size() + QSize(2 * Room, 2 * Room));
    {
        QPainter painter(&reference);
        painter.setFont(caption);
        painter.setPen(Qt::black);
        painter.drawText(area.translated(Room, Room), int(shown->alignment()), shown->text());
    }
    const qint64 inside = InkAmount(image, area);
    const qint64 whole = InkAmount(reference, reference.rect());
    QVERIFY(whole > 0);
    QVERIFY2(inside == whole,
             qPrintable(QStringLiteral("\"%1\": %2 of %3 of its ink shown").arg(shown->text()).arg(inside).arg(whole)));
}

void WindowTextFitTest::driveSelectorElidesLongMountPointsInTheMiddle()
{
    TDriveComboBox* drives = form->DriveComboBox1;
    QCOMPARE(drives->size(), QSize(130, 18));
    const QIcon icon = drives->style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QStringList mounts{QStringLiteral("/srv/measurements/run1"), QStringLiteral("/srv/measurements/run2")};
    for (const QString& mount : mounts)
        drives->addItem(icon, mount, mount);

    QStringList shownTexts;
    QList<QImage> pictures;
    for (const QString& mount : mounts) {
        drives->setCurrentIndex(drives->findData(mount));
        const QString shown = drives->ShownText();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("/s")) && shown.endsWith(mount.right(1)), qPrintable(shown));
        QVERIFY(drives->fontMetrics().horizontalAdvance(shown) < drives->width());
        QCOMPARE(drives->toolTip(), mount);
        QCOMPARE(drives->itemData(drives->currentIndex(), Qt::ToolTipRole).toString(), mount);
        QCOMPARE(drives->itemText(drives->currentIndex()), mount);
        shownTexts.append(shown);
        pictures.append(drives->grab().toImage());
    }
    QVERIFY2(shownTexts[0] != shownTexts[1], qPrintable(shownTexts.join(QStringLiteral(" | "))));
    QVERIFY2(pictures[0] != pictures[1], "the two mount points look the same");

    // A short one is shown as it is.
    drives->setCurrentIndex(drives->findData(QStringLiteral("/")));
    QCOMPARE(drives->ShownText(), QStringLiteral("/"));
    QCOMPARE(drives->toolTip(), QStringLiteral("/"));
}

void WindowTextFitTest::driveSelectorOpensWideEnoughForEveryMountPoint()
{
    TDriveComboBox* drives = form->DriveComboBox1;
    drives->showPopup();
    // Opening reads the mounts again: a long one stands in where this machine has none.
    const QString longest = QStringLiteral("/srv/measurements/campaign-2026/run1");
    if (drives->findData(longest) < 0) {
        drives->hidePopup();
        drives->addItem(drives->style()->standardIcon(QStyle::SP_DriveHDIcon), longest, longest);
        drives->TElidingComboBox::showPopup();
    }
    QAbstractItemView* list = drives->view();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->textElideMode(), Qt::ElideNone);
    for (int row = 0; row < drives->count(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const int needed = list->sizeHintForIndex(index).width();
        QVERIFY2(needed > drives->fontMetrics().horizontalAdvance(drives->itemText(row)) + drives->iconSize().width(),
                 qPrintable(drives->itemText(row)));
        QVERIFY2(list->visualRect(index).width() >= needed, qPrintable(drives->itemText(row)));
        QCOMPARE(drives->itemData(row, Qt::ToolTipRole).toString(), drives->itemText(row));
    }
    drives->hidePopup();
}

QTEST_MAIN(WindowTextFitTest)
#include "WindowTextFitTest.moc"
