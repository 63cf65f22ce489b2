#pragma once

#include "EditorContents.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velmar {

// Undo and redo over whole editor contents. Each step keeps the contents after a change; the
// first state is what New, Open or Read gave. Snapshots are small (12 selections, a six
// character ID and 320 short cell texts), so a full copy per step keeps every operation exact.
class CEditHistory {
  public:
    static constexpr std::size_t kDepth = 200; // steps kept beyond the first state

    explicit CEditHistory(const EditorContents& start = {});

    // A new history starting at contents, which also count as saved.
    void Reset(const EditorContents& contents);
    // Records contents as one step named label when they differ from the current state.
    // With merge, a change of the same label right after the last one replaces that step
    // (typing in one box is one step). Returns true when a step was added or replaced.
    bool Record(const EditorContents& contents, const std::string& label, bool merge = false);

    bool CanUndo() const { return current_ > 0; }
    bool CanRedo() const { return current_ + 1 < states_.size(); }
    // The label of the step Undo or Redo would take back or do again; empty if none.
    const std::string& UndoLabel() const;
    const std::string& RedoLabel() const;
    // Puts the earlier or later state into contents; false when there is none.
    bool Undo(EditorContents& contents);
    bool Redo(EditorContents& contents);

    const EditorContents& Current() const { return states_[current_].contents; }
    // The current state is what a file or the radio holds now.
    void MarkSaved();
    // The current state differs from the one last marked saved.
    bool Modified() const { return !(Current() == saved_); }
    std::size_t Steps() const { return states_.size() - 1; }

  private:
    struct State {
        EditorContents contents;
        std::string label; // of the change that led here
    };
    std::vector<State> states_;
    std::size_t current_ = 0;
    EditorContents saved_;
    bool mergeOpen_ = false; // the top step may still absorb a change of its label
};

} // namespace velmar
