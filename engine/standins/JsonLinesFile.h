// An append-only log of JSON lines in the data directory (analytics.jsonl,
// social.jsonl): records are kept in memory until Flush appends them, one JSON
// object per line, to the file. The path is taken at each flush, so a changed
// data directory takes effect at once. A file that does not end in a line break (a
// record cut short by a full disk or a kill) gets one before the next record, so a
// half-written record never glues onto a whole one.
//
// Failures (a read-only or full disk, a directory in the way): the records of that
// flush are dropped, the first failure of a run of failures is logged as a warning
// naming the file and the reason, and the game goes on; the next successful flush
// ends the run (a later failure is logged again). At most MaxPending records wait:
// appending beyond that flushes first, so memory stays bounded if nobody flushes.
// Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::Vendor {

class JsonLinesFile {
public:
    static constexpr std::size_t MaxPending = 256;

    /// `fileName` is the name in the data directory; `owner` names the service in messages.
    JsonLinesFile(std::string fileName, std::string owner);

    /// Keeps one record for the next flush.
    void Append(const nlohmann::ordered_json& record);
    /// Appends the kept records to the file; false (after a logged warning, once per
    /// run of failures) when they could not be written. True when nothing was kept.
    bool Flush();
    /// Drops the kept records without writing them.
    void Discard() { _pending.clear(); }

    std::size_t PendingCount() const { return _pending.size(); }
    const std::string& FileName() const { return _fileName; }
    /// True while the last flush failed.
    bool Failing() const { return _failing; }
    /// Ends a run of failures without a successful flush (a new run of the game
    /// reports its first failure again).
    void ForgetFailures() { _failing = false; }

private:
    std::string _fileName;
    std::string _owner;
    std::vector<std::string> _pending;
    bool _failing = false;
};

}  // namespace Engine::Vendor
