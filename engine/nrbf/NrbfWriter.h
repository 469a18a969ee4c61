// Writes the records of an MS-NRBF message into a byte buffer. The caller decides
// the object graph's layout; this class knows the bytes of each record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/nrbf/Nrbf.h"

namespace Engine::Nrbf {

/// A member of a class record with its type, as written in the record's type list.
struct MemberType {
    std::string_view Name;
    BinaryType Type;
    PrimitiveType Primitive = PrimitiveType::Null;  // Primitive and PrimitiveArray members
    std::string_view ClassName = {};                // SystemClass and Class members
    std::int32_t LibraryId = 0;                     // Class members
};

class Writer {
public:
    std::string& Bytes() { return _bytes; }
    /// What a reader charges against Limits::MaxValues for the records written so
    /// far: the member names and member values of class records, and the elements of
    /// arrays. The caller compares it with the limit once the message is written.
    std::size_t Values() const { return _values; }

    void Header(std::int32_t rootId);
    void Library(std::int32_t id, std::string_view name);
    /// A class record with member names and types. `libraryId` 0 writes a system class.
    void ClassWithMembersAndTypes(std::int32_t id, std::string_view className, std::span<const MemberType> members,
                                  std::int32_t libraryId);
    void ClassWithMembersAndTypes(std::int32_t id, std::string_view className,
                                  std::initializer_list<MemberType> members, std::int32_t libraryId) {
        ClassWithMembersAndTypes(id, className, std::span<const MemberType>(members.begin(), members.size()), libraryId);
    }
    /// An instance that reuses the layout of the earlier instance `metadataId`.
    void ClassWithId(std::int32_t id, std::int32_t metadataId);
    void String(std::int32_t id, std::string_view text);
    void Reference(std::int32_t id);
    void Null();
    /// `count` nulls in a row, as one record.
    void Nulls(std::int32_t count);
    /// The head of a one-dimensional primitive array; the caller writes `length` raw values.
    void ArraySinglePrimitive(std::int32_t id, std::int32_t length, PrimitiveType type);
    /// The head of a one-dimensional array of class instances; `length` element records follow.
    void ArrayOfClass(std::int32_t id, std::int32_t length, std::string_view className, std::int32_t libraryId);
    void End();

    // Raw values (inside class records and primitive arrays).
    void Int32(std::int32_t value) { Raw(value); }
    void Int64(std::int64_t value) { Raw(value); }
    void Boolean(bool value) { _bytes.push_back(value ? '\1' : '\0'); }
    /// A DateTime: 62 bits of ticks and 2 bits of kind.
    void DateTime(std::int64_t ticks, std::uint8_t kind) {
        Raw(static_cast<std::int64_t>((static_cast<std::uint64_t>(ticks) & 0x3FFFFFFFFFFFFFFFull) |
                                      (static_cast<std::uint64_t>(kind & 3) << 62)));
    }

private:
    void Record(RecordType type) { _bytes.push_back(static_cast<char>(type)); }
    void Byte(std::uint8_t value) { _bytes.push_back(static_cast<char>(value)); }
    void LengthPrefixed(std::string_view text);
    template <class T>
    void Raw(T value) {
        const auto* bytes = reinterpret_cast<const char*>(&value);  // little-endian
        _bytes.append(bytes, sizeof(T));
    }

    std::string _bytes;
    std::size_t _values = 0;
    std::vector<std::pair<std::int32_t, std::size_t>> _memberCounts;  // each class record's id and member count (a few)
};

}  // namespace Engine::Nrbf
