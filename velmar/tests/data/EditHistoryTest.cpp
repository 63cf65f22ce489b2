/*
 * Tests CEditHistory, the undo and redo record kept beside the editor's contents. A history is
 * built from the starting contents. Record is called after each change with a label and returns
 * whether a step was added. Undo and Redo write stored states back into the caller's contents.
 * kOperations holds one lambda per kind of editor change, applied to the contents from Filled, so
 * every test drives the history the same way.
 */
#include "data/EditHistory.h"

#include "TestSupport.h"
#include "data/CellEdit.h"
#include "data/ChannelClipboard.h"
#include "data/ChannelCsv.h"
#include "data/ChannelList.h"

#include <functional>

namespace velmar {
namespace {

using test::Row;
using test::SetRow;
using test::ValidPanel;

// Channels 1, 2, 5 and 32 are filled, so moves, deletes and inserts have rows to shift, up to the
// last channel.
EditorContents Filled() {
    EditorContents contents = ValidPanel();
    SetRow(contents, 1, Row("462.56250", "462.56250"));
    SetRow(contents, 2, Row("446.00625", "446.00625"));
    SetRow(contents, 5, Row("440.00000", "445.00000"));
    SetRow(contents, 32, Row("450.00000", "450.00000"));
    return contents;
}

// The name also serves as the step label passed to Record. apply changes the contents in place.
struct Operation {
    const char* name;
    std::function<void(EditorContents&)> apply;
};

// Every kind of change the editor makes, each as one recorded step.
const Operation kOperations[] = {
    {"cell edit", [](EditorContents& c) { CommitCellEdit(c, 2, Column::Power, "Low"); }},
    {"priority edit", [](EditorContents& c) { CommitCellEdit(c, 5, Column::Priority, "Enable"); }},
    {"panel setting", [](EditorContents& c) { c.Selection(Setting::SquelchLevel) = 4; }},
    {"radio id", [](EditorContents& c) { c.radioId = "777"; }},
    {"clear", [](EditorContents& c) { ClearCells(c, ChannelRows(1, 2)); }},
    {"insert",
     [](EditorContents& c) {
         // Filled sets channel 32, so it is cleared before the insert at channel 1. The insert
         // must then report no error.
         c.rows[31] = {};
         ASSERT_EQ(InsertChannel(c, 1), std::nullopt);
     }},
    {"delete", [](EditorContents& c) { DeleteChannels(c, 2, 5); }},
    {"move up", [](EditorContents& c) { MoveChannels(c, 5, 5, true); }},
    {"move down", [](EditorContents& c) { MoveChannels(c, 1, 2, false); }},
    {"paste",
     [](EditorContents& c) {
         // Channels 1-2 are copied as CSV text and pasted at channel 10. PasteText returns new
         // contents that replace c.
         const ClipboardTexts texts = CopyCells(c, ChannelRows(1, 2));
         c = PasteText(c, texts.csv, ChannelRows(10, 10)).contents;
     }},
    {"import csv",
     [](EditorContents& c) {
         std::string csv;
         // The first test asserts that even this export and re-import changes the Filled contents.
         ASSERT_EQ(ExportChannelsCsv(c, csv), std::nullopt);
         c = ImportChannelsCsv(csv, c, true).contents;
     }},
};

// Each operation is tested alone. Record must add a step and set Modified. Undo must restore the
// exact earlier contents, clear Modified and offer the label for redo. Redo must restore the exact
// later contents.
TEST(EditHistory, EveryChangeUndoesAndRedoesToTheExactContents) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        EditorContents contents = Filled();
        // The history starts from the same contents that before copies, so undoing the one step
        // lands exactly on before.
        CEditHistory history(contents);
        const EditorContents before = contents;
        operation.apply(contents);
        ASSERT_NE(contents, before) << "the operation changed nothing";
        const EditorContents after = contents;
        EXPECT_TRUE(history.Record(contents, operation.name));
        EXPECT_TRUE(history.Modified());

        ASSERT_TRUE(history.Undo(contents));
        EXPECT_EQ(contents, before);
        EXPECT_FALSE(history.Modified());
        EXPECT_FALSE(history.CanUndo());
        EXPECT_EQ(history.RedoLabel(), operation.name);

        ASSERT_TRUE(history.Redo(contents));
        EXPECT_EQ(contents, after);
        EXPECT_FALSE(history.CanRedo());
        EXPECT_EQ(history.UndoLabel(), operation.name);
    }
}

