// The text field: its fill at rest, in use and under the mouse, its border, the colour of its text under
// every colour scheme, and typing through an input method.
#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>

#include "FlatTestSupport.h"
#include "TFlatEdit.h"
#include "TFlatGroupBox.h"

using FlatTest::pixel;

namespace {

// Puts flat text fields into small windows, moves the focus and the mouse as a table row asks, and
// compares screenshot pixels with the colours that row expects. Each method ending in _data fills
// the table that the method of the same name reads back by column name, running once per row.
// FocusOn values pass through those tables as int, because the columns are declared int. The input
// method test has no table: it sends events straight to a field and reads back its text.
enum FocusOn { Nothing, ThisField, OtherField, Button };

}  // namespace

class TFlatEditTest : public QObject {
    Q_OBJECT

private slots:
    void fillFollowsFocusAndMouse_data();
    void fillFollowsFocusAndMouse();
    void restingFillComesFromTheParent_data();
    void restingFillComesFromTheParent();
    void textReadsOnTheFillUnderEveryScheme_data();
    void textReadsOnTheFillUnderEveryScheme();
    void typesThroughInputMethod();
};

void TFlatEditTest::fillFollowsFocusAndMouse_data() {
    QTest::addColumn<int>("focusOn");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("fill");

    QTest::newRow("at rest") << int(Nothing) << false << clTeal;
    QTest::newRow("focused") << int(ThisField) << false << clWhite;
    QTest::newRow("hovered, nothing focused") << int(Nothing) << true << clWhite;
    // Focus on a button does not hold the hover fill back, while focus on another field does: with
    // the mouse in the same place, this row expects white and the next one teal.
    QTest::newRow("hovered, a button focused") << int(Button) << true << clWhite;
    QTest::newRow("hovered, another field focused") << int(OtherField) << true << clTeal;
    QTest::newRow("another field focused") << int(OtherField) << false << clTeal;
}

void TFlatEditTest::fillFollowsFocusAndMouse() {
    QFETCH(int, focusOn);
    QFETCH(bool, hovered);
    QFETCH(QColor, fill);

    QWidget window;
    window.resize(300, 100);
    auto* field = new TFlatEdit(&window);
    field->setGeometry(10, 10, 120, 21);
    field->setColorFlat(clTeal);
    auto* other = new TFlatEdit(&window);
    other->setGeometry(10, 50, 120, 21);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(150, 10, 60, 25);
    FlatTest::parkPointer();
    window.show();
    window.activateWindow();
    // Qt reports a focus widget only while one of its windows is active, so the focus steps below
    // would fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Activating a window can give the focus to one of its children. Clearing it makes the Nothing
    // rows start with no focused widget.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    if (focusOn == ThisField) field->setFocus();
    if (focusOn == OtherField) other->setFocus();
    if (focusOn == Button) button->setFocus();
    // Checks the setup before any colour, so a focus that did not arrive fails here and not as a
    // puzzling wrong fill.
    QCOMPARE(field->hasFocus(), focusOn == ThisField);
    if (hovered) QTest::mouseMove(field, QPoint(60, 10));
    QCOMPARE(field->underMouse(), hovered);

    const QImage image = FlatTest::screenshot(*field);
    const int w = field->width(), h = field->height();
    // The field is 120 by 21, so this samples (116, 10): inside the right border and far from the
    // text cursor of an empty field. The four checks after it take the middle of each side, and
    // expect the same border colour in every row.
    QCOMPARE(pixel(image, w - 4, h / 2), fill);
    QCOMPARE(pixel(image, w / 2, 0), clFlatBorder);
    QCOMPARE(pixel(image, 0, h / 2), clFlatBorder);
    QCOMPARE(pixel(image, w / 2, h - 1), clFlatBorder);
    QCOMPARE(pixel(image, w - 1, h / 2), clFlatBorder);
}

void TFlatEditTest::restingFillComesFromTheParent_data() {
    QTest::addColumn<bool>("parentColor");
    QTest::addColumn<QColor>("colorFlat");  // invalid: left unset
    QTest::addColumn<QColor>("fill");

    QTest::newRow("follows the group box") << true << QColor() << clPurple;
    // Both colours are offered here, purple by the box and teal by the field itself, and the
    // field's own must win even with the parent colour on.
    QTest::newRow("own colour wins") << true << clTeal << clTeal;
    QTest::newRow("parent colour off") << false << QColor() << clWhite;
}

void TFlatEditTest::restingFillComesFromTheParent() {
    QFETCH(bool, parentColor);
    QFETCH(QColor, colorFlat);
    QFETCH(QColor, fill);

    TFlatGroupBox box;
    box.resize(200, 60);
    box.setColor(clPurple);
    auto* field = new TFlatEdit(&box);
    field->setGeometry(10, 10, 120, 21);
    field->setParentColor(parentColor);
    // An invalid QColor means the setter is not called at all, so those rows test a field that was
    // never given a colour of its own.
    if (colorFlat.isValid()) field->setColorFlat(colorFlat);

    QCOMPARE(pixel(FlatTest::screenshot(*field), 100, 10), fill);
}

