// The window as it opens: every control in its place, the colours and pictures a user sees, the keyboard
// order.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "PrepareApplication.h"
#include "Unit1.h"
#include "UrlRecorder.h"
#include "UserInput.h"

namespace {

// The colour tests compare these values exactly with pixels of the grabbed window, so a changed
// colour in the window needs the same change here.
const QColor Teal(0, 128, 128);
const QColor Purple(128, 0, 128);
const QColor MoneyGreen(192, 220, 192);
const QColor PackBorder(160, 150, 131);

// Where a control sits, in the coordinates of the window's client area.
QRect WindowRect(const QWidget* control) {
    // Maps the control's own corner up through its parents. Label1 at (24, 32) in a box at (8, 32)
    // gives (32, 64) with its size of 137 x 13, which can index the picture from Shot() directly.
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

}  // namespace

// Every test function, and every data row of one, gets a fresh window from init() and loses it in
// cleanup(), so focus, typed text or a new size cannot leak from one check into the next. The
// checks read either the widgets' properties or the pixels of a grabbed picture. The recorder is
// declared before the window and so is destroyed after it.
class Unit1LayoutTest : public QObject {
    Q_OBJECT

    UrlRecorder closePages_;
    std::unique_ptr<TForm1> form_;

    // Renders the window into a picture that the tests index with window coordinates, which holds
    // only while one window unit is one pixel. RGB32 pixels read back fully opaque, so they
    // compare directly with qRgb() and QColor::rgb() values.
    QImage Shot() const { return form_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The desktop's colour for application workspaces.
    QRgb Background() const { return QApplication::palette(form_.get()).color(QPalette::Dark).rgb(); }

private slots:
    void initTestCase() {
        PrepareApplication();
        // Run once more with only the fallback font installed (Unit1LayoutTest.NotoOnly): the run is
        // worth something only if the window really is drawn in it.
        const QString expected = qEnvironmentVariable("XZPD_EXPECTED_FONT_FAMILY");
        // Skipped when the variable is unset or empty. A failure in initTestCase() keeps Qt Test
        // from running the test functions at all.
        if (!expected.isEmpty()) QCOMPARE(QApplication::font().family(), expected);
    }
    void init() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        // show() does not wait for the platform to expose the window. If the wait times out,
        // init() fails and Qt Test skips that test function or row.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void windowHasItsCaptionAndClientSize() {
        QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("星座配对"));
        QCOMPARE(form_->size(), QSize(457, 446));
        QVERIFY(!form_->windowIcon().isNull());
        QVERIFY(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    void controlsSitWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        // Each geometry is relative to the named parent, not to the window: Label1 and Label2
        // share the same numbers because each sits in its own group box.
        const struct {
            const char *name, *className, *parent;
            QRect geometry;
        } controls[] = {
            {"Image1", "QLabel", "Form1", {120, 0, 217, 33}},
            {"FlatGroupBox1", "TFlatGroupBox", "Form1", {8, 32, 217, 185}},
            {"Label1", "QLabel", "FlatGroupBox1", {24, 32, 137, 13}},
            {"Label3", "QLabel", "FlatGroupBox1", {24, 104, 145, 13}},
            {"FlatEdit1", "TFlatEdit", "FlatGroupBox1", {24, 64, 169, 19}},
            {"FlatComboBox1", "TFlatComboBox", "FlatGroupBox1", {24, 128, 169, 21}},
            {"FlatGroupBox2", "TFlatGroupBox", "Form1", {232, 32, 217, 185}},
            {"Label2", "QLabel", "FlatGroupBox2", {24, 32, 137, 13}},
            {"Label4", "QLabel", "FlatGroupBox2", {24, 104, 145, 13}},
            {"FlatEdit2", "TFlatEdit", "FlatGroupBox2", {24, 64, 169, 19}},
            {"FlatComboBox2", "TFlatComboBox", "FlatGroupBox2", {24, 128, 169, 21}},
            {"FlatButton1", "TFlatButton", "Form1", {120, 392, 201, 49}},
            {"FlatListBox1", "TFlatListBox", "Form1", {8, 224, 441, 156}},
        };
        // The row's tag is also the control's object name; the test reads it back through
        // currentDataTag() to find the control. The const char* values are stored as QString,
        // matching the declared columns.
        for (const auto& c : controls) QTest::newRow(c.name) << c.className << c.parent << c.geometry;
    }
    void controlsSitWhereTheLayoutPutsThem() {
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        // The search is recursive, so it also reaches the controls inside the group boxes.
        const auto* control = form_->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        // Checked before the geometry because geometry() is relative to the direct parent, so the
        // expected numbers mean nothing under another one.
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->geometry(), geometry);
    }

