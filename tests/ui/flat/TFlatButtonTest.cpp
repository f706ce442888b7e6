// The picture button: face and edge at rest, under the mouse and held down, where the glyph lands,
// and that a click leaves the keyboard focus alone.
#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "FlatTestSupport.h"
#include "TFlatButton.h"

using FlatTest::pixel;

namespace {

// DraggedOff: pressed, then the pointer moved off with the button held; DraggedBack: and back on.
enum State { AtRest, UnderMouse, HeldDown, DraggedOff, DraggedBack };

// The first row of paintsFaceAndEdge expects this as the face of a button with no colour set, so
// it has to differ from the colours the other rows expect.
const QColor ParentBackground{64, 64, 64};

// Every glyph column has its own colour, so a pixel tells which column landed on it.
QColor glyphColumnColor(int column) {
    // Red rises as green falls, so neighbouring columns differ in two channels. The glyph's
    // columns 0 to 234 keep both within 0 to 255: column 16 gives (16, 239, 100).
    return QColor(column, 255 - column, 100);
}

// A 235×46 glyph (in logical pixels) made at the given device pixel ratio.
QPixmap makeGlyph(int ratio) {
    QImage image(235 * ratio, 46 * ratio, QImage::Format_RGB32);
    // Integer division gives all device columns of one logical column the same colour: at ratio 2,
    // device columns 32 and 33 both take the colour of column 16. The same expected colours
    // therefore serve both ratios.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) image.setPixelColor(x, y, glyphColumnColor(x / ratio));
    QPixmap glyph = QPixmap::fromImage(image);
    // Without the ratio, the 2x picture would count as 470×92 logical pixels instead of 235×46,
    // and centring would put it elsewhere.
    glyph.setDevicePixelRatio(ratio);
    return glyph;
}

// The window's parent: its background is the palette's Dark colour.
void makeParent(QWidget& parent) {
    parent.resize(300, 100);
    parent.setBackgroundRole(QPalette::Dark);
    parent.setAutoFillBackground(true);
    QPalette dark = parent.palette();
    dark.setColor(QPalette::Dark, ParentBackground);
    parent.setPalette(dark);
}

// The parent owns the button. At 201 pixels wide it is 34 narrower than the glyph, so centring
// gives the glyph a negative left origin.
TFlatButton* makeButton(QWidget& parent) {
    auto* button = new TFlatButton(&parent);
    button->setGeometry(20, 20, 201, 49);
    return button;
}

// Goes through the real mouse events that lead to the state, and leaves the left button pressed
// for the last three states; the caller releases it. A failed QVERIFY here returns only from this
// helper, so callers must check currentTestFailed() before going on.
void enterState(QWidget& parent, TFlatButton& button, int state) {
    FlatTest::parkPointer();
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    if (state == AtRest) {
        QVERIFY(!button.underMouse());
        return;
    }
    QTest::mouseMove(&button, QPoint(100, 20));
    QVERIFY(button.underMouse());
    if (state != UnderMouse) QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(100, 20));
    // Row 65 is below the 49-pixel-high button but still inside the parent, at 20 + 65 = 85 of its
    // 100 rows.
    if (state == DraggedOff || state == DraggedBack) QTest::mouseMove(&button, QPoint(100, 65));
    if (state == DraggedBack) QTest::mouseMove(&button, QPoint(100, 20));
    // Dragged off, the button must read as up although the mouse button is still pressed.
    QCOMPARE(button.isDown(), state == HeldDown || state == DraggedBack);
}

}  // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name plus
// _data. Each run builds its own widgets, so no state passes from row to row through them.
class TFlatButtonTest : public QObject {
    Q_OBJECT

private slots:
    void paintsFaceAndEdge_data();
    void paintsFaceAndEdge();
    void placesGlyphLikeClassicButtons_data();
    void placesGlyphLikeClassicButtons();
    void clickLeavesTheFocusWhereItWas();
    void readsAsNamedButton();
};

void TFlatButtonTest::paintsFaceAndEdge_data() {
    QTest::addColumn<QColor>("color");  // invalid: left unset
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("topAndLeft");
    QTest::addColumn<QColor>("bottomAndRight");

    QTest::newRow("at rest, parent's colour")
        << QColor() << int(AtRest) << ParentBackground << clFlatBorder << clFlatBorder;
    QTest::newRow("at rest, own colour") << clTeal << int(AtRest) << clTeal << clFlatBorder << clFlatBorder;
    // Under the mouse the edge is raised, white above and black below; held down, the two colours
    // swap.
    QTest::newRow("under the mouse") << clTeal << int(UnderMouse) << clFlatButtonFocused << clWhite
                                     << clBlack;
    QTest::newRow("held down") << clTeal << int(HeldDown) << clFlatButtonDown << clBlack << clWhite;
    // Dragged off, the button goes back to its resting look, not to the one it has under the
    // mouse.
    QTest::newRow("held, dragged off") << clTeal << int(DraggedOff) << clTeal << clFlatBorder << clFlatBorder;
    QTest::newRow("held, dragged off and back")
        << clTeal << int(DraggedBack) << clFlatButtonDown << clBlack << clWhite;
}

