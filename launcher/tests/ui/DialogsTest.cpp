/*
 * Drives the launcher's Qt dialogs and widgets through QTest: message boxes with their titles,
 * icons, button order, defaults and results, the don't-ask-again setting kept in the application
 * ini, stay-on-top and centring, the link label, F1 context help, form localisation from a
 * language file, the shared form font, cursors and colour conversion. A modal box is answered by a
 * callback given to AnswerNextModal before the call that opens it, and that call returns the box's
 * result once the callback has closed it. initTestCase installs a TQtLauncherUser as the
 * launcher's user interface so core calls reach the same boxes, and cleanupTestCase removes it
 * again.
 */
#include "DlgUtils.h"
#include "FormLocalizer.h"
#include "HelpUtilsEx.h"
#include "MyGenericForm.h"
#include "QtLauncherUser.h"
#include "SWUtils.h"
#include "URLLabel.h"
#include "UiTestSupport.h"
#include "project/WaitCursor.h"
#include "support/ConfigUtils.h"
#include "support/NewLangUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace lumora;
using namespace lumora::test;

namespace {

// The visible push buttons of a box, left to right.
QStringList ButtonRow(QMessageBox* box) {
    // Sorting by each button's on-screen x position makes the comparison follow what the user sees
    // rather than the order buttons() returns.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* b : buttons)
        texts << b->text();
    return texts;
}

// Reads the whole file as raw bytes so a test can search the saved ini text.
std::string ReadText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Each private slot is one test, run in declaration order by QTEST_MAIN; user_ lives as long as
// the test object, so the pointer given to SetLauncherUser stays valid until cleanupTestCase
// clears it.
class DialogsTest : public QObject {
    Q_OBJECT

    TQtLauncherUser user_;

  private slots:
    void initTestCase() {
        // Runs once before the first test, so the cursor registration and the launcher user are in
        // place for every case.
        RegisterNamedCursors();
        SetLauncherUser(&user_);
    }
    void cleanupTestCase() { SetLauncherUser(nullptr); }

