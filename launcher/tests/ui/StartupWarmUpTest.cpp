#include "StartupWarmUp.h"

#include "LauncherMenu.h"
#include "MyPanel.h"
#include "SWUtils.h"
#include "TextMeasurer.h"
#include "UiTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <sched.h>
#include <utility>
#include <vector>

using namespace lumora;
using namespace lumora::test;

namespace {

// Hands every measurement to another measurer and keeps what was asked.
class TRecordingMeasurer : public TTextMeasurer {
  public:
    explicit TRecordingMeasurer(TTextMeasurer& inner) : inner_(inner) {}
    int FontHeight(const QFont& font) override {
        Fonts.push_back(font);
        return inner_.FontHeight(font);
    }
    int LabelHeight(const QFont& font, const QString& text) override {
        Labels.emplace_back(font, text);
        return inner_.LabelHeight(font, text);
    }
    std::vector<QFont> Fonts;
    std::vector<std::pair<QFont, QString>> Labels;

  private:
    TTextMeasurer& inner_;
};

struct TShownMenu {
    QRect Title;
    int HeaderHeight = 0;
    QRect Panel;
};

TShownMenu Layout(const TLauncherMenuAppForm& form) {
    return {form.HeaderTitle()->geometry(), form.Header()->height(),
            form.ButtonPanel()->geometry()};
}

} // namespace

class StartupWarmUpTest : public QObject {
    Q_OBJECT

  private slots:
    // A label's own size is what the measurer says it is, in any font and size.
    void labelHeightIsTheLabelsOwn() {
        QWidget parent;
        auto* label = new QLabel(&parent);
        label->setTextFormat(Qt::PlainText);
        TTextMeasurer measurer;
        int checked = 0;
        for (const QString& family : {QString("Sans Serif"), QString("Serif"), QString("Monospace"),
                                      QString("No Such Family")}) {
            for (int points = 5; points <= 40; points += 5) {
                for (const bool bold : {false, true}) {
                    QFont font(family);
                    font.setPointSize(points);
                    font.setBold(bold);
                    for (const QString& text :
                         {QString("Welcome to the Tervane T10 disc"), QString("Ag"), QString()}) {
                        label->setFont(font);
                        label->setText(text);
                        label->adjustSize();
                        QCOMPARE(measurer.LabelHeight(font, text), label->height());
                        ++checked;
                    }
                }
            }
        }
        QCOMPARE(checked, 4 * 8 * 2 * 3);
    }

