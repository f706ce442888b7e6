// The window in use: what the result list shows after each click, and the page handed over at close.
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

#include "PairingQuery.h"
#include "PrepareApplication.h"
#include "SiteSettings.h"
#include "TextFacts.h"
#include "Unit1.h"
#include "UrlRecorder.h"
#include "UserInput.h"

namespace {

// Drives a real TForm1 with key, mouse and close events and compares its result list with rows
// built from the core's texts. Every test row gets a fresh window and a fresh UrlRecorder from
// init, and cleanup takes them down again. A typical test sets the choosers through Choose,
// presses the button through ClickStart, then compares Rows with ExpectedRows. The expected rows
// are worked out here without calling ComposePairing, so a mistake there cannot hide itself.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

// What the list must show for a click with these choices, as the core answers them; -1 is nothing chosen.
QStringList ExpectedRows(SignIndex first, SignIndex second) {
    QStringList rows;
    for (std::string_view line : ComposePairing(first, second)) rows << FromUtf8(line);
    return rows;
}

QStringList Welcome() {
    QStringList rows;
    for (std::string_view line : WelcomeRows) rows << FromUtf8(line);
    return rows;
}

// A sign's English name for the rows of a table test; -1 is nothing chosen.
const char* English(SignIndex sign) {
    return sign == -1 ? "nothing chosen" : Signs[static_cast<std::size_t>(sign)].english.data();
}

QString Entry(SignIndex sign) {
    return FromUtf8(SignEntries[static_cast<std::size_t>(sign)]);
}

// The page opened at close. Its host is a build setting; the scheme, path and query are the program's own.
QUrl ClosePage() {
    return QUrl(QStringLiteral("http://") + FromUtf8(SiteHost) + QStringLiteral("/suanming/index.asp?xzpd"),
                QUrl::StrictMode);
}

}  // namespace

class Unit1BehaviourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UrlRecorder> closePages_;
    std::unique_ptr<TForm1> form_;

    // Chooses an entry the way a keyboard user does: focus the chooser, then arrow keys from the top.
    void Choose(TFlatComboBox* chooser, SignIndex sign) {
        if (sign < 0) return;
        chooser->setFocus();
        // With nothing chosen, Down picks the first entry; then Up and Down step to the wanted one.
        if (chooser->itemIndex() == -1) QTest::keyClick(chooser, Qt::Key_Down);
        for (int step = 0; step < 12 && chooser->itemIndex() > sign; ++step)
            QTest::keyClick(chooser, Qt::Key_Up);
        for (int step = 0; step < 12 && chooser->itemIndex() < sign; ++step)
            QTest::keyClick(chooser, Qt::Key_Down);
        QCOMPARE(chooser->itemIndex(), sign);
        QCOMPARE(chooser->currentText(), Entry(sign));
    }

    // The point is in the button's own coordinates and has to stay inside it if the layout
    // changes.
    void ClickStart() { QTest::mouseClick(form_->FlatButton1, Qt::LeftButton, {}, QPoint(100, 24)); }

