// The sign chooser: the prompt while nothing is chosen, no entries from typing, typed text and the wheel
// against the choice, the flat field and the eight-row drop-down list, and their text under every colour
// scheme.
#include <QtTest/qtestspontaneevent.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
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
    // How the chooser gets the focus: "select all" (its whole text selected), "Tab" (from the other field),
    // "click N" (a click that puts the caret before the field's character N) or "click right" (a click right
    // of the text).
    QTest::addColumn<QString>("focus");
    // Each a text committed by the input method, "keys TEXT" (typed on the keyboard), "preedit TEXT" (text
    // the input method is still composing), or "Backspace", "Delete", "Home".
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("shown");  // the field's text after each key; empty: not checked
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("chosen");

    const QString all = "select all";
    QTest::newRow("start of another entry, over a choice")
        << 6 << all << QStringList{"金牛"} << QStringList() << int(PressElsewhere) << 3;
    QTest::newRow("completion taken back with Backspace")
        << 6 << all << QStringList{"金牛", "Backspace"} << QStringList() << int(Return) << 3;
    QTest::newRow("start of two entries chooses the first")
        << -1 << all << QStringList{"双"} << QStringList() << int(FocusLeaves) << 1;
    QTest::newRow("a whole entry") << -1 << all << QStringList{Signs[9]} << QStringList()
                                   << int(PressElsewhere) << 9;
    QTest::newRow("the chosen entry again")
        << 6 << all << QStringList{Signs[6]} << QStringList() << int(Return) << 6;
    QTest::newRow("no entry's start, over a choice")
        << 6 << all << QStringList{"蛇夫座"} << QStringList() << int(PressElsewhere) << -1;
    QTest::newRow("no entry's start, nothing chosen")
        << -1 << all << QStringList{"座"} << QStringList() << int(Return) << -1;
    QTest::newRow("the prompt typed over a choice")
        << 6 << all << QStringList{Prompt} << QStringList() << int(FocusLeaves) << -1;
    QTest::newRow("field emptied") << 6 << all << QStringList{"Delete"} << QStringList()
                                   << int(PressElsewhere) << -1;
    // The prompt is not text to edit: wherever a click puts the caret in it, the first key or input-method
    // text replaces all of it. The click alone leaves it as it is.
    for (const char* click : {"click 0", "click 1", "click 2", "click right"})
        QTest::addRow("%s into the prompt, keys", click)
            << -1 << QString(click) << QStringList{"keys sx"} << QStringList{"sx"} << int(Return) << -1;
    QTest::newRow("click into the prompt, Backspace")
        << -1 << "click 1" << QStringList{"Backspace"} << QStringList{""} << int(Return) << -1;
    QTest::newRow("click into the prompt, input method text")
        << -1 << "click 1" << QStringList{"狮子"} << QStringList{Signs[6]} << int(Return) << 6;  // completed
    QTest::newRow("click into the prompt, input method composing, then its text")
        << -1 << "click 1" << QStringList{"preedit shizi", "狮子"} << QStringList{"", Signs[6]} << int(Return)
        << 6;
    QTest::newRow("Tab to the prompt, keys")
        << -1 << "Tab" << QStringList{"keys sx"} << QStringList{"sx"} << int(Return) << -1;
    QTest::newRow("Tab to the prompt, Home, keys")
        << -1 << "Tab" << QStringList{"Home", "keys sx"} << QStringList{Prompt, "sx"} << int(Return) << -1;
    QTest::newRow("click into the prompt alone")
        << -1 << "click 1" << QStringList() << QStringList() << int(FocusLeaves) << -1;
    // A chosen sign is text: typing goes in where the caret is.
    QTest::newRow("click into a chosen sign, keys")
        << 6 << "click 1" << QStringList{"keys sx"} << QStringList{"狮sx子座"} << int(Return) << -1;
}

// Once typing ends, the field shows exactly the entry that ItemIndex names, or the prompt. A press on a
// button that takes no focus ends it too, before the button's click can read the choice.
void TFlatComboBoxTest::typedTextChoosesWhatItCompletesTo() {
    QFETCH(int, chosenBefore);
    QFETCH(QString, focus);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, shown);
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

    QLineEdit* field = combo->lineEdit();
    const QString before = field->text();
    if (focus == "select all") {
        combo->setFocus();
        field->selectAll();
    } else if (focus == "Tab") {
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Tab);
        QVERIFY(combo->hasFocus());
    } else {
        const int caret = focus == "click right" ? int(before.size()) : focus.mid(6).toInt();
        field->setCursorPosition(caret);
        const QPoint at = focus == "click right"
                              ? QPoint(field->width() - 10, field->height() / 2)
                              : field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QTest::mouseClick(field, Qt::LeftButton, {}, at);
        QVERIFY(combo->hasFocus());
        QCOMPARE(field->cursorPosition(), caret);
        // The click alone changes nothing the user sees but the caret.
        QCOMPARE(field->text(), before);
        QVERIFY(!field->hasSelectedText());
    }
    for (int k = 0; k < keys.size(); ++k) {
        const QString& key = keys[k];
        if (key == "Backspace" || key == "Delete" || key == "Home") {
            QTest::keyClick(combo, QKeySequence(key)[0].key());
        } else if (key.startsWith("keys ")) {
            QTest::keyClicks(combo, key.mid(5));
        } else if (key.startsWith("preedit ")) {
            // The input method's events go to the widget with the focus.
            QInputMethodEvent preedit(key.mid(8), {});
            QApplication::sendEvent(combo, &preedit);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(key);
            QApplication::sendEvent(combo, &commit);
        }
        if (!shown.isEmpty()) QCOMPARE(field->text(), shown[k]);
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