    // The window shows the picture read ahead and takes the heights measured ahead, and lays
    // itself out exactly as it does measuring everything itself.
    void windowTakesWhatWasPreparedAhead() {
        const std::unique_ptr<TAutoRunProject> project = LoadDisc(ExampleDisc());
        const std::string path = BackgroundPicturePath(*project);
        QVERIFY(QFile::exists(QString::fromStdString(path)));
        const std::vector<TLabelMeasure> measures = LabelMeasuresAhead(*project);
        QCOMPARE(measures.size(), std::size_t(1)); // the example disc has a custom header font
        TStartupWarmUp warmUp;
        warmUp.ApplicationStarted();
        warmUp.PrepareMenu(path, measures);
        TLauncherMenuAppForm form(*project, ExampleDisc());
        std::vector<std::string> asked;
        QImage handed;
        form.SetPictureLoader([&](const std::string& wanted) {
            asked.push_back(wanted);
            handed = warmUp.BackgroundPicture(wanted);
            return handed;
        });
        TRecordingMeasurer measurer(warmUp);
        form.SetTextMeasurer(&measurer);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(asked, std::vector<std::string>{path});
        QVERIFY(form.HasPicture());
        QVERIFY(!handed.isNull());
        QCOMPARE(handed, LoadBackgroundPicture(path));
        // The title bar's estimate follows the application font; the header measures its
        // title in the default header font instead of laying it out in it.
        QCOMPARE(measurer.Fonts, std::vector<QFont>{QApplication::font()});
        QCOMPARE(measurer.Labels.size(), std::size_t(1));
        QCOMPARE(measurer.Labels[0].second, form.HeaderTitle()->text());

        const std::unique_ptr<TAutoRunProject> sameProject = LoadDisc(ExampleDisc());
        TLauncherMenuAppForm measuringItself(*sameProject, ExampleDisc());
        measuringItself.show();
        QVERIFY(QTest::qWaitForWindowExposed(&measuringItself));
        const TShownMenu ahead = Layout(form);
        const TShownMenu itself = Layout(measuringItself);
        QCOMPARE(ahead.Title, itself.Title);
        QCOMPARE(ahead.HeaderHeight, itself.HeaderHeight);
        QCOMPARE(ahead.Panel, itself.Panel);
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

    // Heights are Qt's own, whether measured ahead or not, and asking before the thread has
    // been given the work does not wait for it.
    void heightsAreQtsOwn() {
        QFont large = QApplication::font();
        large.setPointSize(31);
        TTextMeasurer plain;
        const int appHeight = plain.FontHeight(QApplication::font());
        const TAutoRunFont bold = DefaultHeaderFont();
        const QFont boldFont = ToQFont(bold, QApplication::font().family());
        const QString title = "Welcome";
        {
            TStartupWarmUp warmUp;
            QCOMPARE(warmUp.FontHeight(QApplication::font()), appHeight);
            QCOMPARE(warmUp.LabelHeight(boldFont, title), plain.LabelHeight(boldFont, title));
            warmUp.ApplicationStarted();
            QCOMPARE(warmUp.FontHeight(QApplication::font()), appHeight);
            QCOMPARE(warmUp.FontHeight(large), plain.FontHeight(large));
            warmUp.PrepareMenu({}, {{bold, title.toStdString()}});
            QCOMPARE(warmUp.LabelHeight(boldFont, title), plain.LabelHeight(boldFont, title));
            QCOMPARE(warmUp.LabelHeight(boldFont, title), plain.LabelHeight(boldFont, title));
            QCOMPARE(warmUp.LabelHeight(large, title), plain.LabelHeight(large, title));
            QCOMPARE(warmUp.LabelHeight(boldFont, "Other"), plain.LabelHeight(boldFont, "Other"));
        }
        TStartupWarmUp finished;
        finished.Finish();
        QCOMPARE(finished.FontHeight(QApplication::font()), appHeight);
        QCOMPARE(finished.LabelHeight(boldFont, title), plain.LabelHeight(boldFont, title));
    }

    // With one processor to run on, nothing works ahead, and every answer is still Qt's own.
    void oneProcessorWorksOnTheSpot() {
        cpu_set_t all;
        CPU_ZERO(&all);
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        {
            TStartupWarmUp warmUp;
            QCOMPARE(warmUp.WorksAhead(), CPU_COUNT(&all) > 1);
        }
        int first = 0;
        while (!CPU_ISSET(first, &all))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        TStartupWarmUp warmUp;
        const bool worksAhead = warmUp.WorksAhead();
        QCOMPARE(sched_setaffinity(0, sizeof all, &all), 0);
        QVERIFY(!worksAhead);
        const std::string path = ExampleDisc() + "/background.jpg";
        const QFont bold = ToQFont(DefaultHeaderFont(), QApplication::font().family());
        warmUp.ApplicationStarted();
        warmUp.PrepareMenu(path, {{DefaultHeaderFont(), "Welcome"}});
        TTextMeasurer plain;
        QCOMPARE(warmUp.BackgroundPicture(path), LoadBackgroundPicture(path));
        QCOMPARE(warmUp.FontHeight(QApplication::font()), plain.FontHeight(QApplication::font()));
        QCOMPARE(warmUp.LabelHeight(bold, "Welcome"), plain.LabelHeight(bold, "Welcome"));
        warmUp.Finish();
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
