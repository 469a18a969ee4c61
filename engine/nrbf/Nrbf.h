// The object graph of an MS-NRBF message (the .NET binary format for serialised
// object graphs), as the reader builds it: objects by id (class instances with
// their members, arrays with their elements, strings), the libraries, and the
// root's id. Values are null, a primitive, or a reference to an object by id.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/nrbf/NrbfLimits.h"

namespace Engine::Nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind What = Kind::Null;
    PrimitiveType Type = PrimitiveType::Null;  // of a primitive
    std::int32_t Reference = 0;                // object id; for a Decimal, its index in Message::Decimals
    union {
        std::int64_t Integer = 0;  // Boolean, Byte, Char (code point), integers, DateTime, TimeSpan
        std::uint64_t Unsigned;    // UInt64
        double Real;               // Single, Double
    };

    static Value ReferenceTo(std::int32_t id) {
        Value value;
        value.What = Kind::Reference;
        value.Reference = id;
        return value;
    }
};

// Names and texts are views of the message's bytes: keep the bytes alive while
// the Message is in use.
struct MemberInfo {
    std::string_view Name;
    bool HasType = false;  // false for records written without member types
    BinaryType Type = BinaryType::Object;
    PrimitiveType Primitive = PrimitiveType::Null;  // of Primitive and PrimitiveArray members
    std::string_view ClassName;                     // of SystemClass and Class members
    std::int32_t LibraryId = 0;                     // of Class members
};

struct ClassInfo {
    std::string_view Name;
    std::vector<MemberInfo> Members;
    std::int32_t LibraryId = 0;  // 0 for system classes
};

struct Object {
    enum class Kind : std::uint8_t { Class, Array, String };
    Kind What = Kind::Class;
    std::int32_t Rank = 0;              // arrays: number of dimensions
    const ClassInfo* Class = nullptr;   // class instances
    std::uint32_t First = 0;            // members or elements: a slice of the message's values
    std::uint32_t Count = 0;
    std::string_view Text;              // strings
};

class Message {
public:
    std::int32_t RootId = 0;
    std::vector<std::string> Decimals;
    std::vector<std::pair<std::int32_t, std::string_view>> Libraries;  // id and name

    /// The object with `id`, or null.
    const Object* Find(std::int32_t id) const {
        const std::int32_t index = IndexOf(id);
        return index < 0 ? nullptr : &_objects[static_cast<std::size_t>(index)].second;
    }
    /// A dense number in [0, ObjectCount()) for the object with `id`, or -1.
    std::int32_t IndexOf(std::int32_t id) const;
    /// The member values of a class instance, or the elements of an array.
    std::span<const Value> ValuesOf(const Object& object) const { return {_values.data() + object.First, object.Count}; }
    std::size_t ObjectCount() const { return _objects.size(); }

private:
    friend class Parser;
    std::vector<Value> _values;
    std::vector<std::pair<std::int32_t, Object>> _objects;  // sorted by id once read
    std::vector<std::int32_t> _byId;  // id -> index, when the ids are small enough to index directly
    std::vector<std::unique_ptr<ClassInfo>> _classes;
};

/// Reads one message from `bytes` (which the message then refers into); whatever
/// follows the end-of-message record is ignored. False, with the reason in `error`, for anything that is not a complete,
/// well-formed message within the limits (input longer than `limits.MaxBytes` included).
bool Read(const std::uint8_t* bytes, std::size_t size, Message& message, std::string& error, Limits limits = {});

}  // namespace Engine::Nrbf
