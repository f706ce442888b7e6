// The result list: fixed-height one-line rows, the row marked by a click, text that reads on the rows under
// every colour scheme, no scroll bars, and rows a screen reader can read.
#include <QAccessible>
#include <QKeySequence>
#include <QTest>

#include "FlatTestSupport.h"
#include "TFlatListBox.h"

using FlatTest::pixel;

namespace {

constexpr int RowHeight = 17;

// The list as the window has it, except that rows and background differ so that each can be told apart.
TFlatListBox* makeList(QWidget& window) {
    window.resize(240, 160);
    auto* list = new TFlatListBox(&window);
    list->setGeometry(10, 10, 200, 120);
    QFont font = list->font();
    font.setPixelSize(12);
    list->setFont(font);
    list->setColor(clMoneyGreen);
    list->setColorItemsRect(clYellow);
    list->setColorItemsSelect(clTeal);
    return list;
}

// Top of a row in the list's own coordinates: below the one-pixel border.
int rowTop(int row, int rowHeight = RowHeight) {
    return 1 + row * rowHeight;
}

void clickRow(TFlatListBox& list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      QPoint(50, row * RowHeight + RowHeight / 2));
}

// Whether the pixel differs clearly from the background, as text does.
bool isInk(const QImage& image, int x, int y, const QColor& background) {
    const QColor c = pixel(image, x, y);
    return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
               std::abs(c.blue() - background.blue()) >
           120;
}

