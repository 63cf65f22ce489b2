/*
 * Keeps a list of full editor snapshots and an index to the current one: Record adds or merges a
 * step, Undo and Redo move the index, and Reset starts over with one state. Modified compares the
 * current snapshot with the one last marked saved by value, so undoing back to the saved contents
 * clears it.
 */
#include "EditHistory.h"

namespace velmar {
namespace {

// Returned by reference when there is no step, so the label getters never hand out a reference to
// a temporary.
const std::string kNoLabel;

} // namespace

CEditHistory::CEditHistory(const EditorContents& start) {
    Reset(start);
}

void CEditHistory::Reset(const EditorContents& contents) {
    states_.clear();
    states_.push_back({contents, {}});
    current_ = 0;
    saved_ = contents;
    mergeOpen_ = false;
}

bool CEditHistory::Record(const EditorContents& contents, const std::string& label, bool merge) {
    if (contents == Current()) {
        return false;
    }
    // A merge needs the previous Record to have passed merge, no undone steps ahead, and a top
    // step other than the first state. Undo, Redo and MarkSaved close it, so typing after a save
    // starts a new step.
    const bool canMerge = merge && mergeOpen_ && current_ > 0 && current_ + 1 == states_.size() &&
                          states_[current_].label == label;
    if (canMerge) {
        states_[current_].contents = contents;
        return true;
    }
    // A new change after undo drops the undone steps.
    states_.resize(current_ + 1);
    states_.push_back({contents, label});
    // With kDepth 200, pushing the 202nd state drops the oldest, so 200 steps stay undoable.
    if (states_.size() > kDepth + 1) {
        states_.erase(states_.begin());
    }
    current_ = states_.size() - 1;
    mergeOpen_ = merge;
    return true;
}

const std::string& CEditHistory::UndoLabel() const {
    return CanUndo() ? states_[current_].label : kNoLabel;
}

const std::string& CEditHistory::RedoLabel() const {
    return CanRedo() ? states_[current_ + 1].label : kNoLabel;
}

bool CEditHistory::Undo(EditorContents& contents) {
    if (!CanUndo()) {
        return false;
    }
    --current_;
    mergeOpen_ = false;
    contents = Current();
    return true;
}

bool CEditHistory::Redo(EditorContents& contents) {
    if (!CanRedo()) {
        return false;
    }
    ++current_;
    mergeOpen_ = false;
    contents = Current();
    return true;
}

void CEditHistory::MarkSaved() {
    saved_ = Current();
    mergeOpen_ = false;
}

} // namespace velmar
