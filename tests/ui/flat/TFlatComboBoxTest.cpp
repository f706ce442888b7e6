// The sign chooser: the prompt while nothing is chosen, no entries from typing, typed text and the wheel
// against the choice, the flat field and the eight-row drop-down list, and their text under every colour
// scheme.
#include <QtTest/qtestspontaneevent.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "FlatTestSupport.h"
#include "TFlatComboBox.h"

using FlatTest::pixel;

namespace {

const QString Prompt = QStringLiteral("选择");
const QStringList Signs = {
    QStringLiteral("水瓶座"), QStringLiteral("双鱼座"), QStringLiteral("白羊座"), QStringLiteral("金牛座"),
    QStringLiteral("双子座"), QStringLiteral("巨蟹座"), QStringLiteral("狮子座"), QStringLiteral("处女座"),
    QStringLiteral("天秤座"), QStringLiteral("天蝎座"), QStringLiteral("射手座"), QStringLiteral("摩羯座"),
};

// A chooser holding the signs, with one of them chosen (or -1), beside another field that can take the focus.
struct ChooserBesideAField {
    explicit ChooserBesideAField(int chosen) {
        window.resize(300, 100);
        combo->setGeometry(10, 10, 169, 21);
        combo->setText(Prompt);
        combo->addItems(Signs);
        combo->setItemIndex(chosen);
        other->setGeometry(10, 50, 100, 21);
    }
    QWidget window;
    TFlatComboBox* combo = new TFlatComboBox(&window);
    QLineEdit* other = new QLineEdit(&window);
};

}  // namespace

class TFlatComboBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsPromptUntilChosen_data();
    void showsPromptUntilChosen();
    void typingAddsNoEntry_data();
    void typingAddsNoEntry();
    void typedTextChoosesWhatItCompletesTo_data();
    void typedTextChoosesWhatItCompletesTo();
    void wheelTurnsOnlyAChooserInUse_data();
    void wheelTurnsOnlyAChooserInUse();
    void paintsFlatField();
    void opensListFromArrowBoxOnly_data();
    void opensListFromArrowBoxOnly();
    void dropsDownEightRows();
    void textReadsOnFieldAndListUnderEveryScheme_data();
    void textReadsOnFieldAndListUnderEveryScheme();
};

void TFlatComboBoxTest::showsPromptUntilChosen_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<QString>("editText");

    QTest::newRow("twelve added at once") << QStringList{"prompt", "add all"} << -1 << Prompt;
    QTest::newRow("twelve added one by one") << QStringList{"prompt", "add each"} << -1 << Prompt;
    QTest::newRow("prompt set after the entries") << QStringList{"add all", "prompt"} << -1 << Prompt;
    QTest::newRow("entry chosen") << QStringList{"prompt", "add all", "choose 6"} << 6 << Signs[6];
    QTest::newRow("choice taken back")
        << QStringList{"prompt", "add all", "choose 6", "choose -1"} << -1 << Prompt;
    QTest::newRow("refilled after a choice")
        << QStringList{"prompt", "add all", "choose 6", "clear", "add all"} << -1 << Prompt;
    QTest::newRow("nothing chosen set again, as a form does")
        << QStringList{"prompt", "choose -1", "add all"} << -1 << Prompt;
    QTest::newRow("refilled with nothing chosen")
        << QStringList{"prompt", "add all", "clear", "add all"} << -1 << Prompt;
}

