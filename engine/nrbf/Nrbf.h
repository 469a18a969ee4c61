// The object graph of an MS-NRBF message (the .NET binary format for serialised
// object graphs), as the reader builds it: objects by id (class instances with
// their members, arrays with their elements, strings), the libraries, and the
// root's id. Values are null, a primitive, or a reference to an object by id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
    std::int64_t Integer = 0;                  // Boolean, Byte, Char (code point), integers, DateTime, TimeSpan
    std::uint64_t Unsigned = 0;                // UInt64
    double Real = 0;                           // Single, Double
    std::string Text;                          // Decimal
    std::int32_t Reference = 0;                // object id

    static Value Null() { return {}; }
    static Value ReferenceTo(std::int32_t id) {
        Value value;
        value.What = Kind::Reference;
        value.Reference = id;
        return value;
    }
};

struct MemberInfo {
    std::string Name;
    bool HasType = false;  // false for records written without member types
    BinaryType Type = BinaryType::Object;
    PrimitiveType Primitive = PrimitiveType::Null;  // of Primitive and PrimitiveArray members
    std::string ClassName;                          // of SystemClass and Class members
    std::int32_t LibraryId = 0;                     // of Class members
};

struct ClassInfo {
    std::string Name;
    std::vector<MemberInfo> Members;
    std::int32_t LibraryId = 0;  // 0 for system classes
};

struct Object {
    enum class Kind : std::uint8_t { Class, Array, String };
    Kind What = Kind::Class;
    std::shared_ptr<const ClassInfo> Class;  // class instances
    std::vector<Value> Values;               // members in order, or array elements
    std::vector<std::int32_t> Lengths;       // array dimensions
    std::string Text;                        // strings
};

struct Message {
    std::int32_t RootId = 0;
    std::unordered_map<std::int32_t, Object> Objects;
    std::unordered_map<std::int32_t, std::string> Libraries;
};

/// Limits that keep a hostile message from costing unbounded memory or time.
struct ReadLimits {
    std::size_t MaxValues = 1u << 20;  // member values and array elements, in all
    int MaxDepth = 64;                 // records nested inside member values
};

/// Reads one message from `bytes`; whatever follows the end-of-message record is
/// ignored. False, with the reason in `error`, for anything that is not a complete,
/// well-formed message within the limits.
bool Read(const std::uint8_t* bytes, std::size_t size, Message& message, std::string& error, ReadLimits limits = {});

}  // namespace Engine::Nrbf
