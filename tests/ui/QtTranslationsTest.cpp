// Qt's own texts in the window: the name fields' and the choosers' edit menus in Simplified Chinese once Qt's
// translations are loaded, and in English, in a window that works all the same, when the files are missing.
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

#include "PrepareApplication.h"
#include "QtTranslations.h"
#include "Unit1.h"
#include "UrlRecorder.h"

class QtTranslationsTest : public QObject {
    Q_OBJECT

    UrlRecorder closePages_;

private slots:
    void initTestCase() { PrepareApplication(); }
    // Each row starts with none of Qt's translations loaded, not even those PrepareApplication loaded.
    void init() { qDeleteAll(qApp->findChildren<QTranslator*>()); }

    void editMenusSpeakTheLanguageLoaded_data() {
        QTest::addColumn<bool>("filesThere");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("Qt's translations installed")
            << true
            << QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"};
        QTest::newRow("Qt's translations missing")
            << false << QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
    }
    void editMenusSpeakTheLanguageLoaded() {
        QFETCH(bool, filesThere);
        QFETCH(QStringList, menu);
        QTemporaryDir emptyFolder;
        QVERIFY(emptyFolder.isValid());

        QCOMPARE(LoadQtTranslations(filesThere ? QtTranslationsFolder() : emptyFolder.path()), filesThere);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (QLineEdit* field : {static_cast<QLineEdit*>(form.FlatEdit1), form.FlatComboBox2->lineEdit()}) {
            // The menu a right click opens.
            const std::unique_ptr<QMenu> opened(field->createStandardContextMenu());
            QStringList texts;
            for (const QAction* action : opened->actions())
                if (!action->isSeparator()) texts << action->text().section('\t', 0, 0);
            QCOMPARE(texts, menu);
        }
        QCOMPARE(form.FlatListBox1->count(), 4);
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
