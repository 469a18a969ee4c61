/*
 * Forgets the kept save state when another file is bound, and reports only the first failure in a
 * row.
 */
#include "state/SaveKeeper.h"

namespace Template::Controllers {

void SaveKeeper::Bind(const std::filesystem::path& saveFile) {
    if (saveFile == _saveFile) return;
    // Reset also empties _saveFile, so the new path must be stored after it.
    Reset();
    _saveFile = saveFile;
}

void SaveKeeper::Reset() {
    _saveFile.clear();
    _carried.reset();
    _failureTold = false;
    _stopped.clear();
    _notices.clear();
}

void SaveKeeper::Saved() {
    _carried.reset();
    _failureTold = false;
}

bool SaveKeeper::FirstFailure() { return !std::exchange(_failureTold, true); }

}  // namespace Template::Controllers