    // The callback checks the open box and then presses Return on it; the ampersand in the message
    // is shown as written, not taken as a mnemonic.
    void errorBoxHasItsTitleIconAndOneDefaultOk() {
        AnswerNextModal([](QWidget* modal) {
            auto* box = qobject_cast<TMyMessageForm*>(modal);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Error"));
            QCOMPARE(box->accessibleName(), QString("Error"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->text(), QString("Disc & drive failed"));
            QCOMPARE(ButtonRow(box), QStringList{"OK"});
            // Button maps a button flag to its push button, so the default can be compared by
            // identity.
            QCOMPARE(box->defaultButton(), box->Button(mbOK));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(ShowMessageBox("Disc & drive failed", TMsgDlgKind::Error, mbOK, mrNone), mrOk);
    }

    void buttonsDefaultsAndResults() {
        struct Case {
            const char* name;
            std::uint32_t buttons;
            QStringList row;
            TMsgDlgButton def;
            Qt::Key key;
            int result;
        };
        // Each case gives the flags, the expected left-to-right captions with their mnemonics, the
        // default, a key and the result that key must give; Escape picks Cancel when there is one
        // and No otherwise, and Return picks the default.
        const std::vector<Case> cases{
            {"Yes No Cancel, Escape is Cancel",
             mbYes | mbNo | mbCancel,
             {"&Yes", "&No", "Cancel"},
             mbYes,
             Qt::Key_Escape,
             mrCancel},
            {"Yes No, Enter is Yes", mbYes | mbNo, {"&Yes", "&No"}, mbYes, Qt::Key_Return, mrYes},
            {"Yes No, Escape is No", mbYes | mbNo, {"&Yes", "&No"}, mbYes, Qt::Key_Escape, mrNo},
            {"OK Cancel, Escape is Cancel",
             mbOK | mbCancel,
             {"OK", "Cancel"},
             mbOK,
             Qt::Key_Escape,
             mrCancel},
            {"Abort Retry Ignore, Enter is Retry",
             mbAbort | mbRetry | mbIgnore,
             {"&Abort", "&Retry", "&Ignore"},
             mbRetry,
             Qt::Key_Return,
             mrRetry},
            {"All and the to-all buttons",
             mbAll | mbNoToAll | mbYesToAll | mbOK,
             {"OK", "&All", "N&o to All", "Yes to &All"},
             mbOK,
             Qt::Key_Return,
             mrOk},
        };
        for (const Case& c : cases) {
            // Lets pending events of the previous box run before the next one is opened.
            QTest::qWait(1);
            AnswerNextModal([c](QWidget* modal) {
                auto* box = qobject_cast<TMyMessageForm*>(modal);
                QVERIFY(box);
                QCOMPARE(ButtonRow(box), c.row);
                QCOMPARE(box->defaultButton(), box->Button(c.def));
                QTest::keyClick(box, c.key);
            });
            // The case name doubles as the message text, so a failing case shows which one it is.
            QCOMPARE(ShowMessageBox(c.name, TMsgDlgKind::Custom, c.buttons, mrNone), c.result);
        }
    }

    void confirmationsAnswers() {
        AnswerNextModal([](QWidget* modal) {
            auto* box = qobject_cast<TMyMessageForm*>(modal);
            QCOMPARE(box->windowTitle(), QString("Confirm"));
            QCOMPARE(box->icon(), QMessageBox::Question);
            box->Button(mbYes)->click();
        });
        // Yes makes AskConfirmation true; Escape on the next box makes it false.
        QVERIFY(AskConfirmation("Install the viewer?"));
        AnswerNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QVERIFY(!AskConfirmation("Install the viewer?"));
        // Closing by the title bar gives mrCancel, and that is No.
        AnswerNextModal([](QWidget* modal) { modal->close(); });
        // The fourth argument is the result used when the question is switched off, as the
        // Confirmations test shows; a box closed by the title bar still gives mrCancel.
        QCOMPARE(ShowMessageBox("q", TMsgDlgKind::Confirmation, mbYes | mbNo, mrYes), mrCancel);
        AnswerNextModal([](QWidget* modal) { modal->close(); });
        QVERIFY(!AskConfirmation("Install the viewer?"));
        // The launcher's core reaches the same boxes through its user interface.
        AnswerNextModal([](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QString("Warning"));
            qobject_cast<TMyMessageForm*>(modal)->Button(mbOK)->click();
        });
        // The core's warning and information calls open boxes titled Warning and Information, each
        // closed here by its OK button.
        LauncherUser().ShowWarning("careful");
        AnswerNextModal([](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QString("Information"));
            qobject_cast<TMyMessageForm*>(modal)->Button(mbOK)->click();
        });
        LauncherUser().ShowInformation("done");
    }

    void helpButtonLeavesTheBoxOpen() {
        AnswerNextModal([](QWidget* modal) {
            auto* box = qobject_cast<TMyMessageForm*>(modal);
            // Help does not close the box: it stays visible afterwards, and OK still ends it with
            // mrOk.
            box->Button(mbHelp)->click();
            QTest::qWait(50);
            QVERIFY(box->isVisible());
            box->Button(mbOK)->click();
        });
        QCOMPARE(ShowMessageBox("help?", TMsgDlgKind::Information, mbOK | mbHelp, mrNone), mrOk);
    }

    void dontAskAgainUsesTheConfirmationsSection() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        // SetFileName points the application ini at this throwaway file, which is detached again
        // at the end so later tests do not use it.
        WriteFile(ini, "[Confirmations]\nOffAlready=whatever\n");
        AppIni().SetFileName(ini.toStdString());
        // A key present in the section: the default result, nothing shown.
        QVERIFY(!IsConfirmationEnabled("OffAlready"));
        QCOMPARE(ShowMessageBox("never shown", TMsgDlgKind::Confirmation, mbYes | mbNo, mrNo,
                                "OffAlready"),
                 mrNo);
        // A key missing from the section is enabled, so the box is shown and carries the check
        // box.
        QVERIFY(IsConfirmationEnabled("AskMe"));
        AnswerNextModal([](QWidget* modal) {
            auto* box = qobject_cast<TMyMessageForm*>(modal);
            QVERIFY(box->DontAskCheckBox());
            QCOMPARE(box->DontAskCheckBox()->text(), QString("&Don't ask this question again"));
            box->DontAskCheckBox()->setChecked(true);
            box->Button(mbNo)->click();
        });
        // Ticking the box and answering No gives false and writes the key as Disabled to the file,
        // where it is found before the ini is closed.
        QVERIFY(!AskConfirmation("Ask me?", "AskMe"));
        QVERIFY(!IsConfirmationEnabled("AskMe"));
        QVERIFY(ReadText(ini).find("AskMe=Disabled") != std::string::npos);
        // Other kinds name the message.
        std::unique_ptr<TMyMessageForm> info(
            CreateMessageBox("x", TMsgDlgKind::Information, mbOK, "InfoKey"));
        // Kinds other than a confirmation label the check box as a message, not a question.
        QCOMPARE(info->DontAskCheckBox()->text(), QString("&Don't show this message again"));
        // Closing and clearing the name detach the ini before QTemporaryDir removes its folder.
        AppIni().Close();
        AppIni().SetFileName("");
        // No key: no check box.
        std::unique_ptr<TMyMessageForm> plain(CreateMessageBox("x", TMsgDlgKind::Error, mbOK));
        // Without a key the box has no check box at all.
        QVERIFY(plain->DontAskCheckBox() == nullptr);
    }

