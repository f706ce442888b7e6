// The group box: its fill, its border and what its labels show behind their text.
#include <QLabel>
#include <QTest>

#include "FlatTestSupport.h"
#include "TFlatGroupBox.h"

using FlatTest::pixel;

// Paints a group box with a label on a yellow window and samples the picture at the box's four
// sides, just inside its corner and within the label. The table varies border style and
// transparency, and the same expected inside colour serves box and label, so a label painting a
// background of its own would fail.
class TFlatGroupBoxTest : public QObject {
    Q_OBJECT

private slots:
    void paintsFillAndBorder_data();
    void paintsFillAndBorder();
};

void TFlatGroupBoxTest::paintsFillAndBorder_data() {
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("otherSides");
    QTest::addColumn<QColor>("inside");

    QTest::newRow("full border") << int(TFlatGroupBox::brFull) << false << clPurple << clPurple << clTeal;
    // Without side lines the fill runs to the box's edge, so the other three sides expect teal.
    QTest::newRow("only the top line")
        << int(TFlatGroupBox::brOnlyTopLine) << false << clPurple << clTeal << clTeal;
    // Transparency drops the fill but not the border.
    QTest::newRow("transparent") << int(TFlatGroupBox::brFull) << true << clPurple << clPurple << clYellow;
}

void TFlatGroupBoxTest::paintsFillAndBorder() {
    QFETCH(int, border);
    QFETCH(bool, transparent);
    QFETCH(QColor, top);
    QFETCH(QColor, otherSides);
    QFETCH(QColor, inside);

    QWidget window;
    window.resize(100, 80);
    window.setAutoFillBackground(true);
    QPalette yellow = window.palette();
    yellow.setColor(QPalette::Window, clYellow);
    window.setPalette(yellow);
    auto* box = new TFlatGroupBox(&window);
    box->setGeometry(10, 10, 60, 40);
    box->setColor(clTeal);
    box->setColorBorder(clPurple);
    box->setBorder(TFlatGroupBox::BorderStyle(border));
    box->setTransparent(transparent);
    auto* label = new QLabel(QStringLiteral("星座"), box);
    label->setGeometry(5, 5, 50, 30);

    // Takes the whole window, not just the box, so that the yellow behind a transparent box is in
    // the picture.
    const QImage image = FlatTest::screenshot(window);
    const int x = box->x(), y = box->y();
    QCOMPARE(pixel(image, x + 30, y), top);
    QCOMPARE(pixel(image, x, y + 20), otherSides);
    QCOMPARE(pixel(image, x + 59, y + 20), otherSides);
    QCOMPARE(pixel(image, x + 30, y + 39), otherSides);
    // Past the border but before the label, which starts 5 pixels in.
    QCOMPARE(pixel(image, x + 2, y + 2), inside);
    // Inside the label, away from its text.
    QCOMPARE(pixel(image, x + label->x() + 48, y + label->y() + 28), inside);
}

int runGroupBoxTests(int argc, char** argv) {
    TFlatGroupBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TFlatGroupBoxTest.moc"
