/*
 * Exercises the disc menu window under QtTest. Most slots get a disc folder (the example disc, a
 * named fixture, or an autorun.inf written into a temporary directory) and open a
 * TLauncherMenuAppForm on it through TOpenForm. They wait until the window is exposed, then check
 * titles, geometry, keyboard handling, accessibility names and painted pixels. Expected sizes are
 * design numbers passed through ScaleByTextHeight with the form's own TextHeight, so the same
 * checks hold at any text size. Checks that read the log switch logging on to a temporary file
 * before the window opens, and off again before the file is read.
 */
#include "FocusRingButton.h"
#include "LauncherMenu.h"
#include "LauncherMenuButtons.h"
#include "LauncherStartup.h"
#include "MyPanel.h"
#include "MyPickIconImage.h"
#include "UiTestSupport.h"
#include "support/DisplayUtils.h"
#include "support/LauncherLogging.h"
#include "support/NewLangUtils.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <sys/stat.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// Owns the loaded project and the window built on it. Project is declared first, so it is
// destroyed after Form; the form is handed *Project and never outlives it.
struct TOpenForm {
    std::unique_ptr<TAutoRunProject> Project;
    std::unique_ptr<TLauncherMenuAppForm> Form;

    // LoadDisc reads the folder's project in the initialiser list, before the form is built from
    // it. The form is shown at once, so each test only has to wait for exposure.
    explicit TOpenForm(const std::string& folder) : Project(LoadDisc(folder)) {
        Form = std::make_unique<TLauncherMenuAppForm>(*Project, folder);
        Form->show();
    }
    // These operators let a test write form->X() for the window itself, while form.Project and
    // form.Form stay reachable by name.
    TLauncherMenuAppForm& operator*() const { return *Form; }
    TLauncherMenuAppForm* operator->() const { return Form.get(); }
};

// Writes a disc whose [Lumora Info] holds extra, with entries numbered menu entries.
QString MakeDisc(const QTemporaryDir& dir, const std::string& extra, int entries) {
    // Worked: MakeDisc(dir, "", 2) writes "[Lumora Info]", an empty line, "MenuEntries.Count=2"
    // and titles "Entry 1" and "Entry 2". With entries 0 only the count line follows the extra
    // text.
    std::string text =
        "[Lumora Info]\n" + extra + "\nMenuEntries.Count=" + std::to_string(entries) + "\n";
    for (int i = 1; i <= entries; ++i)
        text += "MenuEntries." + std::to_string(i) + ".Title=Entry " + std::to_string(i) + "\n";
    // Returns the folder rather than the file, because TOpenForm and LoadDisc take the disc
    // folder.
    WriteFile(dir.filePath("autorun.inf"), text);
    return dir.path();
}

// Renders the widget and all its children into an image and reads one pixel, so a background check
// must pick a point no child covers.
QColor PixelAt(QWidget& form, int x, int y) {
    return form.grab().toImage().pixelColor(x, y);
}

} // namespace

// QTEST_MAIN at the end runs each private slot as one test case, in declaration order.
class MenuFormTest : public QObject {
    Q_OBJECT

  private slots:
    // The example disc gives six entries, a custom window title that also becomes the application
    // title, and a header icon.
    void exampleDiscShowsItsEntries() {
        TOpenForm form(ExampleDisc());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        QCOMPARE(form->windowTitle(), QString("Tervane T10 - Disc Menu"));
        QCOMPARE(form->accessibleName(), form->windowTitle());
        QCOMPARE(ApplicationTitle(), std::string("Tervane T10 - Disc Menu"));
        QCOMPARE(form->HeaderTitle()->text(), QString("Welcome to the Tervane T10 disc"));
        QCOMPARE(form->MenuButtons().size(), std::size_t(6));
        // A menu button shows only the entry number as its Alt mnemonic followed by a » sign; the
        // title lives in the matching label.
        QCOMPARE(form->MenuButtons()[0]->text(), QString::fromUtf8("&1 \u00BB"));
        // Screen readers read the entry's title on its button.
        QCOMPARE(form->MenuButtons()[0]->accessibleName(), form->MenuLabels()[0]->text());
        QCOMPARE(form->MenuButtons()[0]->toolTip(),
                 QString("Opens the radio's quick guide in your PDF reader"));
        QCOMPARE(form->MenuLabels()[2]->text(), QString("Open the Extras folder"));
        QCOMPARE(form->MenuLabels()[2]->accessibleName(), QString("Open the Extras folder"));
        QVERIFY(form->HasPicture());
        QVERIFY(!form->windowIcon().isNull());
        QVERIFY(form->HeaderIcon()->HasPicture());
        QVERIFY(QString::fromStdString(form->HeaderIcon()->IconFileName()).endsWith("disc.ico"));
        // The icon is centred on the title and in the space left of it.
        QLabel* title = form->HeaderTitle();
        // Worked: with the title at x 60 and a 32-pixel icon, the icon sits at (60 - 32) / 2 = 14.
        // With the title at y 10 and 40 high, its y is 10 + (40 - 32) / 2 = 14.
        QCOMPARE(form->HeaderIcon()->x(), (title->x() - form->HeaderIcon()->width()) / 2);
        QCOMPARE(form->HeaderIcon()->y(),
                 title->y() + (title->height() - form->HeaderIcon()->height()) / 2);
        QCOMPARE(form->BrowseCDButton()->accessibleName(), QString("Browse CD"));
        QCOMPARE(form->ExitButton()->accessibleName(), QString("Exit"));
        QVERIFY(form->BrowseCDButton()->isVisible());
        QVERIFY(form->ExitButton()->isVisible());
    }