private slots:
    void initTestCase() { PrepareApplication(); }
    void init() {
        closePages_ = std::make_unique<UrlRecorder>();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Key focus needs an active window, and the tests rely on setFocus and hasFocus.
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() {
        // The window goes first, so the recorder is in place for the whole of the window's life.
        form_.reset();
        closePages_.reset();
    }

    void opensWithTheSignsListedAndTheWelcomeShown() {
        for (const TFlatComboBox* chooser : {form_->FlatComboBox1, form_->FlatComboBox2}) {
            QCOMPARE(chooser->count(), 12);
            for (int i = 0; i < 12; ++i) QCOMPARE(chooser->itemText(i), Entry(i));
            QCOMPARE(chooser->itemIndex(), -1);
            QCOMPARE(chooser->currentText(), QStringLiteral("选择"));
        }
        QCOMPARE(Rows(form_->FlatListBox1), Welcome());
        QVERIFY(form_->FlatEdit1->text().isEmpty());
        QVERIFY(form_->FlatEdit2->text().isEmpty());
    }

    void clickShowsTheResultOfTheChosenSigns_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("names");
        QTest::newRow("nothing chosen") << -1 << -1 << QString();
        QTest::newRow("nothing chosen, partner Leo") << -1 << 6 << QString();
        QTest::newRow("Aquarius, partner not chosen") << 0 << -1 << QString();
        for (int partner = 0; partner < 12; ++partner)
            QTest::addRow("Aquarius and %s", English(partner)) << 0 << partner << QString();
        for (int first = 1; first < 12; ++first)
            for (int partner : {-1, 0, first})
                QTest::addRow("%s and %s", English(first), English(partner)) << first << partner << QString();
        QTest::newRow("names typed, Aquarius and Leo") << 0 << 6 << QStringLiteral("李雷 & Hán Méimei 😀");
        QTest::newRow("names typed, Pisces and Leo") << 1 << 6 << QStringLiteral("张三");
    }
    void clickShowsTheResultOfTheChosenSigns() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, names);
        TypeText(form_->FlatEdit1, names);
        TypeText(form_->FlatEdit2, names);
        Choose(form_->FlatComboBox1, first);
        Choose(form_->FlatComboBox2, second);
        ClickStart();
        const QStringList rows = Rows(form_->FlatListBox1);
        QCOMPARE(rows, ExpectedRows(first, second));
        // The reading the user sees is the one of the partner chosen.
        if (first == AquariusIndex && second != -1)
            QCOMPARE(rows.first(), FromUtf8(Signs[std::size_t(second)].verdict));
    }

    void choosingWithTheMouseInTheDropDownWorksToo() {
        for (auto [chooser, sign] :
             {std::pair{form_->FlatComboBox1, 0}, std::pair{form_->FlatComboBox2, 9}}) {
            // Aims near the right edge for the drop-down arrow, since a click further left would
            // land in the text field.
            QTest::mouseClick(chooser, Qt::LeftButton, {},
                              QPoint(chooser->width() - 6, chooser->height() / 2));
            QAbstractItemView* view = chooser->view();
            QTRY_VERIFY(view->isVisible());
            // A release right after the drop-down opens is taken as the end of the opening click.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            const QModelIndex entry = view->model()->index(sign, 0);
            // An entry further down, such as 9, may lie outside the visible part, where a click
            // would miss it.
            view->scrollTo(entry);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
            QTRY_VERIFY(!view->isVisible());
            QCOMPARE(chooser->itemIndex(), sign);
        }
        ClickStart();
        QCOMPARE(Rows(form_->FlatListBox1), ExpectedRows(0, 9));
    }

    void typedSignIsTheOneTheClickReads_data() {
        QTest::addColumn<int>("partnerBefore");
        QTest::addColumn<QString>("typed");  // empty: the field emptied
        QTest::addColumn<int>("partner");
        QTest::newRow("Leo, then 金牛 typed over it") << 6 << QStringLiteral("金牛") << 3;
        QTest::newRow("nothing chosen, then 狮 typed") << -1 << QStringLiteral("狮") << 6;
        QTest::newRow("Leo, then a name that is no sign") << 6 << QStringLiteral("蛇夫座") << -1;
        QTest::newRow("Leo, then the field emptied") << 6 << QString() << -1;
    }
    // The button takes no focus, so the partner's chooser still has it, with the typed text, when clicked.
    void typedSignIsTheOneTheClickReads() {
        QFETCH(int, partnerBefore);
        QFETCH(QString, typed);
        QFETCH(int, partner);
        Choose(form_->FlatComboBox1, AquariusIndex);
        Choose(form_->FlatComboBox2, partnerBefore);
        TFlatComboBox* chooser = form_->FlatComboBox2;
        chooser->setFocus();
        chooser->lineEdit()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(chooser, Qt::Key_Delete);
        else
            TypeText(chooser->lineEdit(), typed);
        ClickStart();
        QVERIFY(chooser->hasFocus());
        QCOMPARE(Rows(form_->FlatListBox1), ExpectedRows(AquariusIndex, partner));
        QCOMPARE(chooser->itemIndex(), partner);
        QCOMPARE(chooser->currentText(), partner == -1 ? QStringLiteral("选择") : Entry(partner));
    }

    void eachClickReplacesTheWholeList() {
        Choose(form_->FlatComboBox1, 0);
        Choose(form_->FlatComboBox2, 6);
        ClickStart();
        // The second click would leave 14 rows instead of 7 if results were appended.
        ClickStart();
        QCOMPARE(Rows(form_->FlatListBox1), ExpectedRows(0, 6));
        // Going from seven rows to two shows that no old rows stay behind a shorter result.
        Choose(form_->FlatComboBox1, 3);
        ClickStart();
        QCOMPARE(Rows(form_->FlatListBox1), ExpectedRows(3, 6));
    }

    void resultStaysUntilTheNextClick() {
        Choose(form_->FlatComboBox1, 0);
        Choose(form_->FlatComboBox2, 6);
        ClickStart();
        // Both choosers and a name change after the click, yet the list must still show the pair 0
        // and 6.
        Choose(form_->FlatComboBox2, 2);
        Choose(form_->FlatComboBox1, 5);
        TypeText(form_->FlatEdit1, QStringLiteral("王五"));
        QCOMPARE(Rows(form_->FlatListBox1), ExpectedRows(0, 6));
    }

    // Return, Enter and Space, typed wherever Tab takes the focus, never press the button, and Tab never
    // stops on it. The keys go to the window, as the window system delivers them, so that a shortcut would
    // see them too.
    void keysNeverPressTheButton() {
        Choose(form_->FlatComboBox1, 0);
        QSignalSpy pressed(form_->FlatButton1, &QAbstractButton::pressed);
        QWindow* window = form_->windowHandle();
        form_->FlatEdit1->setFocus();
        // The two name fields and the two choosers, and round to the first field again.
        for (int stop = 0; stop < 5; ++stop) {
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(window, key);
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() != form_->FlatButton1, "Tab stopped on the button");
        }
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(Rows(form_->FlatListBox1), Welcome());
    }

    void closingHandsTheSitePageToTheDesktopOnce_data() {
        QTest::addColumn<bool>("clickFirst");
        QTest::addColumn<int>("closeRequests");
        QTest::newRow("closed at once") << false << 1;
        QTest::newRow("closed after a click") << true << 1;
        QTest::newRow("close requested twice") << false << 2;
    }
    void closingHandsTheSitePageToTheDesktopOnce() {
        QFETCH(bool, clickFirst);
        QFETCH(int, closeRequests);
        if (clickFirst) ClickStart();
        for (int i = 0; i < closeRequests; ++i) {
            QCloseEvent request;
            QApplication::sendEvent(form_.get(), &request);
            QVERIFY(request.isAccepted());
        }
        QCOMPARE(closePages_->urls.size(), std::size_t(1));
        QCOMPARE(closePages_->urls[0], ClosePage());
    }
};

// The class is declared in a .cpp file, so the moc output is included below, after the full
// declaration.
QTEST_MAIN(Unit1BehaviourTest)
#include "Unit1BehaviourTest.moc"
