// The save file's binary form: the game state as one MS-NRBF message, with the
// classes and members the .NET BinaryFormatter uses for the same classes, so that
// saves pass both ways between the game and standard-conforming serialisers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/nrbf/NrbfLimits.h"
#include "state/DataGameState.h"

namespace Template::Data {

/// The name written in the message's library record for the game's classes.
inline constexpr const char* kSaveLibraryName = "Ombrask, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The state as a complete message in `bytes`. False, with the reason in `error`
/// (naming the field) and `bytes` untouched, for a state the reader would refuse: one
/// taking more values or bytes than `limits` allow (a crowd of a million members,
/// say), or whose closing time lies outside the calendar.
bool EncodeGameState(const DataGameState& state, std::string& bytes, std::string& error,
                     Engine::Nrbf::Limits limits = {});
/// As above; a state that cannot be saved throws std::invalid_argument with the reason.
std::string EncodeGameState(const DataGameState& state);
/// The state in a message; null, with the reason in `error`, for a damaged,
/// truncated or foreign message (or one whose root is another class), or one beyond
/// `limits` (the texts count once for every record that names them). Texts are
/// read as .NET reads them: ill-formed UTF-8 becomes U+FFFD.
std::shared_ptr<DataGameState> DecodeGameState(const std::uint8_t* bytes, std::size_t size, std::string& error,
                                               Engine::Nrbf::Limits limits = {});

}  // namespace Template::Data

#include "framework/ToolSaver.h"

template <>
struct Velkor::Common::SaveFormat<Template::Data::DataGameState> {
    static std::string Encode(const Template::Data::DataGameState& state) { return Template::Data::EncodeGameState(state); }
    static std::shared_ptr<Template::Data::DataGameState> Decode(const std::uint8_t* bytes, std::size_t size,
                                                                 std::string& error) {
        return Template::Data::DecodeGameState(bytes, size, error);
    }
};