    void staysOnTopOverATopMostWindowAndCentresOnItsMonitor() {
        // An active stay-on-top window set as the main form makes new boxes stay on top as well.
        QWidget top;
        top.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        top.resize(200, 100);
        top.show();
        top.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &top);
        SetMainForm(&top);
        std::unique_ptr<TMyMessageForm> box(CreateMessageBox("x", TMsgDlgKind::Warning, mbOK));
        QVERIFY(box->StayOnTop());
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        box->adjustSize();
        // The whole frame, title bar included, is centred on the main form's monitor; one pixel of
        // slack covers rounding of odd sizes.
        CenterOnMonitor(box.get());
        const QRect monitor = top.screen()->geometry();
        QVERIFY(std::abs(box->frameGeometry().center().x() - monitor.center().x()) <= 1);
        QVERIFY(std::abs(box->frameGeometry().center().y() - monitor.center().y()) <= 1);
        // With no main form and the topmost window hidden, a box stays normal unless kMsgKeepOnTop
        // forces it; the empty key before it means no check box.
        SetMainForm(nullptr);
        top.hide();
        std::unique_ptr<TMyMessageForm> normal(CreateMessageBox("x", TMsgDlgKind::Warning, mbOK));
        QVERIFY(!normal->StayOnTop());
        std::unique_ptr<TMyMessageForm> forced(
            CreateMessageBox("x", TMsgDlgKind::Warning, mbOK, {}, kMsgKeepOnTop));
        QVERIFY(forced->StayOnTop());
    }

    void urlLabelMenuColoursAndFailures() {
        TURLLabel label;
        label.setText("Tervane");
        // A new label already looks like a link, with a pointing hand, underline and blue text,
        // before any URL is set.
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(label.font().underline());
        QCOMPARE(label.TextColor(), QColor(0, 0, 255));
        // Empty URL: only "Open...", and a click only runs OnClick.
        int clicks = 0;
        int opened = 0;
        label.OnClick = [&] { ++clicks; };
        // The opener stands in for the browser call, so nothing is launched and opened counts how
        // often it would have been.
        label.SetOpener([&](const QString&) {
            ++opened;
            return true;
        });
        // Without a URL the menu holds only Open..., and a click runs OnClick and never the
        // opener.
        QCOMPARE(label.PopupMenu()->actions().size(), 1);
        QCOMPARE(label.PopupMenu()->actions()[0]->text(), QString("Open..."));
        label.Click();
        QCOMPARE(clicks, 1);
        QCOMPARE(opened, 0);

        TURLLabel link;
        link.SetURL("https://www.example.com/");
        QCOMPARE(link.PopupMenu()->actions().size(), 2);
        QCOMPARE(link.PopupMenu()->actions()[1]->text(), QString("Copy URL"));
        link.SetOpener([](const QString&) { return true; });
        link.show();
        // Entering paints the link red, a successful click marks it visited, and leaving then
        // paints it purple rather than blue.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&link, &enter);
        QCOMPARE(link.TextColor(), QColor(255, 0, 0));
        link.Click();
        QVERIFY(link.Visited());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        QCOMPARE(link.TextColor(), QColor(0x80, 0, 0x80));

        // A failure: OnOpenFailed when assigned, else the error box.
        TURLLabel failing;
        failing.SetURL("https://www.example.com/");
        // An opener returning false is a failure: the link stays unvisited.
        failing.SetOpener([](const QString&) { return false; });
        bool failed = false;
        failing.OnOpenFailed = [&] { failed = true; };
        failing.Click();
        QVERIFY(failed);
        QVERIFY(!failing.Visited());
        // With OnOpenFailed cleared the label shows an error box instead; its text is captured
        // before OK closes it.
        failing.OnOpenFailed = nullptr;
        QString text;
        AnswerNextModal([&](QWidget* modal) {
            text = qobject_cast<QMessageBox*>(modal)->text();
            qobject_cast<TMyMessageForm*>(modal)->Button(mbOK)->click();
        });
        failing.Click();
        QCOMPARE(text, QString("Can't open web-site. May be you do not have default browser "
                               "installed."));
    }

