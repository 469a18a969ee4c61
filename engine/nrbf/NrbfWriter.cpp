/*
 * Appends message records to one byte buffer, each starting with a one-byte record type followed
 * by its fields in fixed order. Nothing is patched afterwards, so the order of calls is the order
 * in the message: the header first, the end record last, and each class or array head directly
 * before the values that fill it. Alongside the bytes, a running value total grows when a class
 * instance or array head is written, and member counts are remembered by object id so that later
 * instances can reuse a layout.
 */
#include "engine/nrbf/NrbfWriter.h"

#include <algorithm>
#include <cassert>

namespace Engine::Nrbf {

// Writes the byte length seven bits at a time, lowest first, with the high bit set while more
// follow: 300 becomes AC 02. Five bytes cover any 32-bit length, and the do-while gives empty text
// its single 0 byte.
void Writer::LengthPrefixed(std::string_view text) {
    char prefix[5];
    std::size_t used = 0;
    auto length = static_cast<std::uint32_t>(text.size());
    do {
        std::uint8_t byte = length & 0x7F;
        length >>= 7;
        if (length) byte |= 0x80;
        prefix[used++] = static_cast<char>(byte);
    } while (length);
    _bytes.append(prefix, used).append(text);
}

void Writer::Header(std::int32_t rootId) {
    Record(RecordType::SerializedStreamHeader);
    Raw(rootId);
    Raw(std::int32_t{-1});  // header id
    Raw(std::int32_t{1});   // major version
    Raw(std::int32_t{0});   // minor version
}

void Writer::Library(std::int32_t id, std::string_view name) {
    Record(RecordType::BinaryLibrary);
    Raw(id);
    LengthPrefixed(name);
}

void Writer::ClassWithMembersAndTypes(std::int32_t id, std::string_view className,
                                      std::span<const MemberType> members, std::int32_t libraryId) {
    Record(libraryId ? RecordType::ClassWithMembersAndTypes : RecordType::SystemClassWithMembersAndTypes);
    _memberCounts.emplace_back(id, members.size());
    // Three members add 6 here, but only 3 for each later ClassWithId, which repeats no names.
    _values += 2 * members.size();  // the names, then this instance's values
    Raw(id);
    LengthPrefixed(className);
    Raw(static_cast<std::int32_t>(members.size()));
    // Names, type bytes and extra type details are three consecutive blocks, so the member list is
    // walked once for each.
    for (const MemberType& member : members) LengthPrefixed(member.Name);
    for (const MemberType& member : members) Byte(static_cast<std::uint8_t>(member.Type));
    for (const MemberType& member : members) {
        switch (member.Type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: Byte(static_cast<std::uint8_t>(member.Primitive)); break;
            case BinaryType::SystemClass: LengthPrefixed(member.ClassName); break;
            case BinaryType::Class:
                LengthPrefixed(member.ClassName);
                Raw(member.LibraryId);
                break;
            default: break;
        }
    }
    if (libraryId) Raw(libraryId);
}

void Writer::ClassWithId(std::int32_t id, std::int32_t metadataId) {
    const auto layout = std::find_if(_memberCounts.begin(), _memberCounts.end(),
                                     [metadataId](const auto& entry) { return entry.first == metadataId; });
    assert(layout != _memberCounts.end() && "ClassWithId must reuse a class record written before");
    // Keeps the total in step with the member values the caller writes next.
    if (layout != _memberCounts.end()) _values += layout->second;
    Record(RecordType::ClassWithId);
    Raw(id);
    Raw(metadataId);
}

void Writer::String(std::int32_t id, std::string_view text) {
    Record(RecordType::BinaryObjectString);
    Raw(id);
    LengthPrefixed(text);
}

void Writer::Reference(std::int32_t id) {
    Record(RecordType::MemberReference);
    Raw(id);
}

void Writer::Null() { Record(RecordType::ObjectNull); }

// Picks the shortest form: one null takes 1 byte, 2 to 255 take 2 bytes, and 256 takes 5. The
// total stays unchanged because the enclosing class or array already counted these slots.
void Writer::Nulls(std::int32_t count) {
    if (count == 1) {
        Null();
    } else if (count < 256) {
        Record(RecordType::ObjectNullMultiple256);
        Byte(static_cast<std::uint8_t>(count));
    } else {
        Record(RecordType::ObjectNullMultiple);
        Raw(count);
    }
}

void Writer::ArraySinglePrimitive(std::int32_t id, std::int32_t length, PrimitiveType type) {
    Record(RecordType::ArraySinglePrimitive);
    // Counted up front, since the raw value writers leave the total alone.
    _values += static_cast<std::size_t>(length);
    Raw(id);
    Raw(length);
    Byte(static_cast<std::uint8_t>(type));
}

void Writer::ArrayOfClass(std::int32_t id, std::int32_t length, std::string_view className, std::int32_t libraryId) {
    Record(RecordType::BinaryArray);
    _values += static_cast<std::size_t>(length);
    Raw(id);
    Byte(0);                // single-dimension
    Raw(std::int32_t{1});   // rank
    Raw(length);
    Byte(static_cast<std::uint8_t>(BinaryType::Class));
    LengthPrefixed(className);
    Raw(libraryId);
}

void Writer::End() { Record(RecordType::MessageEnd); }

}  // namespace Engine::Nrbf
