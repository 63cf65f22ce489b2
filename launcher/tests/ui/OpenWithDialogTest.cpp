/*
 * Tests TOpenWithDialog with three programs, two of them recommended. The list shows the
 * recommended and other programs under headings that cannot be chosen. SelectedProgram maps the
 * current list row back to an index into the program vector, and the OK button is enabled only
 * while a program row is current. The static Choose is answered from inside its own modal loop by
 * zero-delay timers.
 */
#include "OpenWithDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace lumora {

class OpenWithDialogTest : public QObject {
    Q_OBJECT

  private:
    // The third field puts Reader and Viewer under the recommended heading and Editor under the
    // other, giving rows heading, Reader, Viewer, heading, Editor.
    const std::vector<TShellProgram> programs_{{"reader.desktop", "Reader", true},
                                               {"viewer.desktop", "Viewer", true},
                                               {"editor.desktop", "Editor", false}};

    // Collects the text of every row, headings included, in list order.
    static QStringList Rows(const QListWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }

  private slots:
    void ListsRecommendedProgramsFirstUnderHeadings() {
        TOpenWithDialog dialog("/disc/Docs/Manual.pdf", programs_);
        auto* list = dialog.findChild<QListWidget*>();
        QVERIFY(list);
        QCOMPARE(Rows(list), QStringList({"Recommended Programs", "Reader", "Viewer",
                                          "Other Programs", "Editor"}));
        QCOMPARE(list->item(0)->flags(), Qt::NoItemFlags); // headings cannot be chosen
        QCOMPARE(dialog.windowTitle(), QString("Open With"));
        // At the start the first program is selected, not the heading in row 0.
        QCOMPARE(dialog.SelectedProgram(), std::optional<std::size_t>(0));
        QVERIFY(dialog.findChild<QLabel*>() != nullptr);
        for (auto* label : dialog.findChildren<QLabel*>())
            QCOMPARE(label->accessibleName(), label->text().remove('&'));
        QCOMPARE(list->accessibleName(), QString("Programs:"));
        for (auto* button : dialog.findChildren<QPushButton*>())
            QCOMPARE(button->accessibleName(), button->text().remove('&'));
        // LUMORA_SCREENSHOT_DIR=folder saves a picture of the dialog for a look at it.
        if (const QString dir = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
            dialog.show();
            QVERIFY(dialog.grab().save(dir + "/open-with.png"));
        }
    }

    void WithoutRecommendedProgramsThereAreNoHeadings() {
        const std::vector<TShellProgram> others{{"a.desktop", "Alpha", false},
                                                {"b.desktop", "Beta", false}};
        TOpenWithDialog dialog("/disc/x.pdf", others);
        QCOMPARE(Rows(dialog.findChild<QListWidget*>()), QStringList({"Alpha", "Beta"}));
    }

    void ChoosingAndCancelling() {
        TOpenWithDialog dialog("/disc/Docs/Manual.pdf", programs_);
        auto* list = dialog.findChild<QListWidget*>();
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        list->setCurrentRow(4);
        // Worked: row 4 is Editor, index 2 in programs_. Row 3 is the Other Programs heading,
        // which maps to no program and disables OK.
        QCOMPARE(dialog.SelectedProgram(), std::optional<std::size_t>(2));
        QVERIFY(ok->isEnabled());
        list->setCurrentRow(3); // a heading
        QCOMPARE(dialog.SelectedProgram(), std::nullopt);
        QVERIFY(!ok->isEnabled());

        // Modal: answered by the test from inside the dialog's loop.
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<TOpenWithDialog*>(QApplication::activeModalWidget());
            QVERIFY(shown);
            shown->findChild<QListWidget*>()->setCurrentRow(2);
            QTest::keyClick(shown, Qt::Key_Return);
        });
        QCOMPARE(TOpenWithDialog::Choose(nullptr, "/disc/a.pdf", programs_),
                 std::optional<std::size_t>(1));

        // Escape rejects the dialog, so Choose returns no program.
        QTimer::singleShot(0, [] {
            auto* shown = QApplication::activeModalWidget();
            QVERIFY(shown);
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        QCOMPARE(TOpenWithDialog::Choose(nullptr, "/disc/a.pdf", programs_), std::nullopt);
    }

    void DoubleClickingAProgramChoosesIt() {
        TOpenWithDialog dialog("/disc/a.pdf", programs_);
        auto* list = dialog.findChild<QListWidget*>();
        // The activation signal accepts the dialog directly. The result still comes from the
        // current row, which the signal does not move.
        emit list->itemActivated(list->item(4));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.SelectedProgram(), std::optional<std::size_t>(0)); // current row unchanged
    }

    void NoProgramsLeavesOnlyCancel() {
        // With no programs the only row is a message, nothing is selected and OK stays disabled.
        TOpenWithDialog dialog("/disc/a.pdf", {});
        auto* list = dialog.findChild<QListWidget*>();
        QCOMPARE(Rows(list), QStringList({"No program on this computer opens this file."}));
        QCOMPARE(dialog.SelectedProgram(), std::nullopt);
        QVERIFY(!dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    }
};

} // namespace lumora

// QTEST_MAIN creates the QApplication and runs each private slot of the test class.
QTEST_MAIN(lumora::OpenWithDialogTest)
#include "OpenWithDialogTest.moc"
