// What the game keeps in memory when its save file cannot carry the progress from
// one scene to the next: the newest state whose save failed (the next scene starts
// from it, not from the older file), whether saving is off for this run (a save
// that cannot be opened is never written over), and the notices for the player that
// wait for a scene to show them. It all belongs to one save file: bound to another
// (another data directory or stem) it starts empty. It lives as long as the process.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Singleton.h"
#include "state/DataGameState.h"

namespace Template::Controllers {

class SaveKeeper : public Velkor::Common::Singleton<SaveKeeper> {
public:
    /// A message for the player about the save.
    struct Notice {
        std::string Title;
        std::string Message;
    };

    /// Names the save file the rest is about; forgets everything when it differs.
    void Bind(const std::filesystem::path& saveFile);
    /// Forgets everything (a new run of the game).
    void Reset();

    /// Keeps `state` as the newest progress, which the file does not hold.
    void Carry(std::shared_ptr<Data::DataGameState> state) { _carried = std::move(state); }
    /// The kept progress, once; null when the file holds the newest.
    std::shared_ptr<Data::DataGameState> TakeCarried() { return std::move(_carried); }
    /// A save point wrote the file: nothing is kept, and the next failure is told again.
    void Saved();
    /// A save point failed: true the first time since the run began or the last good save.
    bool FirstFailure();

    /// Turns saving off for this run, for `reason`.
    void StopSaving(std::string reason) { _stopped = std::move(reason); }
    /// Why saving is off; empty while it is on.
    const std::string& SavingStopped() const { return _stopped; }

    /// Queues a notice for the player.
    void Tell(Notice notice) { _notices.push_back(std::move(notice)); }
    /// The queued notices, in order, once.
    std::vector<Notice> TakeNotices() { return std::exchange(_notices, {}); }

private:
    std::filesystem::path _saveFile;
    std::shared_ptr<Data::DataGameState> _carried;
    bool _failureTold = false;
    std::string _stopped;
    std::vector<Notice> _notices;
};

}  // namespace Template::Controllers