    void labelsShowTheirCaptionsInBoldYellow_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label1") << QStringLiteral("输入你的姓名：");
        QTest::newRow("Label2") << QStringLiteral("输入TA的姓名：");
        QTest::newRow("Label3") << QStringLiteral("选择你的星座：");
        QTest::newRow("Label4") << QStringLiteral("选择TA的星座：");
    }
    void labelsShowTheirCaptionsInBoldYellow() {
        QFETCH(QString, caption);
        const auto* label = form_->findChild<QLabel*>(QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(label->text(), caption);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pixelSize(), 11);
        // The text is drawn in yellow straight onto the box's teal.
        const QImage shot = Shot();
        const QRect area = WindowRect(label);
        // Only exact matches count. Smoothed glyph edges blend yellow with teal and fall into
        // neither sum.
        int yellow = 0, teal = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                yellow += c == qRgb(255, 255, 0);
                teal += c == Teal.rgb();
            }
        }
        // The low threshold proves that text is drawn without depending on the font's exact
        // shapes.
        QVERIFY2(yellow > 30, qPrintable(QString("only %1 yellow pixels").arg(yellow)));
        // For Label1 the area is 137 * 13 = 1781 pixels, so more than 890 must be pure teal. A
        // label painting its own background would fail here.
        QVERIFY2(teal > area.width() * area.height() / 2, "the label's background should be the box's teal");
    }

    void coloursAreWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("left box fill") << QPoint(108, 52) << Teal;
        QTest::newRow("right box fill") << QPoint(440, 200) << Teal;
        QTest::newRow("left box frame, top left") << QPoint(8, 32) << Purple;
        // The last pixel inside the box: 8 + 217 - 1 = 224 and 32 + 185 - 1 = 216. One pixel
        // further would be outside it.
        QTest::newRow("left box frame, bottom right") << QPoint(224, 216) << Purple;
        QTest::newRow("right box frame, left side") << QPoint(232, 120) << Purple;
        QTest::newRow("list fill below the rows") << QPoint(438, 374) << MoneyGreen;
        QTest::newRow("list row right of its text") << QPoint(440, 230) << MoneyGreen;
        QTest::newRow("list frame") << QPoint(8, 300) << PackBorder;
        // Box position plus field position plus an offset in the field: (416, 105) is column 160
        // of 169 and row 9 of 19, well to the right of where text starts.
        QTest::newRow("partner's name field at rest") << QPoint(232 + 24 + 160, 32 + 64 + 9) << Teal;
        QTest::newRow("name field frame") << QPoint(232 + 24, 32 + 64 + 9) << PackBorder;
        // The button starts at (120, 392) and is 201 wide, so this is the middle of its top row.
        QTest::newRow("button frame at rest") << QPoint(220, 392) << PackBorder;
    }
    void coloursAreWhereTheLayoutPutsThem() {
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        QCOMPARE(Shot().pixel(point), colour.rgb());
    }

    void backgroundShowsAroundTheControls() {
        const QImage shot = Shot();
        // In order: left of the banner, below the picture but inside its label, in the gap between
        // the two boxes, and in the free areas left and right of the button.
        for (QPoint p : {QPoint(2, 2), QPoint(200, 30), QPoint(230, 100), QPoint(4, 420), QPoint(452, 440)})
            QCOMPARE(shot.pixel(p), Background());
        // The button's face at rest is the window's background, inside its one-pixel frame.
        QCOMPARE(shot.pixel(220, 393), Background());
    }

    void bannerIsDrawnAtItsOwnSizeFromTheTopLeft() {
        const QImage banner = QImage(":/pictures/banner.png").convertToFormat(QImage::Format_RGB32);
        // Also catches a picture that failed to load, whose size would be empty, before the loop
        // reads pixels from it.
        QCOMPARE(banner.size(), QSize(220, 29));
        const QImage shot = Shot();
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 217; ++x)
                if (shot.pixel(120 + x, y) != banner.pixel(x, y))
                    QFAIL(qPrintable(QString("banner pixel %1,%2 differs").arg(x).arg(y)));
        // The frame cuts off the banner's three rightmost columns and shows a strip of background below it.
        for (int y = 0; y < 29; ++y) QCOMPARE(shot.pixel(337, y), Background());
        // Stops before row 32, the label's last one, because the left box's top edge runs through
        // x 200 there.
        for (int y = 29; y < 32; ++y) QCOMPARE(shot.pixel(200, y), Background());
    }

    void buttonPictureIsCentredAndClipped() {
        // Keeps the alpha channel, unlike Shot(), because the loop must tell opaque pixels from
        // transparent ones.
        const QImage glyph = QImage(":/pictures/button.png").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(glyph.size(), QSize(235, 46));
        const QImage shot = Shot();
        // Picture column x + 16 shows in button column x, picture row y in button row y + 2.
        int compared = 0;
        // Picture rows 1 to 44 land in button rows 3 to 46, and columns 1 to 199 leave out the
        // button's frame at columns 0 and 200.
        for (int y = 1; y < 45; ++y) {
            for (int x = 1; x < 200; ++x) {
                const QRgb expected = glyph.pixel(x + 16, y);
                // A partly transparent pixel is mixed with what lies below it, so the picture
                // alone does not give its expected colour.
                if (qAlpha(expected) != 255) continue;
                QCOMPARE(shot.pixel(120 + x, 392 + y + 2), expected | 0xff000000);
                ++compared;
            }
        }
        // Without this count a mostly transparent picture would pass with hardly anything
        // compared. At most 199 * 44 = 8756 pixels can be counted, and more than 5970 must be.
        QVERIFY(compared > 199 * 30);
    }

    void tabVisitsTheNameFieldsAndChoosersOnly() {
        form_->activateWindow();
        // QApplication::focusWidget() reports a widget only while the application has an active
        // window, so the key clicks below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        form_->FlatEdit1->setFocus();
        // Starting from FlatEdit1, five Tabs go once round the four controls and one step into the
        // next round, which shows that the order wraps.
        const QWidget* expected[] = {form_->FlatComboBox1, form_->FlatEdit2, form_->FlatComboBox2,
                                     form_->FlatEdit1, form_->FlatComboBox1};
        for (const QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget* focus = QApplication::focusWidget();
            // Focus inside a chooser may rest on its inner line edit, so a descendant of the
            // expected control counts as well. With no focus at all both conditions are false.
            QVERIFY2(focus == next || next->isAncestorOf(focus),
                     qPrintable(QString("focus went to %1 instead of %2")
                                    .arg(focus ? focus->objectName() : "nothing", next->objectName())));
        }
        QCOMPARE(form_->FlatButton1->focusPolicy(), Qt::NoFocus);
    }

    void choosersShowThePromptAndNeverGainEntries() {
        for (TFlatComboBox* chooser : {form_->FlatComboBox1, form_->FlatComboBox2}) {
            QCOMPARE(chooser->count(), 12);
            QCOMPARE(chooser->itemIndex(), -1);
            QCOMPARE(chooser->currentText(), QStringLiteral("选择"));
            // The prompt is only text in the field: no entry is chosen and none carries that name.
            QCOMPARE(chooser->findText(QStringLiteral("选择")), -1);

            form_->activateWindow();
            chooser->setFocus();
            // With the prompt selected, typing replaces it instead of adding to it.
            chooser->lineEdit()->selectAll();
            TypeText(chooser->lineEdit(), QStringLiteral("蛇夫座"));
            // By default an editable QComboBox inserts unknown text as a new entry on Return. The
            // unchanged count of 12 shows that the chooser does not.
            QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
            QCOMPARE(chooser->count(), 12);
            QCOMPARE(chooser->findText(QStringLiteral("蛇夫座")), -1);
        }
    }

    void resizingLeavesEveryControlInPlace() {
        // Only direct children are recorded; the controls inside the group boxes are positioned
        // relative to their box.
        QList<QWidget*> controls = form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QList<QRect> before;
        for (QWidget* c : controls) before.append(c->geometry());
        // The unary plus turns each lambda into a plain function pointer. Without it the three
        // would have different types and could not share one list.
        for (auto change : {+[](QWidget* w) { w->resize(900, 800); }, +[](QWidget* w) { w->showMaximized(); },
                            +[](QWidget* w) { w->resize(300, 200); }}) {
            change(form_.get());
            // Lets pending resize and layout events run, so that a late move of a control would
            // show in the comparison.
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < controls.size(); ++i) QCOMPARE(controls[i]->geometry(), before[i]);
        }
        form_->showNormal();
        form_->resize(900, 800);
        QCoreApplication::processEvents();
        // The point lies outside the original 457 x 446 area, so it shows that newly gained space
        // is painted as background too.
        QCOMPARE(Shot().pixel(700, 600), Background());
    }
};

QTEST_MAIN(Unit1LayoutTest)
#include "Unit1LayoutTest.moc"