    void contextHelpOffChangesNothingOnF1() {
        TMyGenericForm form(QDir::tempPath().toStdString());
        form.setObjectName("Form1");
        auto* button = new QPushButton("x", &form);
        // Context help is turned off before Loaded, so F1 afterwards shows no context and opens no
        // box.
        form.ContextHelp().SetShowContextHelp(false);
        form.ContextHelp().Loaded();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_F1);
        QTest::qWait(20);
        QVERIFY(form.ContextHelp().ShownContexts().isEmpty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        TMyGenericForm helped(QDir::tempPath().toStdString());
        auto* hinted = new QPushButton("y", &helped);
        // The button's tooltip is what F1 reports as the context shown.
        hinted->setToolTip("!Buttons");
        bool onHelp = false;
        helped.ContextHelp().OnHelp = [&] { onHelp = true; };
        helped.ContextHelp().SetAppHelp({"!App=Index"});
        helped.ContextHelp().Loaded();
        helped.show();
        helped.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&helped));
        hinted->setFocus();
        QTest::keyClick(hinted, Qt::Key_F1);
        // QTRY_COMPARE keeps polling until the event loop has handled F1 and the context appears.
        QTRY_COMPARE(helped.ContextHelp().ShownContexts(), QStringList{"!Buttons"});
        QVERIFY(onHelp);
        // AllAppHelp is class-wide, so this count covers both forms made in the test.
        QCOMPARE(TContextHelpEx::AllAppHelp().size(), std::size_t(1));
    }

    void localizerTranslatesTheFormsTexts() {
        QTemporaryDir dir;
        // The file uses plain line feeds, a quoted hint holding a comma, and a key that nests
        // Label3 under its frame's name.
        WriteFile(dir.filePath("Test.lng"), "[Form1]\n"
                                            "Caption=Titel\n"
                                            "Label1.Caption=Eins\n"
                                            "Label2.Caption=Zwei\n"
                                            "Label2.Hint=\"Ein Tipp, mit Komma\"\n"
                                            "Action1.Caption=Los\n"
                                            "Button1.Caption=Nie\n"
                                            "Frame1.Label3.Caption=Drei\n");
        TMyGenericForm form(dir.path().toStdString());
        form.setObjectName("Form1");
        form.setWindowTitle("Title");
        auto* label1 = new QLabel("One", &form);
        label1->setObjectName("Label1");
        auto* label2 = new QLabel("Two", &form);
        label2->setObjectName("Label2");
        auto* action = new QAction("Go", &form);
        action->setObjectName("Action1");
        auto* button = new QPushButton("Go", &form);
        button->setObjectName("Button1");
        LinkToAction(button, action);
        auto* frame = new QWidget(&form);
        frame->setObjectName("Frame1");
        // The lumoraFrame property makes the frame's name part of its children's keys, which is
        // why Frame1.Label3 reaches label3.
        frame->setProperty("lumoraFrame", true);
        auto* label3 = new QLabel("Three", frame);
        label3->setObjectName("Label3");
        auto* unnamed = new QLabel("Plain", &form);
        // A filter entry with a leading minus excludes that key, so Label1 keeps its own text even
        // though the file has one.
        form.Localizer().Filter().push_back("-Label1.Caption");

        form.Localizer().SetActiveLanguage("Missing"); // no file: nothing happens
        QCOMPARE(form.windowTitle(), QString("Title"));
        form.Localizer().SetActiveLanguage("Test");
        QCOMPARE(form.windowTitle(), QString("Titel"));
        QCOMPARE(label1->text(), QString("One"));
        QCOMPARE(label2->text(), QString("Zwei"));
        QCOMPARE(label2->toolTip(), QString("Ein Tipp, mit Komma"));
        QCOMPARE(action->text(), QString("Los"));
        QCOMPARE(button->text(), QString("Go")); // its caption belongs to the action
        QCOMPARE(label3->text(), QString("Drei"));
        // A widget without an object name has no key and is left alone.
        QCOMPARE(unnamed->text(), QString("Plain"));
    }

    void formFontTakesTheFirstInstalledFace() {
        QWidget form;
        auto* own = new QLabel("own", &form);
        QFont ownFont = own->font();
        ownFont.setPointSize(20);
        own->setFont(ownFont);
        auto* inherited = new QLabel("inherited", &form);
        {
            TAppIniFormFont font(&form);
            // Faces are tried in list order and the first installed one wins, so the missing face
            // is skipped.
            font.SetFontList("No Such Face,DejaVu Sans");
            // While it lives, the global font is the reference that later TAppIniFormFont objects
            // follow, taking its face list.
            font.SetGlobal(true);
            font.Loaded();
            QCOMPARE(TAppIniFormFont::GlobalInstance(), &font);
            QCOMPARE(form.font().family(), QString("DejaVu Sans"));
            QCOMPARE(own->font().family(), QString("DejaVu Sans"));
            // A child with its own font takes the new family but keeps its point size of 20.
            QCOMPARE(own->font().pointSize(), 20);
            QCOMPARE(inherited->font().family(), QString("DejaVu Sans"));

            QWidget other;
            TAppIniFormFont follower(&other);
            follower.Loaded();
            QCOMPARE(follower.Reference(), &font);
            QCOMPARE(follower.FontList(), QString("No Such Face,DejaVu Sans"));
        }
        // Leaving the block destroyed the global instance, which clears GlobalInstance.
        QVERIFY(TAppIniFormFont::GlobalInstance() == nullptr);
        QWidget bare;
        TAppIniFormFont none(&bare);
        none.SetFontList("Tahoma,MS Sans Serif");
        // The fall back to the system font is checked only where neither listed face is installed.
        if (!IsFontInstalled("Tahoma") && !IsFontInstalled("MS Sans Serif")) {
            none.Loaded();
            QCOMPARE(bare.font().family(),
                     QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        }
    }

    void cursorsAndTheBusyCounter() {
        QCOMPARE(NamedCursor("URLHand", "SOMECURSORS_HAND"), 256);
        QCOMPARE(NamedCursor("OleDragLink", "SOMECURSORS_OLEDRAGLINK"), 259);
        // CursorForId maps each of the four ids to a Qt shape, and an id it does not know, 999
        // here, to the arrow.
        QCOMPARE(CursorForId(256).shape(), Qt::PointingHandCursor);
        QCOMPARE(CursorForId(257).shape(), Qt::DragMoveCursor);
        QCOMPARE(CursorForId(258).shape(), Qt::DragCopyCursor);
        QCOMPARE(CursorForId(259).shape(), Qt::DragLinkCursor);
        QCOMPARE(CursorForId(999).shape(), Qt::ArrowCursor);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // The wait cursor is counted: after two Begins one End leaves it showing, and only the
        // second removes the override.
        BeginWaitCursor();
        BeginWaitCursor();
        EndWaitCursor();
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EndWaitCursor();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void colourMapping() {
        const QPalette palette;
        // A stored colour keeps red in its low byte, so 0x00FF0000 is blue and 255 is red;
        // clDefault gives the fallback colour, and the remaining values map to palette roles.
        QCOMPARE(ToQColor(0x00FF0000, palette, Qt::black), QColor(0, 0, 255));
        QCOMPARE(ToQColor(255, palette, Qt::black), QColor(255, 0, 0));
        QCOMPARE(ToQColor(clDefault, palette, Qt::green), QColor(Qt::green));
        QCOMPARE(ToQColor(-16777211, palette, Qt::black), palette.color(QPalette::Base));
        QCOMPARE(ToQColor(clWindowText, palette, Qt::black), palette.color(QPalette::Text));
        QCOMPARE(ToQColor(static_cast<TColor>(0xFF00000Fu), palette, Qt::black),
                 palette.color(QPalette::Button));
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
