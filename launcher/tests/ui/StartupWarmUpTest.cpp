#include "StartupWarmUp.h"

#include "LauncherMenu.h"
#include "UiTestSupport.h"

#include <QFile>
#include <QTest>
#include <vector>

using namespace lumora;
using namespace lumora::test;

class StartupWarmUpTest : public QObject {
    Q_OBJECT

  private slots:
    // The picture read ahead is the one the window would read itself, and the window shows it.
    void windowShowsThePictureReadAhead() {
        const std::unique_ptr<TAutoRunProject> project = LoadDisc(ExampleDisc());
        const std::string path = BackgroundPicturePath(*project);
        QVERIFY(QFile::exists(QString::fromStdString(path)));
        TStartupWarmUp warmUp;
        warmUp.PrepareMenu(path);
        TLauncherMenuAppForm form(*project, ExampleDisc());
        std::vector<std::string> asked;
        QImage handed;
        form.SetPictureLoader([&](const std::string& wanted) {
            asked.push_back(wanted);
            handed = warmUp.BackgroundPicture(wanted);
            return handed;
        });
        std::vector<QFont> measured;
        form.SetFontHeightSource([&](const QFont& font) {
            measured.push_back(font);
            return warmUp.FontHeight(font);
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(asked, std::vector<std::string>{path});
        // The title bar's estimate (until the window is framed) follows the application font.
        QCOMPARE(measured, std::vector<QFont>{QApplication::font()});
        QVERIFY(form.HasPicture());
        QVERIFY(!handed.isNull());
        QCOMPARE(handed, LoadBackgroundPicture(path));
        warmUp.Finish();
    }

    // Whatever was prepared, a picture asked for reads as LoadBackgroundPicture reads it.
    void picturesReadAsWithoutIt_data() {
        QTest::addColumn<QString>("prepared");
        QTest::addColumn<QString>("asked");
        const QString jpeg = QString::fromStdString(ExampleDisc() + "/background.jpg");
        const QString icon = QString::fromStdString(ExampleDisc() + "/disc.ico");
        QTest::newRow("the prepared one") << jpeg << jpeg;
        QTest::newRow("another one") << jpeg << icon;
        QTest::newRow("none prepared") << QString() << icon;
        QTest::newRow("a missing file") << jpeg << jpeg + ".missing";
        QTest::newRow("prepared file missing") << jpeg + ".missing" << jpeg + ".missing";
        QTest::newRow("an unknown kind") << QString::fromStdString(ExampleDisc() + "/autorun.inf")
                                         << QString::fromStdString(ExampleDisc() + "/autorun.inf");
    }
    void picturesReadAsWithoutIt() {
        QFETCH(QString, prepared);
        QFETCH(QString, asked);
        TStartupWarmUp warmUp;
        warmUp.PrepareMenu(prepared.toStdString());
        const QImage expected = LoadBackgroundPicture(asked.toStdString());
        // Asked twice: the second time reads again rather than handing over an emptied one.
        QCOMPARE(warmUp.BackgroundPicture(asked.toStdString()), expected);
        QCOMPARE(warmUp.BackgroundPicture(asked.toStdString()), expected);
    }

    // Heights are QFontMetrics' own, whether measured ahead (the application font) or not, and
    // asking before the application is announced does not wait for it.
    void fontHeightsAreQtsOwn() {
        QFont large = QApplication::font();
        large.setPointSize(31);
        const int appHeight = QFontMetrics(QApplication::font()).height();
        {
            TStartupWarmUp warmUp;
            QCOMPARE(warmUp.FontHeight(QApplication::font()), appHeight);
            warmUp.ApplicationStarted();
            QCOMPARE(warmUp.FontHeight(QApplication::font()), appHeight);
            QCOMPARE(warmUp.FontHeight(QApplication::font()), appHeight);
            QCOMPARE(warmUp.FontHeight(large), QFontMetrics(large).height());
        }
        TStartupWarmUp finished;
        finished.Finish();
        QCOMPARE(finished.FontHeight(QApplication::font()), appHeight);
    }

    // A start that shows no menu ends the thread after the font configuration; nothing waits.
    void endsWithoutAMenu() {
        {
            TStartupWarmUp warmUp; // ended by its destructor alone
        }
        {
            TStartupWarmUp warmUp;
            warmUp.ApplicationStarted(); // the font database, and no menu after it
        }
        TStartupWarmUp warmUp;
        warmUp.Finish();
        warmUp.Finish();
        warmUp.ApplicationStarted();                           // too late: ignored
        warmUp.PrepareMenu(ExampleDisc() + "/background.jpg"); // too late: ignored
        QVERIFY(!warmUp.BackgroundPicture(ExampleDisc() + "/background.jpg").isNull());
    }
};

QTEST_MAIN(StartupWarmUpTest)
#include "StartupWarmUpTest.moc"