void TFlatComboBoxTest::showsPromptUntilChosen() {
    QFETCH(QStringList, steps);
    QFETCH(int, itemIndex);
    QFETCH(QString, editText);

    TFlatComboBox combo;
    for (const QString& step : steps) {
        if (step == "prompt")
            combo.setText(Prompt);
        else if (step == "add all")
            combo.addItems(Signs);
        else if (step == "add each")
            for (const QString& sign : Signs) combo.addItem(sign);
        else if (step == "clear")
            combo.clear();
        else if (step.startsWith("choose "))
            combo.setItemIndex(step.mid(7).toInt());
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    QCOMPARE(combo.itemIndex(), itemIndex);
    QCOMPARE(combo.currentIndex(), itemIndex);
    QCOMPARE(combo.lineEdit()->text(), editText);
    QCOMPARE(combo.count(), 12);
    QCOMPARE(combo.findText(Prompt), -1);
}

void TFlatComboBoxTest::typingAddsNoEntry_data() {
    QTest::addColumn<QString>("typed");  // empty: the prompt is left as it is
    QTest::addColumn<int>("key");

    QTest::newRow("new name, Return") << QStringLiteral("蛇夫座") << int(Qt::Key_Return);
    QTest::newRow("new name, Enter") << QStringLiteral("蛇夫座") << int(Qt::Key_Enter);
    QTest::newRow("prompt, Return") << QString() << int(Qt::Key_Return);
    QTest::newRow("an entry's name, Return") << Signs[2] << int(Qt::Key_Return);
}

void TFlatComboBoxTest::typingAddsNoEntry() {
    QFETCH(QString, typed);
    QFETCH(int, key);

    TFlatComboBox combo;
    combo.setText(Prompt);
    combo.addItems(Signs);
    combo.show();
    combo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&combo));
    combo.setFocus();

    if (!typed.isEmpty()) {
        // Chinese arrives from the input method as committed text.
        combo.lineEdit()->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(combo.lineEdit(), &commit);
        QCOMPARE(combo.lineEdit()->text(), typed);
    }
    QTest::keyClick(combo.lineEdit(), Qt::Key(key));

    QCOMPARE(combo.count(), 12);
    QCOMPARE(combo.findText(Prompt), -1);
}

enum TypingEnd { Return, FocusLeaves, PressElsewhere };

void TFlatComboBoxTest::typedTextChoosesWhatItCompletesTo_data() {
    QTest::addColumn<int>("chosenBefore");
    QTest::addColumn<QStringList>(
        "keys");  // each a text committed by the input method, or "Backspace", "Delete"
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("chosen");

    QTest::newRow("start of another entry, over a choice")
        << 6 << QStringList{"金牛"} << int(PressElsewhere) << 3;
    QTest::newRow("completion taken back with Backspace")
        << 6 << QStringList{"金牛", "Backspace"} << int(Return) << 3;
    QTest::newRow("start of two entries chooses the first")
        << -1 << QStringList{"双"} << int(FocusLeaves) << 1;
    QTest::newRow("a whole entry") << -1 << QStringList{Signs[9]} << int(PressElsewhere) << 9;
    QTest::newRow("the chosen entry again") << 6 << QStringList{Signs[6]} << int(Return) << 6;
    QTest::newRow("no entry's start, over a choice")
        << 6 << QStringList{"蛇夫座"} << int(PressElsewhere) << -1;
    QTest::newRow("no entry's start, nothing chosen") << -1 << QStringList{"座"} << int(Return) << -1;
    QTest::newRow("the prompt typed over a choice") << 6 << QStringList{Prompt} << int(FocusLeaves) << -1;
    QTest::newRow("field emptied") << 6 << QStringList{"Delete"} << int(PressElsewhere) << -1;
}