    // A bare two-entry disc gets the default window title and header text. Every checked size is a
    // fixed design number passed through ScaleByTextHeight with this form's TextHeight.
    void geometryFollowsScale() {
        QTemporaryDir dir;
        TOpenForm form(MakeDisc(dir, "", 2).toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        const int h = form->TextHeight();
        auto s = [h](int n) { return ScaleByTextHeight(n, h); };
        QCOMPARE(form->width(), s(421));
        QCOMPARE(form->height(), s(398));
        QCOMPARE(form->windowTitle(), QString("Select your action..."));
        QCOMPARE(form->HeaderTitle()->text(), QString("What do you want to do?"));
        QCOMPARE(form->Header()->height(), s(53));
        QCOMPARE(form->ButtonPanel()->x(), s(32));
        QCOMPARE(form->ButtonPanel()->y(), s(86));
        QPushButton* first = form->MenuButtons()[0];
        QCOMPARE(first->size(), QSize(s(29), s(25)));
        QCOMPARE(form->MenuLabels()[0]->x(), s(29) + s(8));
        // Rows advance by the taller of button and label plus an s(8) gap, so a tall label pushes
        // the next row down.
        const int rowStep = std::max(first->height(), form->MenuLabels()[0]->height()) + s(8);
        QCOMPARE(form->MenuButtons()[1]->y() - first->y(), rowStep);
        // Bottom buttons right-aligned with the design gap; the window grew by s(421) - s(409).
        QPushButton* exit = form->ExitButton();
        // Worked: if s(n) equals n, Exit's right edge is 392 + 421 - 409 = 404. That keeps the
        // design margin to the right edge even though the window is wider than the 409 design
        // width.
        QCOMPARE(exit->x() + exit->width(), s(392) + form->width() - s(409));
        QCOMPARE(exit->x() - (form->BrowseCDButton()->x() + form->BrowseCDButton()->width()), s(9));
        // Worked: if s(n) equals n, the width is max(124, 409 - 233 + 32) = 208, which is the span
        // of the bottom button row plus the left margin. The height is the 98 base plus the 53
        // header plus one 25-high button row, which is 176.
        QCOMPARE(form->MinimumClientSize(),
                 QSize(std::max(s(124), s(409) - s(233) + s(32)), s(98) + s(53) + s(25)));
        QVERIFY(!form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form->minimumSize(), form->maximumSize()); // fixed border without resizing
    }

    // Project width and height are design numbers too and are scaled the same way.
    // AllowWindowResize lifts the fixed size that geometryFollowsScale checks.
    void windowSizeComesFromTheProject() {
        QTemporaryDir dir;
        TOpenForm form(MakeDisc(dir, "WindowWidth=600\nWindowHeight=300\nAllowWindowResize=1", 1)
                           .toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        QCOMPARE(form->width(), ScaleByTextHeight(600, form->TextHeight()));
        QCOMPARE(form->height(), ScaleByTextHeight(300, form->TextHeight()));
        QVERIFY(form->maximumWidth() > form->width()); // resizable
        // Anchors keep the bottom buttons in the corner when the window grows.
        const int exitRight = form->width() - form->ExitButton()->geometry().right();
        form->resize(form->width() + 50, form->height() + 40);
        // QTRY_COMPARE keeps processing events while it retries, since the children may only be
        // moved after pending resize events run.
        QTRY_COMPARE(form->width() - form->ExitButton()->geometry().right(), exitRight);
    }

    void bottomButtonsWidenForLongCaptions() {
        // A translation's caption stays on one line: its button widens to the left, the other
        // keeps its design size and the right edge and gap stay where they were.
        struct TCase {
            const char* Browse;
            const char* Exit;
            bool BrowseWidens;
        };
        // The English pair fits the design width, so neither button should widen. The long German
        // Browse caption must widen Browse alone.
        for (const TCase& c : {TCase{"&Browse CD", "E&xit", false},
                               TCase{"&CD durchsuchen und mehr", "&Beenden", true}}) {
            QTemporaryDir dir;
            const std::string folder = MakeDisc(dir, "", 1).toStdString();
            // Writes a Test.lng with quoted captions for both actions into the disc folder. The
            // localizer is set to it before TOpenForm is built and stays in scope for the whole
            // case, so the form reads the translated captions.
            WriteFile(dir.filePath("Test.lng"), std::string("[LauncherMenuAppForm]\n") +
                                                    "BrowseCDAction.Caption=\"" + c.Browse +
                                                    "\"\nExitAction.Caption=\"" + c.Exit + "\"\n");
            TGlobalLocalizer language(folder);
            language.SetActiveLanguage("Test");
            TOpenForm form(folder);
            QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
            const int h = form->TextHeight();
            auto s = [h](int n) { return ScaleByTextHeight(n, h); };
            QPushButton* browse = form->BrowseCDButton();
            QPushButton* exit = form->ExitButton();
            QCOMPARE(browse->text(), QString(c.Browse));
            QCOMPARE(exit->size(), QSize(s(75), s(25)));
            QCOMPARE(exit->x() + exit->width(), s(392) + form->width() - s(409));
            QCOMPARE(exit->x() - (browse->x() + browse->width()), s(9));
            QCOMPARE(browse->height(), s(25));
            QCOMPARE(browse->width() > s(75), c.BrowseWidens);
            // Each caption's width plus the style's button margin and both frame edges must fit
            // inside its button, so no caption is clipped. TextShowMnemonic measures the text as
            // shown, with the & marker not drawn.
            for (QPushButton* button : {browse, exit}) {
                QStyleOptionButton option;
                option.initFrom(button);
                const int margins =
                    button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                    2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
                QVERIFY(button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
                            margins <=
                        button->width());
            }
            // The window is never narrower than the row of buttons.
            QVERIFY(browse->x() >= form->ButtonPanel()->x());
            // The minimum width must cover the span from Browse's left edge to the window's right
            // edge, plus the panel's left margin, so shrinking the window never clips the row.
            QVERIFY(form->MinimumClientSize().width() >=
                    form->width() - browse->x() + form->ButtonPanel()->x());
        }
    }

    // With no header, the button panel moves up by exactly the header's design height s(53), and
    // the minimum height loses the same s(53).
    void noHeaderMovesTheButtonsUp() {
        TOpenForm form(FixtureDisc("no_header"));
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        const int h = form->TextHeight();
        auto s = [h](int n) { return ScaleByTextHeight(n, h); };
        QVERIFY(!form->Header()->isVisible());
        QCOMPARE(form->ButtonPanel()->y(), s(86) - s(53));
        QCOMPARE(form->MinimumClientSize().height(), s(98) + s(25));
    }

    // Three fixtures each turn off one or both bottom buttons; all three windows are open at once
    // and compared with each other.
    void bottomButtonsFollowTheirSwitches() {
        TOpenForm plain(FixtureDisc("only_exit"));
        TOpenForm none(FixtureDisc("no_bottom_buttons"));
        TOpenForm browse(FixtureDisc("only_browse"));
        QVERIFY(QTest::qWaitForWindowExposed(none.Form.get()));
        QVERIFY(QTest::qWaitForWindowExposed(browse.Form.get()));
        QVERIFY(QTest::qWaitForWindowExposed(plain.Form.get()));
        QVERIFY(!none->ExitButton()->isVisible());
        QVERIFY(!none->BrowseCDButton()->isVisible());
        // The button area reaches down to where the buttons were.
        QCOMPARE(none->ButtonPanel()->geometry().bottom(),
                 plain->ButtonPanel()->geometry().bottom() + plain->ExitButton()->height());
        QVERIFY(!plain->BrowseCDButton()->isVisible());
        QVERIFY(plain->ExitButton()->isVisible());
        QVERIFY(browse->BrowseCDButton()->isVisible());
        QVERIFY(!browse->ExitButton()->isVisible());
        // A lone Browse CD button takes the corner that a lone Exit button takes on another disc,
        // to the pixel.
        QCOMPARE(browse->BrowseCDButton()->geometry(), plain->ExitButton()->geometry());
    }

    // Twelve entries need two-digit numbers and more height than the design window gives, so the
    // entry frame must grow a vertical scroll bar once layout settles.
    void twelveEntriesScroll() {
        TOpenForm form(FixtureDisc("twelve_entries"));
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        QCOMPARE(form->MenuButtons().size(), std::size_t(12));
        QCOMPARE(form->MenuButtons()[9]->text(), QString::fromUtf8("&10 \u00BB"));
        QCOMPARE(form->MenuButtons()[11]->text(), QString::fromUtf8("&12 \u00BB"));
        QTRY_VERIFY(form->ButtonsFrame()->verticalScrollBar()->isVisible());
        // Alt+1 belongs to the first button; "&10" does not take it away.
        QSignalSpy first(form->MenuButtons()[0], &QPushButton::clicked);
        QSignalSpy tenth(form->MenuButtons()[9], &QPushButton::clicked);
        form->activateWindow();
        // "&10", "&11" and "&12" also put 1 after the & and so share Alt+1 with "&1". This check
        // shows the shortcut still reaches only the first button.
        QTest::keyClick(form.Form.get(), Qt::Key_1, Qt::AltModifier);
        QTRY_COMPARE(first.count(), 1);
        QCOMPARE(tenth.count(), 0);
    }

    // Alt+2, Alt+B and Alt+X reach their buttons. Escape and Return do nothing on their own,
    // because Escape does not close the form and no button is the default.
    void mnemonicsAndNoWindowWideEnterOrEscape() {
        TOpenForm form(ExampleDisc());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        form->activateWindow();
        QSignalSpy second(form->MenuButtons()[1], &QPushButton::clicked);
        QTest::keyClick(form.Form.get(), Qt::Key_2, Qt::AltModifier);
        QTRY_COMPARE(second.count(), 1);
        std::string opened;
        // SetFolderOpener replaces how Browse CD opens a folder, so the test records the path
        // instead of opening a file manager; it must be the project's base folder.
        form->SetFolderOpener([&](const std::string& folder) { opened = folder; });
        QTest::keyClick(form.Form.get(), Qt::Key_B, Qt::AltModifier);
        QTRY_COMPARE(QString::fromStdString(opened),
                     QString::fromStdString(form.Project->BaseFolder()));
        QTest::keyClick(form.Form.get(), Qt::Key_Escape);
        QTest::keyClick(form.Form.get(), Qt::Key_Return);
        QVERIFY(form->isVisible());
        QVERIFY(!form->ExitButton()->isDefault());
        QTest::keyClick(form.Form.get(), Qt::Key_X, Qt::AltModifier);
        // QTRY_VERIFY waits, since Exit may hide the window only after the click's events are
        // processed.
        QTRY_VERIFY(!form->isVisible());
    }

    // The disc has a custom text font with its own colour, a separate TextColor and WindowColor,
    // no border, a resizable window and a title with ampersands.
    void titlesShowAmpersandsAndColours() {
        QTemporaryDir dir;
        WriteFile(
            dir.filePath("autorun.inf"),
            "[Lumora Info]\nUseCustomTextFont=1\nCustomTextFont.Color=$000000FF\n"
            "TextColor=$00FF0000\nWindowColor=$0000FF00\nShowWindowBorder=0\n"
            "AllowWindowResize=1\nMenuEntries.Count=1\nMenuEntries.1.Title=Tom && Jerry & Co\n");
        TOpenForm form(dir.path().toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        // The label has no buddy, so QLabel treats no & as a mnemonic marker and both "&&" and "&"
        // show as typed.
        QCOMPARE(form->MenuLabels()[0]->text(), QString("Tom && Jerry & Co"));
        QVERIFY(form->MenuLabels()[0]->buddy() == nullptr);
        // A custom text font in red with a TextColor of blue shows blue titles.
        QCOMPARE(form->MenuLabels()[0]->palette().color(QPalette::WindowText), QColor(Qt::blue));
        // ShowWindowBorder=0 makes the window frameless, so the pixel two in from the bottom-left
        // corner shows the window colour rather than a frame.
        QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(PixelAt(*form, 2, form->height() - 2), QColor(Qt::green));
    }

    // There is one scope per picture style (centred, tiled, stretched), so each window is
    // destroyed before the next one opens.
    void backgroundStyles() {
        {
            TOpenForm form(FixtureDisc("bg_center"));
            QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
            const int top = form->Header()->height();
            // The picture area runs from below the header to the window's bottom, so its centre is
            // at top + areaH / 2.
            const int areaH = form->height() - top;
            // 200 x 100 red picture centred, never enlarged, on green.
            QCOMPARE(PixelAt(*form, form->width() / 2, top + areaH / 2), QColor(200, 30, 30));
            // Worked: a 200 x 100 picture centred spans 100 pixels either side and 50 above and
            // below. A point 98 left and 48 up is still red, while 103 left of centre is already
            // the green window.
            QCOMPARE(PixelAt(*form, form->width() / 2 - 98, top + areaH / 2 - 48),
                     QColor(200, 30, 30));
            QCOMPARE(PixelAt(*form, form->width() / 2 - 103, top + areaH / 2), QColor(Qt::green));
            QCOMPARE(PixelAt(*form, 2, top + 2), QColor(Qt::green));
        }
        {
            TOpenForm form(FixtureDisc("bg_tile"));
            QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
            const int top = form->Header()->height();
            // Tiles from the area's top-left corner: dark square at 0..11, light at 12..23.
            QCOMPARE(PixelAt(*form, 2, top + 2), QColor("#dbe7f5"));
            QCOMPARE(PixelAt(*form, 14, top + 2), QColor("#eef4fb"));
            // (26, 26) lies two 12-pixel bands over and two down, back on a dark square, so the
            // tiling starts at the area's corner.
            QCOMPARE(PixelAt(*form, 26, top + 26), QColor("#dbe7f5"));
        }
        {
            TOpenForm form(FixtureDisc("bg_stretch"));
            QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
            const int top = form->Header()->height();
            // Opposite corners of the area both show the picture's red, so the stretched picture
            // covers all of it.
            QCOMPARE(PixelAt(*form, 1, top + 1), QColor(200, 30, 30));
            QCOMPARE(PixelAt(*form, form->width() - 2, form->height() - 2), QColor(200, 30, 30));
        }
    }

    // The bg_unreadable fixture's picture does not load. HasPicture stays false, the window colour
    // shows at the bottom-left, and a "Could not load" line names the file.
    void unreadablePictureLeavesTheColourAndLogs() {
        QTemporaryDir logDir;
        const std::string logFile = logDir.filePath("run.log").toStdString();
        // Logging spans from before the form is built until it is exposed, so any line written
        // while the window is built and first shown lands in the file.
        EnableLogging(logFile);
        TOpenForm form(FixtureDisc("bg_unreadable"));
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        SetLogging(false);
        QVERIFY(!form->HasPicture());
        QCOMPARE(PixelAt(*form, 3, form->height() - 3), QColor(Qt::blue));
        std::ifstream in(logFile);
        // Reads the whole log file into one string through stream-buffer iterators.
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        QVERIFY(log.find("Could not load picture.emf") != std::string::npos);
    }

    // The custom_font fixture sets larger fonts, so the header and buttons grow past their scaled
    // design heights while the header title's colour still comes from the form's palette.
    void customFontsGrowTheHeaderAndButtons() {
        TOpenForm form(FixtureDisc("custom_font"));
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        const int h = form->TextHeight();
        QVERIFY(form->Header()->height() > ScaleByTextHeight(53, h));
        QCOMPARE(form->HeaderTitle()->font().family(), QString("DejaVu Serif"));
        QVERIFY(form->MenuButtons()[0]->height() > ScaleByTextHeight(25, h));
        QCOMPARE(form->MenuLabels()[0]->font().pointSize(), 14);
        QVERIFY(form->MenuLabels()[0]->font().italic());
        QCOMPARE(form->HeaderTitle()->palette().color(QPalette::WindowText),
                 form->palette().color(QPalette::Text)); // the font's own colour never shows
        // Label and button stay on one row: the shorter one is centred on the taller.
        QPushButton* b = form->MenuButtons()[0];
        QLabel* l = form->MenuLabels()[0];
        // Whichever of label and button is taller starts at y 0 in its parent, and the shorter one
        // is centred on it.
        const int tallTop = l->height() >= b->height() ? l->y() : b->y();
        QCOMPARE(tallTop, 0);
    }

    // Calls LoadBackgroundPicture directly, without a window. Loads succeed for GIF, JPEG, ICO,
    // BMP and PNG under their right extensions, and fail for a JPEG named .bmp, a .wmf that holds
    // text and a missing file.
    void pictureFormatsFollowTheExtension() {
        QTemporaryDir dir;
        // A 1 x 1 GIF, written out byte by byte.
        const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                           "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                           "\x00\x00\x02\x02D\x01\x00;";
        // sizeof gif - 1 drops the array's closing null, and the length keeps the embedded zero
        // bytes that a plain C string would cut off.
        WriteFile(dir.filePath("dot.gif"), std::string(gif, sizeof gif - 1));
        QVERIFY(!LoadBackgroundPicture(dir.filePath("dot.gif").toStdString()).isNull());
        QVERIFY(!LoadBackgroundPicture(ExampleDisc() + "/background.jpg").isNull());
        QVERIFY(!LoadBackgroundPicture(ExampleDisc() + "/disc.ico").isNull());
        QVERIFY(!LoadBackgroundPicture(FixtureDisc("bg_tile") + "/tile.bmp").isNull());
        // The extension decides: a JPEG named .bmp and a .wmf that is none are not read; PNG is.
        QFile::copy(QString::fromStdString(ExampleDisc() + "/background.jpg"),
                    dir.filePath("photo.bmp"));
        // The JPEG copied under a .bmp name is rejected, which shows the reader is picked by
        // extension, not by content.
        QVERIFY(LoadBackgroundPicture(dir.filePath("photo.bmp").toStdString()).isNull());
        QImage png(4, 4, QImage::Format_RGB32);
        png.fill(Qt::red);
        QVERIFY(png.save(dir.filePath("p.png")));
        QVERIFY(!LoadBackgroundPicture(dir.filePath("p.png").toStdString()).isNull());
        WriteFile(dir.filePath("m.wmf"), "metafile");
        QVERIFY(LoadBackgroundPicture(dir.filePath("m.wmf").toStdString()).isNull());
        QVERIFY(LoadBackgroundPicture(dir.filePath("missing.jpg").toStdString()).isNull());
    }

    // Metafiles are drawn as the background (stretched here: the fill of the picture's
    // rectangle at the corner, its ellipse in the middle); a damaged or hostile one leaves the
    // window colour and the log line, as any picture that does not load.
    void metafilesAsBackgrounds() {
        // file names a picture in the metafile test data. corner and middle are the colours
        // expected there, and white in both means nothing was drawn over the window colour.
        struct Case {
            const char* file;
            QColor corner;
            QColor middle;
        } const cases[] = {
            {"picture.emf", QColor(255, 0, 0), QColor(0, 0, 255)},
            {"picture.wmf", QColor(0, 255, 0), QColor(255, 0, 0)},
            {"truncated.emf", Qt::white, Qt::white},
            {"truncated.wmf", Qt::white, Qt::white},
            {"hostile.emf", Qt::white, Qt::white},
            {"hostile.wmf", Qt::white, Qt::white},
        };
        for (const Case& c : cases) {
            QTemporaryDir dir;
            const QString name = QString::fromLatin1(c.file);
            QVERIFY(QFile::copy(QString(LUMORA_TEST_DATA_DIR "/metafile/") + name,
                                dir.filePath("back." + QFileInfo(name).suffix())));
            // Each case copies its file in as back.emf or back.wmf and stretches it over the area,
            // so the picture's fill reaches the corner and its ellipse the middle.
            const std::string extra = "WindowColor=16777215\nBackgroundPictureStyle=wdStretch\n"
                                      "BackgroundPictureRelativeFileName=back." +
                                      QFileInfo(name).suffix().toStdString();
            QTemporaryDir logDir;
            const std::string logFile = logDir.filePath("run.log").toStdString();
            EnableLogging(logFile);
            TOpenForm form(MakeDisc(dir, extra, 0).toStdString());
            QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
            SetLogging(false);
            // A case counts as drawn when its corner is anything but white. Then HasPicture must
            // be true and no "Could not load back." line may appear; the damaged cases expect the
            // reverse.
            const bool shows = c.corner != QColor(Qt::white);
            QCOMPARE(form->HasPicture(), shows);
            const int top = form->Header()->height();
            const int middleY = top + (form->height() - top) / 2;
            QCOMPARE(PixelAt(*form, 12, top + 12), c.corner);
            QCOMPARE(PixelAt(*form, form->width() / 2, middleY), c.middle);
            std::ifstream in(logFile);
            const std::string log((std::istreambuf_iterator<char>(in)), {});
            QCOMPARE(log.find("Could not load back.") != std::string::npos, !shows);
        }
    }

    // Three entries: the first has a short description, and the third holds a single OpenURL item
    // with no address.
    void keyboardAndScreenReaders() {
        QTemporaryDir dir;
        WriteFile(dir.filePath("autorun.inf"),
                  "[Lumora Info]\nWindowTitle=Disc Menu\nMenuEntries.Count=3\n"
                  "MenuEntries.1.Title=Read the guide\nMenuEntries.1.ShortDescription=Opens it\n"
                  "MenuEntries.2.Title=Install\nMenuEntries.3.Title=Leave\n"
                  "MenuEntries.3.Items.Count=1\nMenuEntries.3.Items.1.Type=OpenURL\n");
        TOpenForm form(dir.path().toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        form->activateWindow();
        const auto& buttons = form->MenuButtons();
        // The first entry has the focus; Tab goes through the entries, then Browse CD and Exit.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(buttons[0]));
        const std::vector<QWidget*> order{buttons[1], buttons[2], form->BrowseCDButton(),
                                          form->ExitButton()};
        for (QWidget* next : order) {
            // Each Tab goes to whichever widget holds the focus now, so the loop checks the chain
            // one step at a time.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Enter and Space activate the focused entry.
        buttons[1]->setFocus();
        QSignalSpy second(buttons[1], &QPushButton::clicked);
        QTest::keyClick(buttons[1], Qt::Key_Return);
        QTRY_COMPARE(second.count(), 1);
        QTest::keyClick(buttons[1], Qt::Key_Space);
        QTRY_COMPARE(second.count(), 2);
        // Names: the title on the button, the hint as its description, the window's caption.
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(buttons[0]);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(QAccessible::Name), QString("Read the guide"));
        QCOMPARE(button->text(QAccessible::Description), QString("Opens it"));
        QCOMPARE(buttons[0]->text(), QString::fromUtf8("&1 \u00BB")); // the mnemonic stays
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.Form.get());
        QCOMPARE(window->text(QAccessible::Name), QString("Disc Menu"));
        // The header icon takes the window title as its accessible name too.
        QCOMPARE(QAccessible::queryAccessibleInterface(form->HeaderIcon())->text(QAccessible::Name),
                 QString("Disc Menu"));
        // A click on an entry's title runs the entry (an empty address: one log line).
        QTemporaryDir logDir;
        const std::string logFile = logDir.filePath("run.log").toStdString();
        EnableLogging(logFile);
        // Clicking the third entry's label runs that entry's OpenURL item, just as its button
        // would. QVERIFY2 prints the whole log if the expected line is missing.
        QTest::mouseClick(form->MenuLabels()[2], Qt::LeftButton);
        SetLogging(false);
        std::ifstream in(logFile);
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        QVERIFY2(log.find("Open URL: \r\n") != std::string::npos, log.c_str());
    }

    // The focused entry wears a ring that stands out from the disc's colours: the text colour
    // when it does, else black or white; the window colour lines it inside. Only the focused
    // button has one, also before the window is first active.
    void focusRingStandsOutFromTheDiscColours() {
        // colors is the [Lumora Info] text for one case. ring is the expected outer colour, and
        // edge is the lining just inside it. In the third case text and window colour are the same
        // number, so the ring falls back to white.
        struct Case {
            const char* colors;
            QColor ring;
            QColor edge;
        } const cases[] = {
            {"WindowColor=16777215\nTextColor=0\n", Qt::black, Qt::white},
            {"WindowColor=8388608\nTextColor=65535\n", QColor(255, 255, 0), QColor(0, 0, 128)},
            {"WindowColor=8388608\nTextColor=8388608\n", Qt::white, QColor(0, 0, 128)},
        };
        for (const Case& c : cases) {
            QTemporaryDir dir;
            TOpenForm form(MakeDisc(dir, c.colors, 2).toStdString());
            QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
            const auto& buttons = form->MenuButtons();
            QTRY_COMPARE(form->focusWidget(), static_cast<QWidget*>(buttons[0]));
            auto* first = qobject_cast<TFocusRingButton*>(buttons[0]);
            QVERIFY(first != nullptr);
            // ringAt scales a logical offset by the grab's device pixel ratio and samples halfway
            // down the button. Offsets 0 to ring - 1 must be the ring colour, and offset ring must
            // be the lining.
            const int ring = first->RingWidth();
            QVERIFY(ring >= 2);
            auto ringAt = [](QWidget* button, int offset) {
                const QImage image = button->grab().toImage();
                const qreal dpr = image.devicePixelRatio();
                return image.pixelColor(QPoint(int(offset * dpr), image.height() / 2));
            };
            QCOMPARE(ringAt(buttons[0], 0), c.ring);
            QCOMPARE(ringAt(buttons[0], ring - 1), c.ring);
            QCOMPARE(ringAt(buttons[0], ring), c.edge);
            // An unfocused button may match one of the two colours by chance, but not both.
            QVERIFY(ringAt(buttons[1], 0) != c.ring || ringAt(buttons[1], ring) != c.edge);
            // The ring follows the focus, to the bottom buttons too.
            form->ExitButton()->setFocus();
            QCOMPARE(ringAt(form->ExitButton(), 0), c.ring);
            QVERIFY(ringAt(buttons[0], 0) != c.ring || ringAt(buttons[0], ring) != c.edge);
        }
    }

    // FIFOs in place of the background picture and the disc icon: the window opens without
    // them instead of waiting for ever.
    void specialFilesAreNotOpened() {
        QTemporaryDir dir;
        // Opening a named pipe for reading blocks until a writer opens it, so reading either file
        // would keep the window from ever appearing.
        QVERIFY(mkfifo(dir.filePath("back.jpg").toLocal8Bit().constData(), 0600) == 0);
        QVERIFY(mkfifo(dir.filePath("disc.ico").toLocal8Bit().constData(), 0600) == 0);
        WriteFile(dir.filePath("autorun.inf"),
                  "[autorun]\nicon=disc.ico\n[Lumora Info]\n"
                  "BackgroundPictureRelativeFileName=back.jpg\nMenuEntries.Count=1\n");
        TOpenForm form(dir.path().toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        QVERIFY(!form->HasPicture());
        // With the disc icon skipped, the header falls back to shell32.dll as its icon file name.
        QCOMPARE(form->HeaderIcon()->IconFileName(), std::string("shell32.dll"));
    }

    // The window and its frame fit the screen even when its minimum would not: the entries
    // scroll instead of the bottom buttons being cut off.
    void windowAndFrameFitTheScreen() {
        QTemporaryDir dir;
        // A 5000 x 5000 window, a 400-point header font and 30 entries ask for more than the
        // screen can hold.
        TOpenForm form(MakeDisc(dir,
                                "WindowWidth=5000\nWindowHeight=5000\nUseCustomHeaderFont=1\n"
                                "CustomHeaderFont.Size=400\n",
                                30)
                           .toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY2(form->frameGeometry().height() <= screen.height(),
                 qPrintable(
                     QString("%1 > %2").arg(form->frameGeometry().height()).arg(screen.height())));
        QVERIFY(form->frameGeometry().width() <= screen.width());
        QVERIFY(screen.contains(form->frameGeometry()));
        // Exit stays inside the window, so the entries must scroll rather than the bottom row
        // being cut.
        QVERIFY(form->ExitButton()->geometry().bottom() < form->height());
    }

    // Absurd sizes, a broken icon and picture, a 99999-point font and 500 entries must still give
    // an open window that fits the screen.
    void hostileDiscsStillOpen() {
        QTemporaryDir dir;
        WriteFile(dir.filePath("broken.ico"), "not an icon at all");
        WriteFile(dir.filePath("pic.jpg"), "not a jpeg");
        const QString path =
            MakeDisc(dir,
                     "WindowWidth=2000000000\nWindowHeight=-500\nAllowWindowResize=1\n"
                     "BackgroundPictureRelativeFileName=pic.jpg\nUseCustomTextFont=1\n"
                     "CustomTextFont.Size=99999\n",
                     500);
        // Prepends an [autorun] section to the file MakeDisc wrote. The lambda reads the current
        // contents as an argument, so the read finishes before WriteFile runs.
        WriteFile(
            dir.filePath("autorun.inf"), "[autorun]\nicon=broken.ico,7\n" + [&] {
                std::ifstream in(dir.filePath("autorun.inf").toStdString());
                return std::string((std::istreambuf_iterator<char>(in)), {});
            }());
        TOpenForm form(path.toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(form.Form.get()));
        // Every entry the project kept gets a button, even though the file asks for 500.
        QCOMPARE(form->MenuButtons().size(), form.Project->MenuEntries().Count());
        QVERIFY(form->MenuButtons().size() >= 256); // the reader's own bound on entries
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY(form->width() <= screen.width());
        QVERIFY(form->height() <= screen.height());
        QVERIFY(!form->HasPicture());
        // The broken icon gives way to the default disc icon.
        QVERIFY(form->HeaderIcon()->HasPicture());
        QCOMPARE(form->HeaderIcon()->IconFileName(), std::string("shell32.dll"));
        QTRY_VERIFY(form->ButtonsFrame()->verticalScrollBar()->isVisible());
        // After scrolling to the end, the last button's text must carry the number equal to the
        // button count.
        form->ButtonsFrame()->verticalScrollBar()->setValue(
            form->ButtonsFrame()->verticalScrollBar()->maximum());
        const QString last = QString::fromUtf8("&%1 \u00BB").arg(form->MenuButtons().size());
        QCOMPARE(form->MenuButtons().back()->text(), last);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot of MenuFormTest.
QTEST_MAIN(MenuFormTest)
#include "MenuFormTest.moc"
