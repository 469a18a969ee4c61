// The bounds of a message: the reader refuses anything beyond them, so that a
// hostile file costs bounded memory and time, and the writer refuses to produce
// anything beyond them, so that whatever it writes reads back. They are one
// struct so that the two sides cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine::Nrbf {

struct Limits {
    /// The whole message, in bytes (a save is a few kilobytes).
    std::uintmax_t MaxBytes = 64u << 20;
    /// Member values, member names and array elements, in all: what a reader
    /// allocates for, whatever the message's length.
    std::size_t MaxValues = 1u << 18;
    /// Records nested inside member values.
    int MaxDepth = 64;
};

}  // namespace Engine::Nrbf