// Once typing ends, the field shows exactly the entry that ItemIndex names, or the prompt. A press on a
// button that takes no focus ends it too, before the button's click can read the choice.
void TFlatComboBoxTest::typedTextChoosesWhatItCompletesTo() {
    QFETCH(int, chosenBefore);
    QFETCH(QStringList, keys);
    QFETCH(int, end);
    QFETCH(int, chosen);

    ChooserBesideAField fixture(chosenBefore);
    auto& [window, combo, other] = fixture;
    auto* button = new QPushButton(QStringLiteral("开始"), &window);
    button->setGeometry(200, 10, 80, 30);
    button->setFocusPolicy(Qt::NoFocus);
    int chosenAtClick = -2;
    QString shownAtClick;
    connect(button, &QPushButton::clicked, [&] {
        chosenAtClick = combo->itemIndex();
        shownAtClick = combo->lineEdit()->text();
    });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    combo->setFocus();
    combo->lineEdit()->selectAll();
    for (const QString& key : keys) {
        if (key == "Backspace" || key == "Delete") {
            QTest::keyClick(combo, key == "Backspace" ? Qt::Key_Backspace : Qt::Key_Delete);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(key);
            QApplication::sendEvent(combo->lineEdit(), &commit);
        }
    }
    if (end == Return) QTest::keyClick(combo, Qt::Key_Return);
    if (end == FocusLeaves) other->setFocus();
    if (end == PressElsewhere) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(chosenAtClick, chosen);
        QCOMPARE(shownAtClick, chosen == -1 ? Prompt : Signs[chosen]);
    }

    QCOMPARE(combo->itemIndex(), chosen);
    QCOMPARE(combo->lineEdit()->text(), chosen == -1 ? Prompt : Signs[chosen]);
    QCOMPARE(combo->count(), 12);
}

void TFlatComboBoxTest::wheelTurnsOnlyAChooserInUse_data() {
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<int>("chosenBefore");
    QTest::addColumn<int>("chosen");

    QTest::newRow("another field has the focus, nothing chosen") << false << -1 << -1;
    QTest::newRow("another field has the focus, Leo chosen") << false << 6 << 6;
    QTest::newRow("the chooser has the focus") << true << 6 << 7;
}

void TFlatComboBoxTest::wheelTurnsOnlyAChooserInUse() {
    QFETCH(bool, inUse);
    QFETCH(int, chosenBefore);
    QFETCH(int, chosen);

    ChooserBesideAField fixture(chosenBefore);
    auto& [window, combo, other] = fixture;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    (inUse ? static_cast<QWidget*>(combo) : other)->setFocus();

    // One notch down, as the window system delivers it (spontaneous, so Qt may give the focus by wheel).
    const QPointF at(60, 10);
    QWheelEvent notch(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&notch);
    QApplication::sendEvent(combo, &notch);

    QCOMPARE(combo->itemIndex(), chosen);
    QCOMPARE(combo->lineEdit()->text(), chosen == -1 ? Prompt : Signs[chosen]);
    QCOMPARE(other->hasFocus(), !inUse);
}

void TFlatComboBoxTest::paintsFlatField() {
    TFlatComboBox combo;
    combo.resize(145, 21);
    combo.setColor(clYellow);
    combo.setText(Prompt);
    combo.addItems(Signs);

    const QImage image = FlatTest::screenshot(combo);
    const int w = combo.width(), h = combo.height();
    QCOMPARE(pixel(image, 0, h / 2), clFlatBorder);
    QCOMPARE(pixel(image, w / 2, 0), clFlatBorder);
    QCOMPARE(pixel(image, w - 1, h / 2), clFlatBorder);
    QCOMPARE(pixel(image, w / 2, h - 1), clFlatBorder);
    // The edit field, right of the prompt's text.
    QCOMPARE(pixel(image, w - 24, h / 2), clYellow);
    // The arrow box, about 16 px wide at the right, with the arrow in its middle.
    QCOMPARE(pixel(image, w - 3, 2), clFlatArrowBackground);
    QCOMPARE(pixel(image, w - 16, h - 3), clFlatArrowBackground);
    QCOMPARE(pixel(image, w - 19, h / 2), clYellow);
    QCOMPARE(pixel(image, w - 1 - 8, h / 2), clBlack);
}

void TFlatComboBoxTest::opensListFromArrowBoxOnly_data() {
    QTest::addColumn<int>("fromRight");  // the click's distance from the right edge
    QTest::addColumn<bool>("opens");

    QTest::newRow("middle of the arrow box") << 9 << true;
    QTest::newRow("left column of the arrow box") << 17 << true;
    QTest::newRow("field, next to the arrow box") << 19 << false;
    QTest::newRow("field, under the prompt") << 130 << false;
}