// The bounding box of the text drawn on `band` (list coordinates).
QRect inkBounds(const QImage& image, const QRect& band, const QColor& background) {
    QRect bounds;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (isInk(image, x, y, background)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace

class TFlatListBoxTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAreItemHeightHigh_data();
    void rowsAreItemHeightHigh();
    void marksClickedRowUntilRowsChange_data();
    void marksClickedRowUntilRowsChange();
    void textReadsOnRowsUnderEveryScheme_data();
    void textReadsOnRowsUnderEveryScheme();
    void placesTextOnItsRow_data();
    void placesTextOnItsRow();
    void keepsLongRowOnOneLine();
    void showsNoScrollBars_data();
    void showsNoScrollBars();
    void readsRowsToScreenReaders();
};

void TFlatListBoxTest::rowsAreItemHeightHigh_data() {
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("short rows") << QStringList{"甲", "乙", "丙"};
    QTest::newRow("empty rows") << QStringList{"", "乙", ""};
    QTest::newRow("very long row") << QStringList{QString("很长的一行 ").repeated(40), "乙"};
    QTest::newRow("row with a line break") << QStringList{"第一行\n第二行", "乙"};
}

void TFlatListBoxTest::rowsAreItemHeightHigh() {
    QFETCH(QStringList, rows);

    QWidget window;
    TFlatListBox* list = makeList(window);
    list->addItems(rows);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (int row = 0; row < rows.size(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        QCOMPARE(rect.top(), row * RowHeight);
        QCOMPARE(rect.height(), RowHeight);
        QCOMPARE(rect.width(), list->viewport()->width());
    }
}

void TFlatListBoxTest::marksClickedRowUntilRowsChange_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("marked");  // -1: none

    QTest::newRow("nothing more") << "" << 1;
    QTest::newRow("click on the marked row again") << "click row 1" << 1;
    QTest::newRow("Ctrl-click on the marked row") << "ctrl-click row 1" << 1;
    QTest::newRow("click below the last row") << "click row 5" << 1;
    QTest::newRow("click on another row") << "click row 2" << 2;
    QTest::newRow("cleared and refilled") << "refill" << -1;
    QTest::newRow("a row added") << "add" << -1;
    // Keys reach the list once a click has given it the focus; none of them moves or removes the mark. Space
    // would mark the list's current row, so it comes after Down has moved that off the marked row.
    for (const char* keys : {"Down", "Up", "End", "Home", "PgDown", "Down, Space", "Ctrl+Space", "Ctrl+A"})
        QTest::addRow("key %s", keys) << QString("key ") + keys << 1;
    QTest::newRow("typing a row's start") << "type 丙" << 1;
}

void TFlatListBoxTest::marksClickedRowUntilRowsChange() {
    QFETCH(QString, then);
    QFETCH(int, marked);

    QWidget window;
    TFlatListBox* list = makeList(window);
    const QStringList rows{"甲", "乙", "丙"};
    list->addItems(rows);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    clickRow(*list, 1);
    if (then == "click row 1") clickRow(*list, 1);
    if (then == "ctrl-click row 1") clickRow(*list, 1, Qt::ControlModifier);
    if (then == "click row 5") clickRow(*list, 5);
    if (then == "click row 2") clickRow(*list, 2);
    if (then == "refill") {
        list->clear();
        list->addItems(rows);
    }
    if (then == "add") list->addItem("丁");
    if (then.startsWith("key ")) {
        const QKeySequence keys(then.mid(4));
        for (int k = 0; k < keys.count(); ++k)
            QTest::keyClick(list, keys[k].key(), keys[k].keyboardModifiers());
    }
    // A key that types a character, as a Chinese keyboard layout sends it.
    if (then.startsWith("type ")) QTest::sendKeyEvent(QTest::Click, list, Qt::Key_unknown, then.mid(5), {});

    const QImage image = FlatTest::screenshot(*list);
    const int x = list->width() - 4;
    for (int row = 0; row < 3; ++row) {
        const QColor fill = row == marked ? clTeal : clYellow;
        QCOMPARE(pixel(image, x, rowTop(row)), fill);
        QCOMPARE(pixel(image, x, rowTop(row) + RowHeight - 1), fill);
    }
    if (marked >= 0) {
        // The text is antialiased, so its strokes are near white rather than exactly white.
        bool whiteText = false;
        for (int y = rowTop(marked); y < rowTop(marked) + RowHeight; ++y)
            for (int x = 1; x < 40; ++x) whiteText = whiteText || pixel(image, x, y).lightness() > 200;
        QVERIFY(whiteText);
    }
    const int belowRows = rowTop(list->count()) + 5;
    QCOMPARE(pixel(image, x, belowRows), clMoneyGreen);
    QCOMPARE(pixel(image, 0, belowRows), clFlatBorder);
    QCOMPARE(pixel(image, x, 0), clFlatBorder);
}

void TFlatListBoxTest::textReadsOnRowsUnderEveryScheme_data() {
    QTest::addColumn<int>("scheme");

    using namespace FlatTest;
    for (int scheme : {Light, Dark, HighContrast}) QTest::addRow("%s", schemeName(scheme)) << scheme;
}

// The rows' fills are the list's own, so their text is black, and white on the marked row, under any scheme.
void TFlatListBoxTest::textReadsOnRowsUnderEveryScheme() {
    QFETCH(int, scheme);

    FlatTest::SchemeInUse desktop(scheme);
    QWidget window;
    TFlatListBox* list = makeList(window);
    list->addItems({"HHHH", "HHHH", "HHHH"});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    clickRow(*list, 1);

    const QImage image = FlatTest::screenshot(*list);
    for (int row = 0; row < 3; ++row) {
        const bool marked = row == 1;
        const QColor fill = marked ? clTeal : clYellow, text = marked ? clWhite : clBlack;
        const QString wrong = FlatTest::checkInk(image, QRect(1, rowTop(row), 60, RowHeight), fill, text);
        QVERIFY2(wrong.isEmpty(), qPrintable(QString("row %1: ").arg(row) + wrong));
    }
}

void TFlatListBoxTest::placesTextOnItsRow_data() {
    QTest::addColumn<int>("itemHeight");

    QTest::newRow("17 px rows") << 17;
    QTest::newRow("40 px rows") << 40;
}

void TFlatListBoxTest::placesTextOnItsRow() {
    QFETCH(int, itemHeight);

    QWidget window;
    TFlatListBox* list = makeList(window);
    list->setItemHeight(itemHeight);
    list->addItems({"HHHH", "HHHH"});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = FlatTest::screenshot(*list);
    const QRect text = inkBounds(image, QRect(1, rowTop(0, itemHeight), 100, itemHeight), clYellow);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.left() >= 3 && text.left() <= 6,
             qPrintable(QString("text starts at x=%1").arg(text.left())));
    const int rowMiddle = rowTop(0, itemHeight) + itemHeight / 2;
    QVERIFY2(std::abs(text.center().y() - rowMiddle) <= 3,
             qPrintable(QString("text centre y=%1, row middle y=%2").arg(text.center().y()).arg(rowMiddle)));
    // The second row's text sits the same way one row further down.
    QCOMPARE(inkBounds(image, QRect(1, rowTop(1, itemHeight), 100, itemHeight), clYellow),
             text.translated(0, itemHeight));
}