// Every operation is applied in sequence, keeping the contents after each step Record accepted.
// The test then undoes all steps and redoes all steps, comparing each result with the kept states.
TEST(EditHistory, AllOperationsInARowUndoBackToTheStart) {
    EditorContents contents = Filled();
    CEditHistory history(contents);
    std::vector<EditorContents> states{contents};
    for (const Operation& operation : kOperations) {
        operation.apply(contents);
        // In this sequence a few operations meet contents they do not change.
        if (history.Record(contents, operation.name)) {
            states.push_back(contents);
        }
    }
    // At least 8 of the 11 operations must have changed the contents for the sequence to mean
    // anything.
    ASSERT_GE(states.size(), 8u);
    // states starts with the initial contents, so it holds one more entry than there are steps.
    ASSERT_EQ(history.Steps(), states.size() - 1);
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history.Undo(contents));
        EXPECT_EQ(contents, states[i - 1]) << "after undoing step " << i;
    }
    // Undo returns false once the first state is reached.
    EXPECT_FALSE(history.Undo(contents));
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.Redo(contents));
        EXPECT_EQ(contents, states[i]) << "after redoing step " << i;
    }
}

// Record on unchanged contents returns false. Passing true as the third argument merges the three
// typed radio ids into one step. The setting change between them ends the merge, so '9' starts a
// new step.
TEST(EditHistory, NoStepForNoChangeAndTypingInOneBoxIsOneStep) {
    EditorContents contents = Filled();
    CEditHistory history(contents);
    EXPECT_FALSE(history.Record(contents, "cell edit"));
    for (const char* typed : {"1", "12", "123"}) {
        contents.radioId = typed;
        history.Record(contents, "Radio ID", true);
    }
    EXPECT_EQ(history.Steps(), 1u);
    // Another kind of change closes the merged step.
    contents.Selection(Setting::RogerBeep) = 0;
    history.Record(contents, "setting");
    contents.radioId = "9";
    history.Record(contents, "Radio ID", true);
    EXPECT_EQ(history.Steps(), 3u);
    // The first undo removes '9' and the second removes the Roger Beep change, leaving the merged
    // '123'. The third undo takes back all three typed values at once.
    history.Undo(contents);
    history.Undo(contents);
    EXPECT_EQ(contents.radioId, "123");
    history.Undo(contents);
    EXPECT_EQ(contents, Filled());
}

// Recording c after undoing b discards b. CanRedo turns false, and the next undo returns to a.
TEST(EditHistory, AChangeAfterUndoDropsTheUndoneSteps) {
    EditorContents contents = Filled();
    CEditHistory history(contents);
    contents.radioId = "1";
    history.Record(contents, "a");
    contents.radioId = "2";
    history.Record(contents, "b");
    history.Undo(contents);
    contents.radioId = "3";
    history.Record(contents, "c");
    EXPECT_FALSE(history.CanRedo());
    history.Undo(contents);
    EXPECT_EQ(contents.radioId, "1");
}

// Modified compares the current state with the one marked saved, not with a step count. Undoing
// past the save sets it, redoing clears it, and a change followed by its reversal leaves it clear.
TEST(EditHistory, ModifiedFollowsTheSavedStateThroughUndoAndReset) {
    EditorContents contents = Filled();
    CEditHistory history(contents);
    EXPECT_FALSE(history.Modified());
    contents.radioId = "1";
    history.Record(contents, "a");
    history.MarkSaved();
    EXPECT_FALSE(history.Modified());
    history.Undo(contents);
    EXPECT_TRUE(history.Modified()); // the file holds "1"
    history.Redo(contents);
    EXPECT_FALSE(history.Modified());
    // Changing a cell and changing it back is no change.
    contents.radioId = "2";
    history.Record(contents, "b");
    contents.radioId = "1";
    history.Record(contents, "c");
    EXPECT_FALSE(history.Modified());

    // Reset drops every step and takes the given contents as both the current and the saved state.
    history.Reset(EditorContents{});
    EXPECT_FALSE(history.Modified());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Current(), EditorContents{});
}

// kDepth + 50 changes are recorded, but only kDepth steps are kept. Those steps need kDepth + 1
// states, ending at value kDepth + 50, so the oldest kept state holds value 50.
TEST(EditHistory, KeepsALimitedNumberOfSteps) {
    EditorContents contents;
    CEditHistory history(contents);
    for (std::size_t i = 1; i <= CEditHistory::kDepth + 50; ++i) {
        contents.radioId = std::to_string(i);
        history.Record(contents, "id");
    }
    EXPECT_EQ(history.Steps(), CEditHistory::kDepth);
    while (history.Undo(contents)) {
    }
    EXPECT_EQ(contents.radioId, "50"); // the oldest kept state
    // The saved state was the initial empty contents, and it has been dropped. Even the fully
    // undone contents therefore count as modified.
    EXPECT_TRUE(history.Modified());
}

} // namespace
} // namespace velmar