void TFlatButtonTest::paintsFaceAndEdge() {
    QFETCH(QColor, color);
    QFETCH(int, state);
    QFETCH(QColor, face);
    QFETCH(QColor, topAndLeft);
    QFETCH(QColor, bottomAndRight);

    QWidget parent;
    makeParent(parent);
    TFlatButton* button = makeButton(parent);
    if (color.isValid()) button->setColor(color);
    enterState(parent, *button, state);
    if (QTest::currentTestFailed()) return;

    const QImage image = FlatTest::screenshot(*button);
    // The samples are one point of the face and one near the middle of each side, away from the
    // corners where the two edge colours meet. The last column is 200 and the last row 48.
    QCOMPARE(pixel(image, 100, 20), face);
    QCOMPARE(pixel(image, 100, 0), topAndLeft);
    QCOMPARE(pixel(image, 0, 20), topAndLeft);
    QCOMPARE(pixel(image, 100, 48), bottomAndRight);
    QCOMPARE(pixel(image, 200, 20), bottomAndRight);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 20));
}

void TFlatButtonTest::placesGlyphLikeClassicButtons_data() {
    QTest::addColumn<int>("ratio");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QPoint>("origin");

    // (201 - 235 + 1) / 2 = -16 and (49 - 46 + 1) / 2 = 2; held down it moves one pixel right and down.
    QTest::newRow("at rest") << 1 << false << QPoint(-16, 2);
    QTest::newRow("held down") << 1 << true << QPoint(-15, 3);
    // The origin is in logical pixels, so a picture with twice the pixels must land in the same
    // place.
    QTest::newRow("2x picture at rest") << 2 << false << QPoint(-16, 2);
    QTest::newRow("2x picture held down") << 2 << true << QPoint(-15, 3);
}

void TFlatButtonTest::placesGlyphLikeClassicButtons() {
    QFETCH(int, ratio);
    QFETCH(bool, held);
    QFETCH(QPoint, origin);

    QWidget parent;
    makeParent(parent);
    TFlatButton* button = makeButton(parent);
    button->setColor(clTeal);
    button->setGlyph(makeGlyph(ratio));
    enterState(parent, *button, held ? HeldDown : AtRest);
    if (QTest::currentTestFailed()) return;

    const QImage image = FlatTest::screenshot(*button);
    // The glyph has 46 rows, so it spans rows 2 to 47 at rest and 3 to 48 held down, where it
    // reaches the button's last row.
    const int glyphTop = origin.y(), glyphBottom = origin.y() + 45;
    // The outermost columns are included because the glyph is wider than the button and must cover
    // its side edges too. At rest, x = 0 shows glyph column 0 + 16 = 16 and x = 200 shows column
    // 216.
    for (int x : {0, 1, 100, 199, 200}) {
        const QColor expected = glyphColumnColor(x - origin.x());
        QCOMPARE(pixel(image, x, glyphTop), expected);
        QCOMPARE(pixel(image, x, glyphBottom), expected);
    }
    const QColor face = held ? clFlatButtonDown : clTeal;
    // Every glyph row looks alike, so only the face showing just above the glyph proves that it
    // starts no higher than expected.
    QCOMPARE(pixel(image, 100, glyphTop - 1), face);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 20));
}

void TFlatButtonTest::clickLeavesTheFocusWhereItWas() {
    QWidget parent;
    makeParent(parent);
    TFlatButton* button = makeButton(parent);
    auto* field = new QLineEdit(&parent);
    field->setGeometry(20, 75, 100, 21);
    parent.show();
    parent.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the focus checks would
    // mean nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    field->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(100, 20));

    // Shows that the click did reach the button; otherwise an unchanged focus would prove nothing.
    QCOMPARE(clicked.count(), 1);
    // The user goes on typing where they were.
    QVERIFY(field->hasFocus());
}

// The button has no text set, so the name a screen reader gets has to come from the accessible
// name.
void TFlatButtonTest::readsAsNamedButton() {
    TFlatButton button;
    button.setAccessibleName(QStringLiteral("开始配对"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("开始配对"));
}

// Needs the QApplication that main creates first, since the tests build widgets.
int runButtonTests(int argc, char** argv) {
    TFlatButtonTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TFlatButtonTest.moc"