void TFlatComboBoxTest::opensListFromArrowBoxOnly() {
    QFETCH(int, fromRight);
    QFETCH(bool, opens);

    TFlatComboBox combo;
    combo.resize(145, 21);
    combo.setText(Prompt);
    combo.addItems(Signs);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));

    QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(combo.width() - fromRight, combo.height() / 2));
    QCOMPARE(combo.view()->isVisible(), opens);
    combo.hidePopup();
}

void TFlatComboBoxTest::dropsDownEightRows() {
    TFlatComboBox combo;
    combo.resize(145, 21);
    combo.setText(Prompt);
    combo.addItems(Signs);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));

    combo.showPopup();
    QAbstractItemView* list = combo.view();
    QVERIFY(list->isVisible());
    const int rowHeight = 13;
    QCOMPARE(list->visualRect(combo.model()->index(0, 0)).height(), rowHeight);
    QCOMPARE(list->viewport()->height() / rowHeight, 8);
    QCOMPARE(list->indexAt(QPoint(5, 8 * rowHeight - 1)).row(), 7);
    combo.hidePopup();
}

void TFlatComboBoxTest::textReadsOnFieldAndListUnderEveryScheme_data() {
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QColor>("color");  // invalid: left unset, so the field follows the desktop
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");

    using namespace FlatTest;
    for (int scheme : {Light, Dark, HighContrast}) {
        const QPalette desktop = schemePalette(scheme);
        QTest::addRow("%s, the desktop's colours", schemeName(scheme))
            << scheme << QColor() << desktop.color(QPalette::Base) << desktop.color(QPalette::Text);
        QTest::addRow("%s, a colour of its own", schemeName(scheme))
            << scheme << clYellow << clYellow << clBlack;
    }
}

// The field and the unhighlighted rows of its list share the fill and its text colour; the row under the
// mouse is white on dark blue, whatever the scheme.
void TFlatComboBoxTest::textReadsOnFieldAndListUnderEveryScheme() {
    QFETCH(int, scheme);
    QFETCH(QColor, color);
    QFETCH(QColor, fill);
    QFETCH(QColor, text);

    FlatTest::SchemeInUse desktop(scheme);
    QWidget window;
    window.resize(200, 60);
    TFlatComboBox& combo = *new TFlatComboBox(&window);
    combo.setGeometry(10, 5, 169, 21);
    if (color.isValid()) combo.setColor(color);
    combo.setText(Prompt);
    combo.addItems(Signs);
    // Another field has the focus, so that no text cursor (drawn inverted) stands in the chooser's field.
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 32, 100, 21);
    FlatTest::parkPointer();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    const QImage field = FlatTest::screenshot(combo);
    QCOMPARE(pixel(field, combo.width() - 24, combo.height() / 2), fill);
    QString wrong = FlatTest::checkInk(field, QRect(2, 2, 60, combo.height() - 4), fill, text);
    QVERIFY2(wrong.isEmpty(), qPrintable("the prompt: " + wrong));

    combo.setItemIndex(2);
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    QVERIFY(list->isVisible());
    const QImage rows = FlatTest::screenshot(*list->viewport());
    for (int row : {2, 5}) {
        const bool highlighted = row == 2;
        const QRect place = list->visualRect(combo.model()->index(row, 0));
        const QColor rowFill = highlighted ? clFlatHighlight : fill;
        const QColor rowText = highlighted ? clWhite : text;
        QCOMPARE(pixel(rows, place.right() - 2, place.center().y()), rowFill);
        wrong = FlatTest::checkInk(rows, place.adjusted(1, 1, -place.width() / 2, -1), rowFill, rowText);
        QVERIFY2(wrong.isEmpty(), qPrintable(QString("row %1: ").arg(row) + wrong));
    }
    combo.hidePopup();
}

int runComboBoxTests(int argc, char** argv) {
    TFlatComboBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TFlatComboBoxTest.moc"
