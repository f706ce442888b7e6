// Thousands of random user actions on the real window; after each one the window must still follow its rules.
// XZPD_RANDOM_START (the random generator's start value) and XZPD_RANDOM_ACTIONS replay or lengthen a run;
// a failure names both.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>
#include <random>

#include "PairingQuery.h"
#include "PrepareApplication.h"
#include "TextFacts.h"
#include "Unit1.h"
#include "UrlRecorder.h"
#include "UserInput.h"

namespace {

// The length is passed along because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An unset, empty, negative or non-numeric variable makes toUInt fail and gives the fallback; "0"
// parses, so it counts as a set value and is returned as 0.
unsigned EnvironmentNumber(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// Texts a user might type or paste: Chinese, emoji, right-to-left, control characters, and a long paste.
const QStringList TypedTexts = {
    QStringLiteral("张伟"),
    QStringLiteral("水瓶座"),
    QStringLiteral("水瓶座  1月21日-2月19日"),
    QStringLiteral("😀💘🌙"),
    QStringLiteral("مرحبا שלום"),
    QString::fromUtf8("\t\b\x1b\x07\r\n"),
    QStringLiteral("选择"),
    QStringLiteral("%s %n ${HOME} '; DROP TABLE"),
};

}  // namespace

// One long test on one window: each round of the loop draws an action, performs it and calls
// CheckRules. The expected list is not read from the list box but worked out anew at each click,
// by a handler on the button, and kept in lastClick_ for the checks that follow.
class Unit1RandomInputTest : public QObject {
    Q_OBJECT

    std::mt19937 random_;
    unsigned start_ = 0;
    int action_ = 0;
    std::unique_ptr<UrlRecorder> closePages_;
    std::unique_ptr<TForm1> form_;
    // Empty until the button is first clicked; until then the list must still show the welcome
    // rows.
    std::optional<ResultLines> lastClick_;
    // A chooser whose field showed something else than its choice when the list was last filled.
    QString disagreement_;
    // Controls with the geometry they had when the window was first shown, relative to their
    // parents.
    QList<QPair<QWidget*, QRect>> places_;

    // Gives 0 to count - 1, so count must be at least 1. Every random decision draws from the one
    // generator here, so adding, dropping or reordering a call changes all later actions of a
    // given start value. The distribution's algorithm is left to the standard library, so another
    // library may replay the same value differently.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    QString Where() const { return QString("start value %1, action %2").arg(start_).arg(action_); }

    QWidget* AnyControl() {
        QList<QWidget*> controls = form_->findChildren<QWidget*>();
        return controls[Pick(int(controls.size()))];
    }

    TFlatComboBox* AnyChooser() { return Pick(2) ? form_->FlatComboBox1 : form_->FlatComboBox2; }

    // The point is drawn in the window's coordinates and then mapped into those of the child under
    // it. Where there is no child, childAt gives null and the window itself takes the click.
    void ClickSomewhere() {
        const QPoint point(Pick(form_->width()), Pick(form_->height()));
        QWidget* target = form_->childAt(point);
        if (!target) target = form_.get();
        const Qt::MouseButton button = Pick(5) == 0 ? Qt::RightButton : Qt::LeftButton;
        QTest::mouseClick(target, button, {}, target->mapFrom(form_.get(), point));
    }

    void PressKey() {
        static const Qt::Key keys[] = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return,   Qt::Key_Enter,
                                       Qt::Key_Escape, Qt::Key_Up,      Qt::Key_Down,     Qt::Key_Left,
                                       Qt::Key_Right,  Qt::Key_Home,    Qt::Key_End,      Qt::Key_PageDown,
                                       Qt::Key_Space,  Qt::Key_F4,      Qt::Key_Backspace};
        // With no focus in the application, the key goes to the window itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form_.get();
        const Qt::KeyboardModifiers modifiers = Pick(6) == 0 ? Qt::AltModifier : Qt::NoModifier;
        QTest::keyClick(target, keys[Pick(std::size(keys))], modifiers);
    }

    // Text goes into any of the four editable fields, the two choosers' included, and half the
    // time Return follows.
    void Type() {
        QWidget* fields[] = {form_->FlatEdit1, form_->FlatEdit2, form_->FlatComboBox1->lineEdit(),
                             form_->FlatComboBox2->lineEdit()};
        QWidget* field = fields[Pick(4)];
        field->setFocus();
        TypeText(field, TypedTexts[Pick(int(TypedTexts.size()))]);
        if (Pick(2)) QTest::keyClick(field, Qt::Key_Return);
    }