// A row too long for the box keeps its start where a short row has it and runs to the right edge: no
// wrapping onto further lines and no "…" at the end.
void TFlatListBoxTest::keepsLongRowOnOneLine() {
    QWidget window;
    TFlatListBox* list = makeList(window);
    const QString start = "HH HH HH";
    list->addItems({start, start + QString(" HH").repeated(80)});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = FlatTest::screenshot(*list);
    const QRect shortText = inkBounds(image, QRect(1, rowTop(0), 100, RowHeight), clYellow);
    QVERIFY(!shortText.isEmpty());
    for (int y = 0; y < RowHeight; ++y)
        for (int x = 1; x <= shortText.right(); ++x)
            QCOMPARE(pixel(image, x, rowTop(1) + y), pixel(image, x, rowTop(0) + y));

    const int right = list->width() - 2;
    const QRect end = inkBounds(image, QRect(right - 12, rowTop(1), 13, RowHeight), clYellow);
    QVERIFY(!end.isEmpty());
    QCOMPARE(end.top(), shortText.top() + RowHeight);
}

void TFlatListBoxTest::showsNoScrollBars_data() {
    QTest::addColumn<bool>("switchedOnFirst");

    QTest::newRow("as built") << false;
    QTest::newRow("switched off by the form") << true;
}

void TFlatListBoxTest::showsNoScrollBars() {
    QFETCH(bool, switchedOnFirst);

    QWidget window;
    TFlatListBox* list = makeList(window);
    if (switchedOnFirst) {
        list->setScrollBars(true);
        list->setScrollBars(false);
    }
    for (int row = 0; row < 20; ++row) list->addItem(QString("第%1行 ").arg(row).repeated(10));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = FlatTest::screenshot(*list);
    const int w = list->width(), h = list->height();
    // Where a vertical or a horizontal scroll bar would be, the rows go on.
    QCOMPARE(pixel(image, w - 3, rowTop(0) + 1), clYellow);
    QCOMPARE(pixel(image, w - 3, rowTop(5) + 1), clYellow);
    QCOMPARE(pixel(image, w / 2 + 40, h - 3), clYellow);
    QCOMPARE(pixel(image, w / 2 + 40, h - 1), clFlatBorder);
}

void TFlatListBoxTest::readsRowsToScreenReaders() {
    QWidget window;
    TFlatListBox* list = makeList(window);
    list->addItems({"甲", "", "丙"});

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::List);
    QCOMPARE(accessible->childCount(), 3);
    QCOMPARE(accessible->child(0)->text(QAccessible::Name), QStringLiteral("甲"));
    QCOMPARE(accessible->child(2)->text(QAccessible::Name), QStringLiteral("丙"));
}

int runListBoxTests(int argc, char** argv) {
    TFlatListBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TFlatListBoxTest.moc"