void TFlatEditTest::textReadsOnTheFillUnderEveryScheme_data() {
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("onGroupBox");  // false: on a plain window, whose background follows the desktop
    QTest::addColumn<int>("focusOn");      // the field has the focus first, then this
    QTest::addColumn<bool>("hovered");     // the mouse over it as the other field loses the focus
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");

    using namespace FlatTest;
    for (int scheme : {Light, Dark, HighContrast}) {
        // On a plain window the expected colours are read from the scheme's palette, since they
        // differ from scheme to scheme; the other rows expect fixed colours.
        const QPalette desktop = schemePalette(scheme);
        QTest::addRow("%s, focused", schemeName(scheme))
            << scheme << true << int(ThisField) << false << clWhite << clBlack;
        QTest::addRow("%s, at rest on the group box after the focus left", schemeName(scheme))
            << scheme << true << int(OtherField) << false << clTeal << clBlack;
        QTest::addRow("%s, at rest on a plain window", schemeName(scheme))
            << scheme << false << int(Nothing) << false << desktop.color(QPalette::Window)
            << desktop.color(QPalette::WindowText);
        QTest::addRow("%s, under the mouse on a plain window when the other field lets the focus go",
                      schemeName(scheme))
            << scheme << false << int(Nothing) << true << clWhite << clBlack;
    }
}

// Text on the field's own fills is black whatever the scheme; on a desktop colour it is the desktop's text.
void TFlatEditTest::textReadsOnTheFillUnderEveryScheme() {
    QFETCH(int, scheme);
    QFETCH(bool, onGroupBox);
    QFETCH(int, focusOn);
    QFETCH(bool, hovered);
    QFETCH(QColor, fill);
    QFETCH(QColor, text);

    // Declared before the window, so the scheme is in place when the widgets are built and, as
    // locals are destroyed in reverse order, outlives them.
    FlatTest::SchemeInUse desktop(scheme);
    QWidget window;
    window.resize(300, 100);
    QWidget* parent = &window;
    if (onGroupBox) {
        auto* box = new TFlatGroupBox(&window);
        box->setGeometry(0, 0, 300, 100);
        box->setColor(clTeal);
        parent = box;
    }
    auto* field = new TFlatEdit(parent);
    field->setGeometry(10, 10, 160, 24);
    QFont font = field->font();
    font.setPixelSize(18);
    field->setFont(font);
    field->setText(QStringLiteral("HHHHHHHHHH"));
    auto* other = new TFlatEdit(parent);
    other->setGeometry(10, 50, 160, 24);
    FlatTest::parkPointer();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Every row focuses the field first, so the resting rows check that the colours of a field in
    // use are undone, not merely that they were never set.
    field->setFocus();
    if (hovered) {
        // The order matters: the mouse arrives while the other field has the focus, and then that
        // focus goes without another mouse move. The field has to turn white on the focus change
        // alone.
        other->setFocus();
        QTest::mouseMove(field, QPoint(120, 12));
        QVERIFY(field->underMouse());
        other->clearFocus();
    }
    if (focusOn == Nothing) field->clearFocus();
    if (focusOn == OtherField) other->setFocus();
    // Selected text is drawn with highlight colours, which would spoil both the fill and the ink
    // check.
    field->deselect();

    const QImage image = FlatTest::screenshot(*field);
    const int w = field->width(), h = field->height();
    QCOMPARE(pixel(image, w - 4, h / 2), fill);
    // Left of the text cursor, which sits at the end and is drawn inverted, not in the text's colour.
    const QString wrong = FlatTest::checkInk(image, QRect(2, 2, 40, h - 4), fill, text);
    // An empty string means the ink matched; otherwise the string is the failure message.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TFlatEditTest::typesThroughInputMethod() {
    TFlatEdit field;
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    field.setFocus();

    // Input methods ask a widget this before composing in it, and one that answers false gets no
    // composed text.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(&field, &query);
    QVERIFY(query.value(Qt::ImEnabled).toBool());

    QInputMethodEvent preedit(QStringLiteral("shui"), {});
    QApplication::sendEvent(&field, &preedit);
    // Its preedit text is empty, so the event ends the composition as it commits. The field must
    // hold the committed characters alone, with nothing left of "shui".
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("水瓶座"));
    QApplication::sendEvent(&field, &commit);
    QCOMPARE(field.text(), QStringLiteral("水瓶座"));
}

// Returns what qExec returns, which is 0 when every test passed. An application object must exist
// by then, because the tests create widgets.
int runEditTests(int argc, char** argv) {
    TFlatEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TFlatEditTest.moc"