    void PasteLongText() {
        QApplication::clipboard()->setText(QString(512 * 1024, QChar(0x661F)));  // 1 MiB of UTF-16
        QWidget* fields[] = {form_->FlatEdit1, form_->FlatComboBox2->lineEdit()};
        QWidget* field = fields[Pick(2)];
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    // Pick(13) - 1 runs from -1, nothing chosen, to 11, the last of the twelve entries.
    void ChooseEntry() { AnyChooser()->setItemIndex(Pick(13) - 1); }

    void ToggleDropDown() {
        TFlatComboBox* chooser = AnyChooser();
        // An open drop-down is closed either through the widget's own call or by Escape in its
        // view, so both ways out get exercised.
        if (chooser->view()->isVisible())
            Pick(2) ? chooser->hidePopup() : QTest::keyClick(chooser->view(), Qt::Key_Escape);
        else
            chooser->showPopup();
    }

    void Resize() {
        switch (Pick(3)) {
            case 0:
                // Widths from 200 to 1099 and heights from 150 to 949.
                form_->resize(200 + Pick(900), 150 + Pick(800));
                break;
            case 1:
                form_->showMaximized();
                break;
            default:
                form_->showNormal();
                break;
        }
    }

    void ClickStart() { QTest::mouseClick(form_->FlatButton1, Qt::LeftButton, {}, QPoint(100, 24)); }

    // A failing QVERIFY2 returns from this method only, so the caller has to ask QTest whether the
    // test failed.
    void CheckRules() {
        for (const TFlatComboBox* chooser : {form_->FlatComboBox1, form_->FlatComboBox2}) {
            QVERIFY2(chooser->count() == 12,
                     qPrintable(Where() + ": a chooser has " + QString::number(chooser->count())));
            for (int i = 0; i < 12; ++i)
                QVERIFY2(chooser->itemText(i) == FromUtf8(SignEntries[std::size_t(i)]),
                         qPrintable(Where() + ": chooser entry changed"));
        }
        QStringList expected;
        if (lastClick_) {
            for (std::string_view line : *lastClick_) expected << FromUtf8(line);
        } else {
            for (std::string_view line : WelcomeRows) expected << FromUtf8(line);
        }
        QStringList rows;
        for (int i = 0; i < form_->FlatListBox1->count(); ++i) rows << form_->FlatListBox1->item(i)->text();
        QVERIFY2(rows == expected, qPrintable(Where() + ": the list shows something else"));
        QVERIFY2(disagreement_.isEmpty(), qPrintable(Where() + ": at the click " + disagreement_));
        // Geometry is relative to the parent, so moving the window does not matter, but resizing
        // it must leave these controls in place.
        for (const auto& [control, place] : places_)
            QVERIFY2(control->geometry() == place,
                     qPrintable(Where() + ": " + control->objectName() + " moved"));
        QVERIFY2(closePages_->urls.empty(), qPrintable(Where() + ": a page was opened before closing"));
    }

private slots:
    void initTestCase() {
        PrepareApplication();
        // A fixed start value by default keeps CI repeatable; other runs are explored by setting the
        // variable.
        start_ = EnvironmentNumber("XZPD_RANDOM_START", 20261215);
        random_ = std::mt19937(start_);
        qInfo("random start value %u (set XZPD_RANDOM_START to replay)", start_);
    }

    void everyActionKeepsTheWindowWithinItsRules() {
        // The recorder comes before the form, so it already handles http and https when the window
        // is created.
        closePages_ = std::make_unique<UrlRecorder>();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Only the window's children and grandchildren are recorded; widgets nested deeper are not
        // held to a fixed place.
        for (QWidget* control : form_->findChildren<QWidget*>())
            if (control->parentWidget() == form_.get() ||
                control->parentWidget()->parentWidget() == form_.get())
                places_.append({control, control->geometry()});
        // What the list must show is worked out from the choosers at the moment of each click.
        connect(form_->FlatButton1, &QAbstractButton::clicked, this, [this] {
            // Qt calls handlers in the order they were connected, so any the form's constructor
            // connected to this signal have run by now, and the choosers are read as those left
            // them.
            const SignIndex first = form_->FlatComboBox1->itemIndex();
            lastClick_ = ComposePairing(first, form_->FlatComboBox2->itemIndex());
            for (const TFlatComboBox* chooser : {form_->FlatComboBox1, form_->FlatComboBox2}) {
                const int chosen = chooser->itemIndex();
                // A chooser with nothing chosen must show the prompt, otherwise the text of its
                // chosen entry. A mismatch is only noted here; the next CheckRules reports it
                // along with the action's number.
                const QString shown = chosen == -1 ? QStringLiteral("选择") : chooser->itemText(chosen);
                if (chooser->currentText() != shown)
                    disagreement_ = chooser->objectName() + " showed \"" + chooser->currentText().left(40) +
                                    "\" with entry " + QString::number(chosen) + " chosen";
            }
        });

        const int actions = int(EnvironmentNumber("XZPD_RANDOM_ACTIONS", 10000));
        // The counter is a member so that Where can name the failing action.
        for (action_ = 1; action_ <= actions; ++action_) {
            // The bounds add up to percentages: 78 to 80 resizes, 81 alone pastes the long text,
            // and 82 to 99 presses the start button, 18 actions in a hundred.
            const int kind = Pick(100);
            if (kind < 20)
                ClickSomewhere();
            else if (kind < 40)
                PressKey();
            else if (kind < 55)
                Type();
            else if (kind < 70)
                ChooseEntry();
            else if (kind < 78)
                ToggleDropDown();
            else if (kind < 81)
                Resize();
            else if (kind < 82)
                PasteLongText();
            else
                ClickStart();
            CheckRules();
            // Stops at the first broken rule, so the message names the action that broke it.
            if (QTest::currentTestFailed()) return;
        }
        qInfo("%d actions from start value %u", actions, start_);
    }

    void cleanupTestCase() {
        // The form goes first, while the recorder still catches any page opened as it is
        // destroyed.
        form_.reset();
        closePages_.reset();
    }
};

QTEST_MAIN(Unit1RandomInputTest)
#include "Unit1RandomInputTest.moc"
