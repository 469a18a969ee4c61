/*
 * Turns the bytes of one NRBF message into the flat tables of a Message, and looks objects up in
 * them by id. Read empties the message, checks the size and runs a Parser, which walks the input
 * once with a single cursor and dispatches on each record's type. Class and array records recurse
 * through ReadNestedValue for their contents, and nested objects go into the same tables as
 * top-level ones, linked only by id. The Parser's cursor, value budget and class layouts are
 * shared by all of these steps. Lookups by id work only after Run has sorted the objects at the
 * end.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "engine/nrbf/Nrbf.h"

namespace Engine::Nrbf {

// Uses the direct table when Run built one, otherwise a binary search. Both give the position in
// the sorted object list, and both give -1 for an id that no object has.
std::int32_t Message::IndexOf(std::int32_t id) const {
    // An empty table means the ids were not suited to direct indexing, not that the message has no
    // objects.
    if (!_byId.empty()) {
        if (id < 0 || static_cast<std::size_t>(id) >= _byId.size()) return -1;
        // Gaps between ids hold -1 in the table, so the entry can be returned as it is.
        return _byId[static_cast<std::size_t>(id)];
    }
    // Relies on the objects being in ascending id order, which holds only once Run has sorted
    // them.
    auto found = std::lower_bound(_objects.begin(), _objects.end(), id,
                                  [](const auto& entry, std::int32_t key) { return entry.first < key; });
    return found != _objects.end() && found->first == id ? static_cast<std::int32_t>(found - _objects.begin()) : -1;
}

// Reads a message record by record. Every length and count is checked against
// what remains of the input (and the value budget) before anything is allocated.
class Parser {
public:
    // Expects an empty message, as Read hands it over, because slices and indices are counted from
    // the current sizes of its lists.
    Parser(const std::uint8_t* bytes, std::size_t size, Message& message, Limits limits)
        : _bytes(bytes), _size(size), _message(message), _budget(limits.MaxValues), _maxDepth(limits.MaxDepth) {
        // Rough guesses from the size, capped so that a large hostile file reserves little.
        _message._values.reserve(std::min<std::size_t>(size / 4, 1u << 16));
        _message._objects.reserve(std::min<std::size_t>(size / 16, 1u << 14));
    }

    // Reads the header, then top-level records until the end record, then orders and checks the
    // ids. The order matters: Find, used for the root check, needs the sorted list.
    bool Run() {
        std::uint8_t first;
        if (!ReadByte(first)) return false;
        if (first != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            return Fail("the data does not start with a serialisation header");
        RecordType type = RecordType::MessageEnd;
        std::int32_t headerId, major, minor;
        // The header id is read only to move past it; the root id and the version are what count
        // here.
        if (!ReadInt32(_message.RootId) || !ReadInt32(headerId) || !ReadInt32(major) || !ReadInt32(minor))
            return false;
        if (major != 1 || minor != 0) return Fail("unsupported format version " + std::to_string(major) + "." +
                                                  std::to_string(minor));
        for (;;) {
            if (!ReadRecordType(type)) return false;
            if (type == RecordType::MessageEnd) break;
            // These records only make sense in a member or element slot. Refusing them here also
            // means that no run of nulls can start at the top level.
            if (type == RecordType::MemberReference || type == RecordType::MemberPrimitiveTyped ||
                type == RecordType::ObjectNull || type == RecordType::ObjectNullMultiple ||
                type == RecordType::ObjectNullMultiple256)
                return Fail("a top-level record must be an object, an array, a string or a library");
            // The returned reference can be dropped because the object itself has already been
            // stored in the message by AddObject.
            Value ignored;
            int nulls = 0;
            if (!ReadValueRecord(type, ignored, nulls, 0)) return false;
        }
        // Ids are checked once everything is read: references may point forward.
        auto& objects = _message._objects;
        const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
        // An object is stored after its nested contents, so an outer object 1 lands behind an
        // inner object 2 and the list may be out of order. The sort is skipped when the ids
        // already ascend.
        if (!std::is_sorted(objects.begin(), objects.end(), byId)) std::sort(objects.begin(), objects.end(), byId);
        // Sorting has put equal ids next to each other, so comparing neighbours finds every
        // duplicate.
        for (std::size_t i = 1; i < objects.size(); ++i)
            if (objects[i].first == objects[i - 1].first)
                return Fail("the object id " + std::to_string(objects[i].first) + " is used twice");
        // Writers number objects from 1 upwards; such ids index a table directly.
        if (!objects.empty() && objects.front().first > 0 &&
            static_cast<std::size_t>(objects.back().first) <= 4 * objects.size() + 1024) {
            // One entry more than the largest id, so that this id is a valid index. Ids 1, 2 and 5
            // give six entries: -1, 0, 1, -1, -1, 2. With three objects the largest id may be 4 *
            // 3 + 1024 = 1036; beyond that the table stays empty and IndexOf searches instead,
            // which keeps the table in proportion to the number of objects.
            _message._byId.assign(static_cast<std::size_t>(objects.back().first) + 1, -1);
            for (std::size_t i = 0; i < objects.size(); ++i)
                _message._byId[static_cast<std::size_t>(objects[i].first)] = static_cast<std::int32_t>(i);
        }
        // A root id of 0 fails here too, since AddObject never stores an object under 0.
        if (!_message.Find(_message.RootId))
            return Fail("the root object " + std::to_string(_message.RootId) + " is not in the message");
        return true;
    }

    const std::string& Error() const { return _error; }

private:
    // Keeps the first message only, so that callers passing a failure upwards cannot replace the
    // cause. It returns false so that a check can fail and return in one statement. The position
    // is the cursor's, just behind the last bytes consumed.
    bool Fail(std::string what) {
        if (_error.empty()) _error = std::move(what) + " (at byte " + std::to_string(_at) + ")";
        return false;
    }
    std::size_t Remaining() const { return _size - _at; }

    // Compares with what remains instead of adding to the cursor, so a huge length cannot overflow
    // the sum. Every advance of the cursor follows this check, which keeps it within the input.
    bool Need(std::size_t bytes) {
        if (bytes > Remaining()) return Fail("the message ends early");
        return true;
    }
    // Copies a fixed-size value out of the input. The copy goes through memcpy because fields lie
    // at arbitrary offsets and may not be aligned for T. On failure the cursor does not move.
    template <class T>
    bool ReadRaw(T& value) {
        if (!Need(sizeof(T))) return false;
        std::memcpy(&value, _bytes + _at, sizeof(T));  // little-endian, as the format and this machine are
        _at += sizeof(T);
        return true;
    }
    bool ReadByte(std::uint8_t& value) { return ReadRaw(value); }
    bool ReadInt32(std::int32_t& value) { return ReadRaw(value); }
    bool ReadRecordType(RecordType& type) {
        std::uint8_t byte;
        if (!ReadByte(byte)) return false;
        // Checked before the cast, so that the switch in ReadValueRecord only sees named record
        // types.
        if (byte > 17) return Fail("unknown record type " + std::to_string(byte));
        type = static_cast<RecordType>(byte);
        return true;
    }
    // Reads a count that callers cast to an unsigned size. Without the sign check, -1 would turn
    // into an enormous count.
    bool ReadCount(std::int32_t& count, const char* what) {
        if (!ReadInt32(count)) return false;
        if (count < 0) return Fail(std::string("negative ") + what);
        return true;
    }
    // Takes values from one budget for the whole message. A class record with 3 members costs 6,
    // three for the names and three for the values; each later record that reuses its layout costs
    // 3.
    bool Spend(std::size_t values) {
        if (values > _budget) return Fail("the message holds more values than a save may");
        _budget -= values;
        return true;
    }

    // A length-prefixed UTF-8 string: 7 bits of length per byte, at most 5 bytes.
    bool ReadString(std::string_view& text) {
        // The low bits come first, and the top bit of a byte says that another follows. The bytes
        // AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            std::uint8_t byte;
            if (!ReadByte(byte)) return false;
            // Four bytes have supplied 28 bits by now, so the fifth may add only three more. That
            // keeps the length within 31 bits.
            if (shift == 28 && (byte & 0xF8)) return Fail("a string length is out of range");
            length |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
            if (shift == 28) return Fail("a string length is out of range");
        }
        if (!Need(length)) return false;
        text = std::string_view(reinterpret_cast<const char*>(_bytes + _at), length);
        _at += length;
        return true;
    }

    // Accepts the values that PrimitiveType names; 4 is a gap in them. Null and String pass here,
    // so callers that need a readable primitive have to refuse those themselves.
    bool ReadPrimitiveType(PrimitiveType& type) {
        std::uint8_t byte;
        if (!ReadByte(byte)) return false;
        if (byte < 1 || byte > 18 || byte == 4) return Fail("unknown primitive type " + std::to_string(byte));
        type = static_cast<PrimitiveType>(byte);
        return true;
    }

    // The fewest bytes one value of the type can take in the input, used to bound array lengths
    // before allocating. Char and Decimal vary in length, so they count as 1. The result is never
    // 0, which lets ReadElements divide by it.
    static std::size_t MinimumSize(PrimitiveType type) {
        switch (type) {
            case PrimitiveType::Double:
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
            case PrimitiveType::UInt64: return 8;
            case PrimitiveType::Int32:
            case PrimitiveType::Single:
            case PrimitiveType::UInt32: return 4;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16: return 2;
            default: return 1;
        }
    }

    // Reads a value without a record header and widens it into the union of Value. The type
    // decides which union member is set, so whoever uses the value must pick the member by Type.
    bool ReadPrimitive(PrimitiveType type, Value& value) {
        value = Value{};
        value.What = Value::Kind::Primitive;
        value.Type = type;
        switch (type) {
            case PrimitiveType::Boolean: {
                std::uint8_t b;
                if (!ReadByte(b)) return false;
                // Any non-zero byte counts as true and is stored as 1.
                value.Integer = b != 0;
                return true;
            }
            case PrimitiveType::Byte: {
                std::uint8_t b;
                if (!ReadByte(b)) return false;
                value.Integer = b;
                return true;
            }
            case PrimitiveType::SByte: {
                // Read as signed so that the byte FF becomes -1; the Byte case above gives 255 for
                // it.
                std::int8_t b;
                if (!ReadRaw(b)) return false;
                value.Integer = b;
                return true;
            }
            case PrimitiveType::Char: return ReadChar(value);
            case PrimitiveType::Decimal: {
                std::string_view text;
                if (!ReadString(text)) return false;
                // Taken before the append, so it is the index the new text is about to get. The
                // digits stay text and are not checked here.
                value.Reference = static_cast<std::int32_t>(_message.Decimals.size());
                _message.Decimals.emplace_back(text);
                return true;
            }
            case PrimitiveType::Double: return ReadRaw(value.Real);
            case PrimitiveType::Single: {
                float f;
                if (!ReadRaw(f)) return false;
                value.Real = f;
                return true;
            }
            case PrimitiveType::Int16: {
                std::int16_t v;
                if (!ReadRaw(v)) return false;
                value.Integer = v;
                return true;
            }
            case PrimitiveType::UInt16: {
                std::uint16_t v;
                if (!ReadRaw(v)) return false;
                value.Integer = v;
                return true;
            }
            case PrimitiveType::Int32: {
                std::int32_t v;
                if (!ReadRaw(v)) return false;
                value.Integer = v;
                return true;
            }
            case PrimitiveType::UInt32: {
                std::uint32_t v;
                if (!ReadRaw(v)) return false;
                value.Integer = v;
                return true;
            }
            // All three are kept as the 64 bits read; nothing is converted or split for the time
            // types.
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime: return ReadRaw(value.Integer);
            case PrimitiveType::UInt64: return ReadRaw(value.Unsigned);
            case PrimitiveType::Null:
            case PrimitiveType::String: return Fail("a primitive value cannot be of type Null or String");
        }
        return Fail("unknown primitive type");
    }

    // One UTF-8 encoded character.
    bool ReadChar(Value& value) {
        // The lead byte tells how many bytes follow: none below 80, else one, two or three by its
        // leading bits. A stray continuation byte matches no pattern and is refused.
        std::uint8_t lead;
        if (!ReadByte(lead)) return false;
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) return Fail("a character is not valid UTF-8");
        // The mask leaves the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask
        // 0F, so the code starts at 2, becomes 0x82 and ends as 0x20AC.
        std::int64_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            std::uint8_t next;
            if (!ReadByte(next)) return false;
            if ((next & 0xC0) != 0x80) return Fail("a character is not valid UTF-8");
            code = (code << 6) | (next & 0x3F);
        }
        value.Integer = code;
        return true;
    }

    // Stores a finished object. Id 0 is refused, as it is for references; duplicates are left to
    // the check at the end of Run.
    bool AddObject(std::int32_t id, const Object& object) {
        if (id == 0) return Fail("an object id is 0");
        _message._objects.emplace_back(id, object);
        return true;
    }
    // Reserves a slice of `count` values for an object's members or elements.
    bool Slice(std::size_t count, Object& object) {
        // The budget is charged before the list grows. The new values start out as Null, which is
        // what lets a run of nulls skip its slots. The slice is kept as an index, not a pointer,
        // because later growth may move the list.
        if (!Spend(count)) return false;
        object.First = static_cast<std::uint32_t>(_message._values.size());
        object.Count = static_cast<std::uint32_t>(count);
        _message._values.resize(_message._values.size() + count);
        return true;
    }

    // Two passes, because the input holds the type bytes of all members first and only then the
    // extra details, in member order, of those that need them. For an Int32, a String and a Class
    // member that is three type bytes, then one primitive type, then a class name with its library
    // id.
    bool ReadMemberTypes(ClassInfo& info) {
        for (MemberInfo& member : info.Members) {
            std::uint8_t byte;
            if (!ReadByte(byte)) return false;
            if (byte > 7) return Fail("unknown member type " + std::to_string(byte));
            member.HasType = true;
            member.Type = static_cast<BinaryType>(byte);
        }
        for (MemberInfo& member : info.Members) {
            switch (member.Type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray:
                    if (!ReadPrimitiveType(member.Primitive)) return false;
                    if (member.Primitive == PrimitiveType::Null || member.Primitive == PrimitiveType::String)
                        return Fail("a primitive member cannot be of type Null or String");
                    break;
                case BinaryType::SystemClass:
                    if (!ReadString(member.ClassName)) return false;
                    break;
                case BinaryType::Class:
                    if (!ReadString(member.ClassName) || !ReadInt32(member.LibraryId)) return false;
                    break;
                default: break;
            }
        }
        return true;
    }

    bool ReadClassInfo(ClassInfo& info, std::int32_t& id) {
        std::int32_t count;
        if (!ReadInt32(id) || !ReadString(info.Name) || !ReadCount(count, "member count")) return false;
        // Each name takes at least its one length byte, so a count above the remaining bytes
        // cannot be met. This and the budget are checked before the member list is allocated.
        if (static_cast<std::size_t>(count) > Remaining()) return Fail("the member count is larger than the message");
        if (!Spend(static_cast<std::size_t>(count))) return false;
        info.Members.resize(static_cast<std::size_t>(count));
        for (MemberInfo& member : info.Members)
            if (!ReadString(member.Name)) return false;
        return true;
    }

    // The member values of a class instance, raw for typed primitives, records otherwise.
    bool ReadMembers(const ClassInfo* info, std::int32_t id, int depth) {
        Object object;
        object.What = Object::Kind::Class;
        object.Class = info;
        // The slots are reserved before any member is read, so they stay contiguous while nested
        // objects append their own slices behind them.
        if (!Slice(info->Members.size(), object)) return false;
        int nulls = 0;
        for (std::size_t i = 0; i < info->Members.size(); ++i) {
            const MemberInfo& member = info->Members[i];
            // An earlier record's run of nulls covers this member too. Its slot is already Null
            // and there is nothing to read for it.
            if (nulls > 0) {
                --nulls;
                continue;
            }
            // Values are read into a local: reading nested records grows the value list.
            Value value;
            if (member.HasType && member.Type == BinaryType::Primitive) {
                if (!ReadPrimitive(member.Primitive, value)) return false;
            } else if (!ReadNestedValue(value, nulls, depth)) {
                return false;
            }
            _message._values[object.First + i] = value;
        }
        // A run must end within its object; leftovers would otherwise be lost silently and hide a
        // malformed message.
        if (nulls > 0) return Fail("a run of nulls is longer than the members it stands for");
        // The object is added only once all its members have been read.
        return AddObject(id, object);
    }

    // Reads one record a level deeper than its container. ReadValueRecord compares that depth with
    // the limit, which bounds the recursion.
    bool ReadNestedValue(Value& value, int& nulls, int depth) {
        RecordType type = RecordType::MessageEnd;
        if (!ReadRecordType(type)) return false;
        return ReadValueRecord(type, value, nulls, depth + 1);
    }

    bool ReadElements(Object& array, std::size_t count, bool primitive, PrimitiveType type, int depth) {
        // Only raw elements can be checked against the remaining bytes: 100 bytes hold at most 12
        // Int64 values. Elements written as records cannot, as one short record may stand for a
        // long run of nulls, so the budget alone bounds those.
        if (primitive && count > Remaining() / MinimumSize(type)) return Fail("an array is longer than the message");
        if (!Slice(count, array)) return false;
        int nulls = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (nulls > 0) {
                --nulls;
                continue;
            }
            Value value;
            if (primitive) {
                if (!ReadPrimitive(type, value)) return false;
            } else if (!ReadNestedValue(value, nulls, depth)) {
                return false;
            }
            _message._values[array.First + i] = value;
        }
        if (nulls > 0) return Fail("a run of nulls is longer than the array");
        return true;
    }

    // Reads an array of any rank as one flat slice in the order of the input. A 2 by 3 array
    // becomes six values with Rank 2; the separate lengths are not kept.
    bool ReadBinaryArray(Value& value, int depth) {
        std::int32_t id, rank;
        std::uint8_t arrayType, elementType;
        if (!ReadInt32(id) || !ReadByte(arrayType) || !ReadCount(rank, "array rank")) return false;
        if (arrayType > 5) return Fail("unknown array kind " + std::to_string(arrayType));
        if (rank < 1 || rank > 32) return Fail("an array rank is out of range");
        Object array;
        array.What = Object::Kind::Array;
        array.Rank = rank;
        std::uint64_t total = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            std::int32_t length;
            if (!ReadCount(length, "array length")) return false;
            // Checking after every factor keeps the product exact: both sides are below 2^31, so
            // it fits in 64 bits. A length of 0 makes the total 0, which is allowed.
            total *= static_cast<std::uint64_t>(length);
            if (total > std::numeric_limits<std::int32_t>::max()) return Fail("an array is too large");
        }
        if (arrayType >= 3) {  // the offset kinds carry lower bounds
            for (std::int32_t i = 0; i < rank; ++i) {
                std::int32_t bound;
                if (!ReadInt32(bound)) return false;
                if (bound != 0) return Fail("arrays that do not start at index 0 are not used in saves");
            }
        }
        if (!ReadByte(elementType)) return false;
        if (elementType > 7) return Fail("unknown element type " + std::to_string(elementType));
        PrimitiveType primitive = PrimitiveType::Null;
        // The element class and library are read only to move the cursor past them.
        std::string_view ignoredName;
        std::int32_t ignoredLibrary;
        switch (static_cast<BinaryType>(elementType)) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                if (!ReadPrimitiveType(primitive)) return false;
                break;
            case BinaryType::SystemClass:
                if (!ReadString(ignoredName)) return false;
                break;
            case BinaryType::Class:
                if (!ReadString(ignoredName) || !ReadInt32(ignoredLibrary)) return false;
                break;
            default: break;
        }
        // Only Primitive elements are stored raw. With PrimitiveArray each element is a record of
        // its own, such as a nested array or a reference.
        const bool raw = static_cast<BinaryType>(elementType) == BinaryType::Primitive;
        if (!ReadElements(array, static_cast<std::size_t>(total), raw, primitive, depth)) return false;
        value = Value::ReferenceTo(id);
        return AddObject(id, array);
    }

    // The one-dimensional array records share this path. Only the primitive kind names an element
    // type and stores its elements raw; the object and string kinds hold one record per element or
    // run of nulls.
    bool ReadSingleArray(RecordType type, Value& value, int depth) {
        std::int32_t id, length;
        if (!ReadInt32(id) || !ReadCount(length, "array length")) return false;
        Object array;
        array.What = Object::Kind::Array;
        array.Rank = 1;
        PrimitiveType primitive = PrimitiveType::Null;
        const bool raw = type == RecordType::ArraySinglePrimitive;
        if (raw) {
            if (!ReadPrimitiveType(primitive)) return false;
            if (primitive == PrimitiveType::Null || primitive == PrimitiveType::String)
                return Fail("a primitive array cannot hold Null or String");
        }
        if (!ReadElements(array, static_cast<std::size_t>(length), raw, primitive, depth)) return false;
        value = Value::ReferenceTo(id);
        return AddObject(id, array);
    }

    // One record that stands for a value: an object defined here, a reference, a
    // null, a run of nulls, or a typed primitive. Libraries may come first.
    bool ReadValueRecord(RecordType type, Value& value, int& nulls, int depth) {
        // Top-level records have depth 0, so with a limit of 64 a record at depth 64 still passes
        // and one at 65 fails.
        if (depth > _maxDepth) return Fail("records are nested too deeply");
        value = Value{};
        switch (type) {
            case RecordType::BinaryLibrary: {
                std::int32_t id;
                std::string_view name;
                if (!ReadInt32(id) || !ReadString(name)) return false;
                for (const auto& library : _message.Libraries)
                    if (library.first == id) return Fail("the library id " + std::to_string(id) + " is used twice");
                // Libraries placed before a nested value recurse without adding depth, so this cap
                // is what bounds that recursion. It also keeps the linear search for duplicates
                // short.
                if (_message.Libraries.size() >= 1024) return Fail("the message names too many libraries");
                _message.Libraries.emplace_back(id, name);
                if (depth == 0) return true;  // at the top level a library stands alone
                // ReadNestedValue adds one to the depth, so the value after a library counts at
                // the same depth as the library record.
                return ReadNestedValue(value, nulls, depth - 1);
            }
            case RecordType::ClassWithId: {
                std::int32_t id, metadataId;
                if (!ReadInt32(id) || !ReadInt32(metadataId)) return false;
                // Only records that spell out their members are in the table. A record that itself
                // borrowed a layout cannot be named as the source; the one that defined it must
                // be.
                auto found = _layouts.find(metadataId);
                if (found == _layouts.end())
                    return Fail("a class record reuses the layout of " + std::to_string(metadataId) +
                                ", which is not an earlier class record");
                value = Value::ReferenceTo(id);
                return ReadMembers(found->second, id, depth);
            }
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                // The message owns the layout because its objects point to it after the parser is
                // gone. Holding it by unique_ptr keeps its address fixed while the list of classes
                // grows.
                auto owned = std::make_unique<ClassInfo>();
                ClassInfo* info = owned.get();
                _message._classes.push_back(std::move(owned));
                std::int32_t id;
                if (!ReadClassInfo(*info, id)) return false;
                const bool typed = type == RecordType::SystemClassWithMembersAndTypes ||
                                   type == RecordType::ClassWithMembersAndTypes;
                if (typed && !ReadMemberTypes(*info)) return false;
                // System classes carry no library id, so theirs stays 0. For the others it comes
                // after the member types, which is why it is read here.
                if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
                    if (!ReadInt32(info->LibraryId)) return false;
                }
                // Registered before the members are read, so that a record nested inside this
                // object can already reuse its layout.
                if (!_layouts.emplace(id, info).second)
                    return Fail("the object id " + std::to_string(id) + " is used twice");
                value = Value::ReferenceTo(id);
                return ReadMembers(info, id, depth);
            }
            case RecordType::BinaryObjectString: {
                std::int32_t id;
                Object text;
                text.What = Object::Kind::String;
                if (!ReadInt32(id) || !ReadString(text.Text)) return false;
                value = Value::ReferenceTo(id);
                return AddObject(id, text);
            }
            case RecordType::BinaryArray: return ReadBinaryArray(value, depth);
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: return ReadSingleArray(type, value, depth);
            case RecordType::MemberPrimitiveTyped: {
                PrimitiveType primitive;
                if (!ReadPrimitiveType(primitive)) return false;
                return ReadPrimitive(primitive, value);
            }
            case RecordType::MemberReference: {
                std::int32_t id;
                if (!ReadInt32(id)) return false;
                if (id == 0) return Fail("a reference to object 0");
                // The target may come later in the input, so it is not looked up here.
                value = Value::ReferenceTo(id);
                return true;
            }
            // The value was reset to Null above, so nothing is left to do.
            case RecordType::ObjectNull: return true;
            case RecordType::ObjectNullMultiple256: {
                std::uint8_t count;
                if (!ReadByte(count)) return false;
                if (count == 0) return Fail("a run of zero nulls");
                // This record fills the current slot itself, and the rest is left for the caller
                // to skip: a count of 5 leaves 4.
                nulls = count - 1;
                return true;
            }
            case RecordType::ObjectNullMultiple: {
                std::int32_t count;
                if (!ReadCount(count, "null count")) return false;
                if (count == 0) return Fail("a run of zero nulls");
                nulls = count - 1;
                return true;
            }
            case RecordType::SerializedStreamHeader:
            case RecordType::MessageEnd: return Fail("a header or an end record where a value was expected");
        }
        return Fail("unexpected record");
    }

    const std::uint8_t* _bytes;
    std::size_t _size;
    // Offset of the next unread byte; never beyond _size.
    std::size_t _at = 0;
    Message& _message;
    // What is left of the value budget; it only goes down.
    std::size_t _budget;
    int _maxDepth;
    std::string _error;
    std::unordered_map<std::int32_t, const ClassInfo*> _layouts;  // class records by id
};

bool Read(const std::uint8_t* bytes, std::size_t size, Message& message, std::string& error, Limits limits) {
    // Cleared first, so that nothing from an earlier read survives, even when the size check
    // refuses the input.
    message = Message{};
    if (size > limits.MaxBytes) {
        error = std::to_string(size) + " bytes are more than a message may have (" + std::to_string(limits.MaxBytes) + ")";
        return false;
    }
    Parser parser(bytes, size, message, limits);
    if (parser.Run()) return true;
    // The error text is written only on failure; after a success it keeps whatever the caller had
    // in it.
    error = parser.Error();
    // Drops what was read before the failure, so callers get either a complete message or an empty
    // one.
    message = Message{};
    return false;
}

}  // namespace Engine::Nrbf
