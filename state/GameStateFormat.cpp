/*
 * Turns a DataGameState into the bytes of a .NET binary message and back. The encoder refuses a
 * state that lies beyond the calendar or the limits, and StateWriter walks the state from its root
 * through a queue of pending objects, numbering them as it meets them. The decoder has Nrbf::Read
 * parse the bytes into a message, and StateReader binds its objects to the game's classes by name.
 * Both sides share the member tables, so a change to a table changes what is written and what is
 * looked for. A failure comes back as an error text, except from the short encoder, which throws.
 */
#include "state/GameStateFormat.h"

#include <iterator>
#include <span>
#include <stdexcept>
#include <utility>
#include <unordered_map>

#include "engine/nrbf/Nrbf.h"
#include "engine/nrbf/NrbfWriter.h"
#include "engine/nrbf/Utf8Text.h"

namespace Template::Data {
namespace Nrbf = Engine::Nrbf;
using Ombrask::Controllers::BuildingRequirements;

namespace {

constexpr const char* kStateClass = "Template.Data.DataGameState";
constexpr const char* kBuildingClass = "Template.Data.BuildingState";
constexpr const char* kRequirementsClass = "Ombrask.Controllers.BuildingRequirements";
constexpr const char* kDependencyClass = "Ombrask.Controllers.BuildingRequirements+BuildDependency";
// The 1 stands for one type argument, and the brackets open its name, which carries the assembly
// after a comma. The writer closes the brackets again; the reader matches only the beginning of a
// list's name.
constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[";
// Written in full, but the reader compares only as far as the comma after System.Int32, so a list
// that names another version of the assembly is accepted as well.
constexpr const char* kInt32Name = "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// ---------------------------------------------------------------------------
// Writing: objects are written once each, in the order they are first met (the
// root, then whatever it refers to), as the .NET serialiser does; a record met
// again is written as a reference, and a class's layout is written once.

using BT = Nrbf::BinaryType;
using PT = Nrbf::PrimitiveType;

// Built on the first call and kept, so later calls hand out the same string without joining it
// again.
const std::string& BuildingListClass() {
    static const std::string name = std::string(kListPrefix) + kBuildingClass + ", " + kSaveLibraryName + "]]";
    return name;
}
const std::string& IntListClass() {
    static const std::string name = std::string(kListPrefix) + kInt32Name + "]]";
    return name;
}
constexpr const char* kBuildingArrayClass = "Template.Data.BuildingState[]";

// ---------------------------------------------------------------------------
// The members of each class, in the order the writer writes them. The writer
// writes these layouts; the reader finds each member by the same name, trying the
// same position first (other writers may order members differently).

// The class a member of class type holds.
enum class Holds : std::uint8_t { Nothing, BuildingList, IntList, BuildingArray, Requirements, Dependency };

// One row of a layout. Primitive matters for plain values and arrays of them, Class for members
// that hold a list, an array or a record; a text needs neither, so both keep their defaults.
struct MemberSpec {
    std::string_view Name;
    BT Type;
    PT Primitive = PT::Null;
    Holds Class = Holds::Nothing;
};

// Row numbers of the table below. A plain enum inside a struct keeps the names apart from those of
// the other tables, which repeat some of them, and still converts to an index without a cast.
struct StateMember {
    enum : std::size_t {
        BuildingStates, ResWood, ResFood, ResSkins, Crowd, FirstRaidShown, NeedToShowRevive, LostUnits,
        NeutralUnitsState, AppClosedDateTime, CurrentMission, Count
    };
};
constexpr MemberSpec kStateMembers[] = {{"BuildingStates", BT::SystemClass, PT::Null, Holds::BuildingList},
                                        {"ResWood", BT::Primitive, PT::Int32},
                                        {"ResFood", BT::Primitive, PT::Int32},
                                        {"ResSkins", BT::Primitive, PT::Int32},
                                        {"Crowd", BT::SystemClass, PT::Null, Holds::IntList},
                                        {"FirstRaidShown", BT::Primitive, PT::Boolean},
                                        {"NeedToShowRevive", BT::Primitive, PT::Boolean},
                                        {"LostUnits", BT::Primitive, PT::Int32},
                                        {"NeutralUnitsState", BT::PrimitiveArray, PT::Boolean},
                                        {"AppClosedDateTime", BT::Primitive, PT::DateTime},
                                        {"CurrentMission", BT::Primitive, PT::Int32}};
// Catches a missing or extra row, but not two rows in the wrong order. If only the rows of ResWood
// and ResFood were swapped, this would still compile, while WriteRoot would put the wood under the
// name ResFood and older saves would load with the two exchanged. Keep the enum, the table and the
// Write function in the same order.
static_assert(std::size(kStateMembers) == StateMember::Count);

struct BuildingMember {
    enum : std::size_t { BuildingId, BuildingLevel, LoadedResources, Count };
};
// BuildingId is a text and LoadedResources a separate record, so a building's own record holds
// only a reference, or a null, for its requirements.
constexpr MemberSpec kBuildingMembers[] = {{"BuildingId", BT::String},
                                           {"BuildingLevel", BT::Primitive, PT::Int32},
                                           {"LoadedResources", BT::Class, PT::Null, Holds::Requirements}};
static_assert(std::size(kBuildingMembers) == BuildingMember::Count);

struct RequirementsMember {
    enum : std::size_t { ResWood, ResFood, ResSkins, ResPeople, BuildAfter, Count };
};
// The first three names also occur in the state's own table. That does no harm, because a member
// is looked up only within the class of the object at hand.
constexpr MemberSpec kRequirementsMembers[] = {{"ResWood", BT::Primitive, PT::Int32},
                                               {"ResFood", BT::Primitive, PT::Int32},
                                               {"ResSkins", BT::Primitive, PT::Int32},
                                               {"ResPeople", BT::Primitive, PT::Int32},
                                               {"BuildAfter", BT::Class, PT::Null, Holds::Dependency}};
static_assert(std::size(kRequirementsMembers) == RequirementsMember::Count);

struct DependencyMember {
    enum : std::size_t { BuildingId, Level, Count };
};
constexpr MemberSpec kDependencyMembers[] = {{"BuildingId", BT::String}, {"Level", BT::Primitive, PT::Int32}};
static_assert(std::size(kDependencyMembers) == DependencyMember::Count);

// A generic list: its backing array (the writer makes it exactly as long as the
// list), the count, and a change counter that readers ignore. The array's type is
// the list's own: Int32 values, or BuildingState records.
struct ListMember {
    enum : std::size_t { Items, Size, Version, Count };
};
constexpr MemberSpec kIntListMembers[] = {{"_items", BT::PrimitiveArray, PT::Int32},
                                          {"_size", BT::Primitive, PT::Int32},
                                          {"_version", BT::Primitive, PT::Int32}};
// Names and positions are taken from the table of integer lists, so the two kinds of list differ
// only in the type of their array. ListItems relies on this: it looks up the members of both kinds
// through kIntListMembers.
constexpr MemberSpec kBuildingListMembers[] = {{kIntListMembers[ListMember::Items].Name, BT::Class, PT::Null,
                                                Holds::BuildingArray},
                                               kIntListMembers[ListMember::Size],
                                               kIntListMembers[ListMember::Version]};
static_assert(std::size(kIntListMembers) == ListMember::Count && std::size(kBuildingListMembers) == ListMember::Count);

/// One member as the reader looks for it: its name and its usual position.
struct Field {
    // The name decides and the position is only a hint, so a wrong position costs a search but
    // never picks the wrong member.
    std::string_view Name;
    std::size_t At;
};
// Taking the table by reference lets the compiler work out its length. The index is not checked
// here, so it must be one of the enumerators that belong to the same table.
template <std::size_t N>
constexpr Field FieldOf(const MemberSpec (&members)[N], std::size_t at) {
    return {members[at].Name, at};
}

// Serves a single state: the ids, the layouts already written and the known objects are not reset,
// and Write moves the finished bytes out. The state must not change while Write runs, because the
// queue holds bare pointers into it.
class StateWriter {
public:
    std::string Write(const DataGameState& state) {
        _out.Bytes().reserve(2048 + state.BuildingStates.size() * 96 + state.Crowd.size() * 4);
        // Five entries go to the lists and arrays, and each building adds at most three: itself,
        // its requirements and their dependency. Ten buildings need at most 35 places, and 38 are
        // reserved.
        _pending.reserve(8 + state.BuildingStates.size() * 3);
        // The root gets id 1 and the library id 2. WriteRoot then gives 3, 4 and 5 to the building
        // list, the crowd list and the flags array, and writing the two lists gives 6 and 7 to
        // their arrays. With two buildings, these become 8 and 9.
        const std::int32_t root = NextId();
        _library = NextId();
        _out.Header(root);
        _out.Library(_library, kSaveLibraryName);
        WriteRoot(root, state);
        // The size is read again on every pass because writing an object may queue further ones;
        // the loop ends when the last object adds nothing. Objects thus come out level by level,
        // not each one right after its holder, and a reference may name an id whose record follows
        // later.
        for (std::size_t next = 0; next < _pending.size(); ++next) {
            const Pending item = _pending[next];  // a copy: writing may add to the queue
            switch (item.What) {
                case Kind::BuildingList: WriteBuildingList(item.Id, state.BuildingStates); break;
                case Kind::IntList: WriteIntList(item.Id, state.Crowd); break;
                case Kind::BuildingArray: WriteBuildingArray(item.Id, state.BuildingStates); break;
                case Kind::IntArray:
                    _out.ArraySinglePrimitive(item.Id, static_cast<std::int32_t>(state.Crowd.size()), PT::Int32);
                    for (int value : state.Crowd) _out.Int32(value);
                    break;
                // Written even when there are no flags, as an array of length 0, so the root
                // always has a reference here and never a null.
                case Kind::BoolArray:
                    _out.ArraySinglePrimitive(item.Id, static_cast<std::int32_t>(state.NeutralUnitsState.size()),
                                              PT::Boolean);
                    for (bool joined : state.NeutralUnitsState) _out.Boolean(joined);
                    break;
                case Kind::Building: WriteBuilding(item.Id, *static_cast<const BuildingState*>(item.Object)); break;
                case Kind::Requirements:
                    WriteRequirements(item.Id, *static_cast<const BuildingRequirements*>(item.Object));
                    break;
                case Kind::Dependency:
                    WriteDependency(item.Id, *static_cast<const BuildingRequirements::BuildDependency*>(item.Object));
                    break;
            }
        }
        _out.End();
        // The buffer is moved out, not copied, so the writer has no message left to give
        // afterwards.
        return std::move(_out.Bytes());
    }
    /// What the written message costs a reader, against Limits::MaxValues.
    std::size_t Values() const { return _out.Values(); }

private:
    enum class Kind : std::uint8_t {
        BuildingList, IntList, BuildingArray, IntArray, BoolArray, Building, Requirements, Dependency
    };
    // Unscoped, so that a value can index _layouts directly; kLayouts comes last and gives that
    // array its size.
    enum Layout : std::uint8_t { kState, kBuilding, kRequirements, kDependency, kBuildingList, kIntList, kLayouts };
    struct Pending {
        Kind What;
        // Null for the lists and arrays, whose contents Write takes from the state itself. For the
        // records, the kind decides which type the pointer is cast back to, so the two must be
        // queued as a matching pair.
        const void* Object;
        std::int32_t Id;
    };

    std::int32_t NextId() { return _nextId++; }
    // The id is given out before the object is written, which lets the holder refer to it at once.
    std::int32_t Enqueue(Kind kind, const void* object = nullptr) {
        const std::int32_t id = NextId();
        _pending.push_back({kind, object, id});
        return id;
    }
    // A record the game may share between holders is written once. One that nobody
    // else holds (use count 1) cannot appear twice, so it skips the look-up.
    template <class T>
    std::int32_t Shared(Kind kind, const std::shared_ptr<T>& object) {
        if (object.use_count() == 1) return Enqueue(kind, object.get());
        // Keyed by address. The 0 only holds the place until Enqueue returns the real id. If two
        // buildings share one requirements record queued as 11, the second finds 11 here and
        // refers to it, and the reader gives both buildings the same record again.
        auto [found, added] = _objects.try_emplace(object.get(), 0);
        if (added) found->second = Enqueue(kind, object.get());
        return found->second;
    }
    // The class record the first time a class is met; a reference to that layout after.
    template <std::size_t N>
    void ClassHead(std::int32_t id, Layout layout, std::string_view className, const MemberSpec (&members)[N],
                   std::int32_t libraryId) {
        // A 0 means the layout is not written yet, which works because ids start at 1. Otherwise
        // the slot holds the id of the first object of that class. With buildings 8 and 9, the
        // first writes the full layout under id 8, and the second only says that it is laid out
        // like object 8.
        if (_layouts[layout]) {
            _out.ClassWithId(id, _layouts[layout]);
            return;
        }
        _layouts[layout] = id;
        Nrbf::MemberType types[N];
        for (std::size_t i = 0; i < N; ++i) types[i] = TypeOf(members[i]);
        _out.ClassWithMembersAndTypes(id, className, types, libraryId);
    }
    // The game's own classes live in the save's library; the lists are the system's.
    Nrbf::MemberType TypeOf(const MemberSpec& member) const {
        // The building array and the two records carry the library's id, so _library must be set
        // before the first class record is written; Write does so before it calls WriteRoot.
        switch (member.Class) {
            case Holds::Nothing: break;
            case Holds::BuildingList: return {member.Name, member.Type, member.Primitive, BuildingListClass()};
            case Holds::IntList: return {member.Name, member.Type, member.Primitive, IntListClass()};
            case Holds::BuildingArray:
                return {member.Name, member.Type, member.Primitive, kBuildingArrayClass, _library};
            case Holds::Requirements: return {member.Name, member.Type, member.Primitive, kRequirementsClass, _library};
            case Holds::Dependency: return {member.Name, member.Type, member.Primitive, kDependencyClass, _library};
        }
        return {member.Name, member.Type, member.Primitive};
    }
    // Texts are short; each is written where it is met.
    void StringMember(const std::string& text) { _out.String(NextId(), text); }
    template <class T>
    void ObjectMember(Kind kind, const std::shared_ptr<T>& object) {
        // A missing record is written as a null and comes back as a null pointer, so "no
        // requirements" stays distinct from requirements that are all zero.
        if (object)
            _out.Reference(Shared(kind, object));
        else
            _out.Null();
    }

    // Each Write* writes its members' values in the order of the class's table.
    void WriteRoot(std::int32_t id, const DataGameState& state) {
        ClassHead(id, kState, kStateClass, kStateMembers, _library);
        _out.Reference(Enqueue(Kind::BuildingList));
        _out.Int32(state.ResWood);
        _out.Int32(state.ResFood);
        _out.Int32(state.ResSkins);
        _out.Reference(Enqueue(Kind::IntList));
        _out.Boolean(state.FirstRaidShown);
        _out.Boolean(state.NeedToShowRevive);
        _out.Int32(state.LostUnits);
        _out.Reference(Enqueue(Kind::BoolArray));
        // Ticks and kind are handed over separately here; in the file they share one 64-bit value,
        // which the reader's Date takes apart again.
        _out.DateTime(state.AppClosedDateTime.Ticks, static_cast<std::uint8_t>(state.AppClosedDateTime.Kind));
        _out.Int32(state.CurrentMission);
    }

    void WriteIntList(std::int32_t id, const std::vector<int>& values) {
        // Library 0 means none, since no id below 1 is ever given out.
        ClassHead(id, kIntList, IntListClass(), kIntListMembers, 0);
        _out.Reference(Enqueue(Kind::IntArray));
        _out.Int32(static_cast<std::int32_t>(values.size()));
        _out.Int32(0);
    }
    void WriteBuildingList(std::int32_t id, const std::vector<std::shared_ptr<BuildingState>>& buildings) {
        ClassHead(id, kBuildingList, BuildingListClass(), kBuildingListMembers, 0);
        _out.Reference(Enqueue(Kind::BuildingArray));
        _out.Int32(static_cast<std::int32_t>(buildings.size()));
        _out.Int32(0);
    }
    void WriteBuildingArray(std::int32_t id, const std::vector<std::shared_ptr<BuildingState>>& buildings) {
        // The length counts the null entries too, so every building keeps its position in the
        // list.
        _out.ArrayOfClass(id, static_cast<std::int32_t>(buildings.size()), kBuildingClass, _library);
        // Nulls are gathered and written as one run just before the next building, or after the
        // loop when the list ends with them. For A, null, null, B this gives a reference, a run of
        // 2 and a reference. The exchange sets the count back to 0, so that a run is not written
        // twice.
        std::int32_t nulls = 0;
        for (const auto& building : buildings) {
            if (!building) {
                ++nulls;
                continue;
            }
            if (nulls) _out.Nulls(std::exchange(nulls, 0));
            _out.Reference(Shared(Kind::Building, building));
        }
        if (nulls) _out.Nulls(nulls);
    }
    void WriteBuilding(std::int32_t id, const BuildingState& building) {
        ClassHead(id, kBuilding, kBuildingClass, kBuildingMembers, _library);
        StringMember(building.BuildingId);
        _out.Int32(building.BuildingLevel);
        ObjectMember(Kind::Requirements, building.LoadedResources);
    }
    void WriteRequirements(std::int32_t id, const BuildingRequirements& requirements) {
        ClassHead(id, kRequirements, kRequirementsClass, kRequirementsMembers, _library);
        _out.Int32(requirements.ResWood);
        _out.Int32(requirements.ResFood);
        _out.Int32(requirements.ResSkins);
        _out.Int32(requirements.ResPeople);
        ObjectMember(Kind::Dependency, requirements.BuildAfter);
    }
    void WriteDependency(std::int32_t id, const BuildingRequirements::BuildDependency& dependency) {
        ClassHead(id, kDependency, kDependencyClass, kDependencyMembers, _library);
        StringMember(dependency.BuildingId);
        _out.Int32(dependency.Level);
    }

    Nrbf::Writer _out;
    std::int32_t _nextId = 1;
    std::int32_t _library = 0;
    std::vector<Pending> _pending;
    std::int32_t _layouts[kLayouts] = {};
    std::unordered_map<const void*, std::int32_t> _objects;
};

// ---------------------------------------------------------------------------
// Reading: the message's graph is bound to the game's classes by class and member
// names. Shared objects stay shared; a cycle or a dangling reference is an error.

class StateReader {
public:
    // The error text and the message are held by reference and must outlive the reader. There is
    // one slot in _bound and in _busy for each object of the message, reached through IndexOf.
    StateReader(const Nrbf::Message& message, std::string& error, std::uintmax_t maxTextBytes)
        : _message(message),
          _error(error),
          _textBytesLeft(maxTextBytes),
          _bound(message.ObjectCount()),
          _busy(message.ObjectCount()) {}

    // The root is checked here and does not go through Bind. A record that refers back to the root
    // is still refused, because no member is ever expected to hold the root's class.
    std::shared_ptr<DataGameState> Read() {
        const Nrbf::Object* root = Find(_message.RootId);
        if (!root) return nullptr;
        if (root->What != Nrbf::Object::Kind::Class || root->Class->Name != kStateClass) {
            Fail("the save holds a " + Describe(*root) + ", not a " + kStateClass);
            return nullptr;
        }
        auto state = std::make_shared<DataGameState>();
        using M = StateMember;
        const auto field = [](std::size_t at) { return FieldOf(kStateMembers, at); };
        // The chain stops at the first member that fails, and the half-filled state is then
        // dropped, so a caller gets either a complete state or null.
        const bool ok = BuildingList(*root, field(M::BuildingStates), *state) &&
                        Int32(*root, field(M::ResWood), state->ResWood) &&
                        Int32(*root, field(M::ResFood), state->ResFood) &&
                        Int32(*root, field(M::ResSkins), state->ResSkins) &&
                        IntList(*root, field(M::Crowd), state->Crowd) &&
                        Bool(*root, field(M::FirstRaidShown), state->FirstRaidShown) &&
                        Bool(*root, field(M::NeedToShowRevive), state->NeedToShowRevive) &&
                        Int32(*root, field(M::LostUnits), state->LostUnits) &&
                        BoolArray(*root, field(M::NeutralUnitsState), state->NeutralUnitsState) &&
                        Date(*root, field(M::AppClosedDateTime), state->AppClosedDateTime) &&
                        Int32(*root, field(M::CurrentMission), state->CurrentMission);
        return ok ? state : nullptr;
    }

private:
    // Keeps the first reason given and returns false, so a check can fail in a single statement.
    bool Fail(const std::string& what) {
        if (_error.empty()) _error = what;
        return false;
    }
    static std::string Describe(const Nrbf::Object& object) {
        switch (object.What) {
            case Nrbf::Object::Kind::Class: return std::string(object.Class->Name);
            case Nrbf::Object::Kind::Array: return "array";
            case Nrbf::Object::Kind::String: return "string";
        }
        return "value";
    }
    // A null result has already been reported through Fail, so callers only pass the failure on.
    const Nrbf::Object* Find(std::int32_t id) {
        const Nrbf::Object* found = _message.Find(id);
        if (!found) Fail("a reference to object " + std::to_string(id) + ", which the save does not hold");
        return found;
    }
    // The member `field` of `object`; null with an error when it is missing. Writers
    // keep the declared order, so the member's usual position is tried first.
    const Nrbf::Value* Member(const Nrbf::Object& object, Field field) {
        // The object must be of a class, which callers establish before they come here. If another
        // writer puts Crowd in position 6 instead of 4, the name at 4 does not match and the
        // search below finds it. Members with names the tables do not list are never looked at, so
        // they do no harm.
        const std::string_view name = field.Name;
        const std::size_t usual = field.At;
        const auto& members = object.Class->Members;
        if (usual < members.size() && members[usual].Name == name) return &_message.ValuesOf(object)[usual];
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].Name == name) return &_message.ValuesOf(object)[i];
        Fail(std::string(object.Class->Name) + " has no member '" + std::string(name) + "'");
        return nullptr;
    }
    bool Primitive(const Nrbf::Object& object, Field field, Nrbf::PrimitiveType type, const Nrbf::Value*& out) {
        out = Member(object, field);
        if (!out) return false;
        // The type must match exactly: a 64-bit number in place of an Int32 is refused, not
        // converted.
        if (out->What != Nrbf::Value::Kind::Primitive || out->Type != type)
            return Fail(std::string(object.Class->Name) + "." + std::string(field.Name) +
                        " is not of the expected type");
        return true;
    }
    bool Int32(const Nrbf::Object& object, Field field, int& out) {
        const Nrbf::Value* value;
        if (!Primitive(object, field, Nrbf::PrimitiveType::Int32, value)) return false;
        out = static_cast<int>(value->Integer);
        return true;
    }
    bool Bool(const Nrbf::Object& object, Field field, bool& out) {
        const Nrbf::Value* value;
        if (!Primitive(object, field, Nrbf::PrimitiveType::Boolean, value)) return false;
        out = value->Integer != 0;
        return true;
    }
    bool Date(const Nrbf::Object& object, Field field, Engine::DateTime& out) {
        const Nrbf::Value* value;
        if (!Primitive(object, field, Nrbf::PrimitiveType::DateTime, value)) return false;
        const auto raw = static_cast<std::uint64_t>(value->Integer);
        // The low 62 bits hold the ticks and the top two the kind. For example, 0x4000000000000005
        // gives 5 ticks and kind 1, which is Utc. The mask rules out a negative count, so the
        // check that follows can only meet a moment that lies too late.
        out.Ticks = static_cast<std::int64_t>(raw & 0x3FFFFFFFFFFFFFFFull);
        if (!out.IsInCalendar())
            return Fail(std::string(object.Class->Name) + "." + std::string(field.Name) + " is past the calendar");
        const unsigned kind = static_cast<unsigned>(raw >> 62);
        // Kind 3 is how .NET marks a local time in the repeated hour of a clock change.
        out.Kind = kind == 0 ? Engine::DateTimeKind::Unspecified
                   : kind == 1 ? Engine::DateTimeKind::Utc
                               : Engine::DateTimeKind::Local;
        return true;
    }
    // The object a member value refers to: null (no error) for a null value.
    bool Referenced(const Nrbf::Value& value, std::string_view where, const Nrbf::Object*& out) {
        // Three outcomes: true with an object, true with null for a member that is deliberately
        // empty, and false after an error. Callers must test the result first and then the
        // pointer.
        out = nullptr;
        if (value.What == Nrbf::Value::Kind::Null) return true;
        if (value.What != Nrbf::Value::Kind::Reference) return Fail(std::string(where) + " holds a plain value, not an object");
        out = Find(value.Reference);
        return out != nullptr;
    }
    bool Text(const Nrbf::Value& value, std::string_view where, std::string& out) {
        const Nrbf::Object* object;
        if (!Referenced(value, where, object)) return false;
        // A null text is read as an empty one; the two are not told apart after loading.
        if (!object) {
            out.clear();
            return true;
        }
        if (object->What != Nrbf::Object::Kind::String) return Fail(std::string(where) + " is not a string");
        out = Nrbf::DecodeUtf8(object->Text);
        // One string may be referred to by any number of records, and each gets a
        // copy: the copies together may not outgrow what a save may hold.
        if (out.size() > _textBytesLeft)
            return Fail(std::string(where) + ": the save's texts add up to more than a save may hold");
        // With 10 bytes left, a text of 10 still passes and leaves 0, after which only empty texts
        // do. A record that Bind hands out a second time is not charged again, because its text is
        // not copied a second time.
        _textBytesLeft -= out.size();
        return true;
    }
    // A generic list of `element`: its `_items` array and `_size` count; a null list is empty.
    bool ListItems(const Nrbf::Object& owner, Field field, std::string_view element, std::span<const Nrbf::Value>& items,
                   std::size_t& count) {
        items = {};
        count = 0;
        const std::string_view name = field.Name;
        const Nrbf::Value* member = Member(owner, field);
        const Nrbf::Object* list;
        if (!member || !Referenced(*member, name, list)) return false;
        if (!list) return true;
        // The comma ends the element's name, so a class whose name merely begins the same way does
        // not match, while whatever assembly follows the comma is accepted.
        const std::string prefix = std::string(kListPrefix) + std::string(element) + ",";
        if (list->What != Nrbf::Object::Kind::Class || !list->Class->Name.starts_with(prefix))
            return Fail(std::string(owner.Class->Name) + "." + std::string(name) + " is a " + Describe(*list) + ", not a list of " + std::string(element));
        int size = 0;
        const Nrbf::Value* itemsValue = Member(*list, FieldOf(kIntListMembers, ListMember::Items));
        const Nrbf::Object* array;
        if (!itemsValue || !Int32(*list, FieldOf(kIntListMembers, ListMember::Size), size) ||
            !Referenced(*itemsValue, "a list's " + std::string(kIntListMembers[ListMember::Items].Name), array))
            return false;
        if (size < 0) return Fail(std::string(owner.Class->Name) + "." + std::string(name) + " has a negative size");
        // Tested before the array is looked at, so an empty list loads even when its array is
        // null.
        if (size == 0) return true;
        if (!array || array->What != Nrbf::Object::Kind::Array || array->Rank != 1)
            return Fail(std::string(owner.Class->Name) + "." + std::string(name) + "._items is not an array");
        // The array may be longer than the list, since .NET lists keep spare room: with a size of
        // 3 and an array of 4, only the first 3 items are read. A larger size would lead past the
        // end of the items.
        if (static_cast<std::size_t>(size) > array->Count)
            return Fail(std::string(owner.Class->Name) + "." + std::string(name) + " counts more items than its array holds");
        items = _message.ValuesOf(*array);
        count = static_cast<std::size_t>(size);
        return true;
    }
    bool IntList(const Nrbf::Object& owner, Field field, std::vector<int>& out) {
        const std::string_view name = field.Name;
        std::span<const Nrbf::Value> items;
        std::size_t count;
        if (!ListItems(owner, field, "System.Int32", items, count)) return false;
        out.clear();
        out.reserve(count);
        // Goes by the list's count and not by the length of the span, which may include the spare
        // entries at the end of the array.
        for (std::size_t i = 0; i < count; ++i) {
            const Nrbf::Value& item = items[i];
            if (item.What != Nrbf::Value::Kind::Primitive || item.Type != Nrbf::PrimitiveType::Int32)
                return Fail(std::string(owner.Class->Name) + "." + std::string(name) + " holds something other than Int32");
            out.push_back(static_cast<int>(item.Integer));
        }
        return true;
    }
    bool BoolArray(const Nrbf::Object& owner, Field field, std::vector<bool>& out) {
        const std::string name(field.Name);
        const Nrbf::Value* member = Member(owner, field);
        const Nrbf::Object* array;
        if (!member || !Referenced(*member, name, array)) return false;
        out.clear();
        if (!array) return true;
        if (array->What != Nrbf::Object::Kind::Array || array->Rank != 1)
            return Fail(name + " is not a one-dimensional array");
        // A bare array has no separate count, so unlike a list it is read to its full length.
        out.reserve(array->Count);
        for (const Nrbf::Value& item : _message.ValuesOf(*array)) {
            if (item.What != Nrbf::Value::Kind::Primitive || item.Type != Nrbf::PrimitiveType::Boolean)
                return Fail(name + " holds something other than Boolean");
            out.push_back(item.Integer != 0);
        }
        return true;
    }
    bool BuildingList(const Nrbf::Object& root, Field field, DataGameState& state) {
        std::span<const Nrbf::Value> items;
        std::size_t count;
        if (!ListItems(root, field, kBuildingClass, items, count)) return false;
        state.BuildingStates.clear();
        state.BuildingStates.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<BuildingState> building;
            // A null entry succeeds and leaves the pointer null, so it is kept as a null building
            // and the ones after it do not move up.
            if (!Building(items[i], building)) return false;
            state.BuildingStates.push_back(std::move(building));
        }
        return true;
    }

    // Binds an object once; later references to it get the same record (looked up
    // by the object's dense index). A slot marked busy is an object being bound:
    // meeting it again is a loop. The class is checked on every reference, the
    // first and the later ones alike: a hostile save may name one record where two
    // kinds of thing are expected, and the record bound for the first kind must
    // never be handed out as the second.
    template <class T, class Fill>
    bool Bind(const Nrbf::Value& value, std::string_view className, std::shared_ptr<T>& out, Fill&& fill) {
        out.reset();
        const Nrbf::Object* object;
        if (!Referenced(value, className, object)) return false;
        if (!object) return true;
        // Past the two tests above, the value is known to be a reference to an object the message
        // holds, so its index is valid.
        const auto slot = static_cast<std::size_t>(_message.IndexOf(value.Reference));
        // Tested before the class, so a reference back to a holder is reported as a loop and not
        // as a wrong class. Nesting is at most three deep: a building, its requirements and their
        // dependency.
        if (_busy[slot]) return Fail("the save's objects refer to each other in a loop");
        if (object->What != Nrbf::Object::Kind::Class) return Fail("expected a " + std::string(className) + ", found a " + Describe(*object));
        // Many instances share one layout: its class name is compared once.
        if (object->Class != _lastChecked.Layout || className.data() != _lastChecked.Name) {
            if (object->Class->Name != className)
                return Fail("expected a " + std::string(className) + ", found a " + Describe(*object));
            _lastChecked = {object->Class, className.data()};
        }
        // One class name is read into one type, so a record bound under this name is a T.
        if (_bound[slot]) {
            // The slot has forgotten its type, so this cast rests entirely on the class check
            // above. Both holders get the same pointer, which restores the sharing the writer
            // preserved.
            out = std::static_pointer_cast<T>(_bound[slot]);
            return true;
        }
        _busy[slot] = true;
        auto made = std::make_shared<T>();
        const bool ok = fill(*object, *made);
        _busy[slot] = false;
        if (!ok) return false;
        // Stored only once it is completely filled, so a record that failed half-way is never
        // handed out.
        _bound[slot] = made;
        out = std::move(made);
        return true;
    }
    bool Building(const Nrbf::Value& value, std::shared_ptr<BuildingState>& out) {
        // Both members are looked up before anything is read, so a building that lacks one fails
        // before its requirements are bound.
        return Bind(value, kBuildingClass, out, [&](const Nrbf::Object& object, BuildingState& building) {
            using M = BuildingMember;
            const Nrbf::Value* id = Member(object, FieldOf(kBuildingMembers, M::BuildingId));
            const Nrbf::Value* loaded = Member(object, FieldOf(kBuildingMembers, M::LoadedResources));
            return id && loaded &&
                   Text(*id, "BuildingState." + std::string(kBuildingMembers[M::BuildingId].Name), building.BuildingId) &&
                   Int32(object, FieldOf(kBuildingMembers, M::BuildingLevel), building.BuildingLevel) &&
                   Requirements(*loaded, building.LoadedResources);
        });
    }
    bool Requirements(const Nrbf::Value& value, std::shared_ptr<BuildingRequirements>& out) {
        return Bind(value, kRequirementsClass, out,
                    [&](const Nrbf::Object& object, BuildingRequirements& requirements) {
                        using M = RequirementsMember;
                        const auto field = [](std::size_t at) { return FieldOf(kRequirementsMembers, at); };
                        const Nrbf::Value* after = Member(object, field(M::BuildAfter));
                        return after && Int32(object, field(M::ResWood), requirements.ResWood) &&
                               Int32(object, field(M::ResFood), requirements.ResFood) &&
                               Int32(object, field(M::ResSkins), requirements.ResSkins) &&
                               Int32(object, field(M::ResPeople), requirements.ResPeople) &&
                               Dependency(*after, requirements.BuildAfter);
                    });
    }
    bool Dependency(const Nrbf::Value& value, std::shared_ptr<BuildingRequirements::BuildDependency>& out) {
        return Bind(value, kDependencyClass, out,
                    [&](const Nrbf::Object& object, BuildingRequirements::BuildDependency& dependency) {
                        using M = DependencyMember;
                        const Nrbf::Value* id = Member(object, FieldOf(kDependencyMembers, M::BuildingId));
                        return id &&
                               Text(*id, "BuildDependency." + std::string(kDependencyMembers[M::BuildingId].Name),
                                    dependency.BuildingId) &&
                               Int32(object, FieldOf(kDependencyMembers, M::Level), dependency.Level);
                    });
    }

    const Nrbf::Message& _message;
    std::string& _error;
    std::uintmax_t _textBytesLeft;
    // The last pair of layout and expected name that was found to match. It is only a shortcut:
    // when records of different classes alternate, the names are simply compared again.
    struct Checked {
        const Nrbf::ClassInfo* Layout = nullptr;
        // Only the address is compared, so names passed to Bind must be lasting constants such as
        // kBuildingClass; a temporary string could leave its address to another name.
        const char* Name = nullptr;
    };
    Checked _lastChecked;
    // Holding the records as void lets one list serve all three classes; each shared pointer still
    // destroys its record as the type it was made with.
    std::vector<std::shared_ptr<void>> _bound;  // by object index
    std::vector<bool> _busy;
};

// ---------------------------------------------------------------------------
// What the writer refuses: whatever the reader would refuse of a state, so that a
// save that was written always loads.

bool Refuse(std::string& error, const std::string& why) {
    error = "DataGameState cannot be saved: " + why;
    return false;
}

std::string Entries(const DataGameState& state) {
    return "Crowd has " + std::to_string(state.Crowd.size()) + " entries, BuildingStates " +
           std::to_string(state.BuildingStates.size()) + ", NeutralUnitsState " +
           std::to_string(state.NeutralUnitsState.size());
}

// A negative count is shown as a bare number, so ToString is never asked for a moment before the
// calendar begins. With -5 ticks the message reads "AppClosedDateTime of ticks -5 lies outside the
// calendar".
std::string Shown(const Engine::DateTime& moment) {
    return moment.Ticks < 0 ? "of ticks " + std::to_string(moment.Ticks) : moment.ToString();
}

}  // namespace

// The caller's bytes are replaced only on success; after a refusal they are as they were and the
// error says why.
bool EncodeGameState(const DataGameState& state, std::string& bytes, std::string& error, Nrbf::Limits limits) {
    if (!state.AppClosedDateTime.IsInCalendar())
        return Refuse(error, "AppClosedDateTime " + Shown(state.AppClosedDateTime) +
                                 " lies outside the calendar (0001-01-01 to 9999-12-31)");
    // Every entry of a list costs at least one value: a state far beyond the limit
    // is refused before a message is built for it.
    const std::size_t entries = state.Crowd.size() + state.BuildingStates.size() + state.NeutralUnitsState.size();
    if (entries > limits.MaxValues)
        return Refuse(error, "it would hold at least " + std::to_string(entries) + " values, where a save may hold " +
                                 std::to_string(limits.MaxValues) + " (" + Entries(state) + ")");
    StateWriter writer;
    std::string written = writer.Write(state);
    // The exact count, known only after writing, since records and their members cost values too.
    // With a limit of 100, a state of 90 entries passes the first test and may still be refused
    // here.
    if (writer.Values() > limits.MaxValues)
        return Refuse(error, "it would hold " + std::to_string(writer.Values()) + " values, where a save may hold " +
                                 std::to_string(limits.MaxValues) + " (" + Entries(state) + ")");
    // A message of exactly MaxBytes passes. The sum below serves only the error text, where it
    // shows whether long ids are what makes the save so large.
    if (written.size() > limits.MaxBytes) {
        std::size_t texts = 0;
        for (const auto& building : state.BuildingStates) {
            if (!building) continue;
            texts += building->BuildingId.size();
            if (building->LoadedResources && building->LoadedResources->BuildAfter)
                texts += building->LoadedResources->BuildAfter->BuildingId.size();
        }
        return Refuse(error, "it would take " + std::to_string(written.size()) + " bytes, where a save may take " +
                                 std::to_string(limits.MaxBytes) + " (the buildings' ids hold " +
                                 std::to_string(texts) + ")");
    }
    bytes = std::move(written);
    return true;
}

// For callers that treat a refusal as an exception: the same checks under the default limits, with
// the reason as the exception's text.
std::string EncodeGameState(const DataGameState& state) {
    std::string bytes;
    std::string error;
    if (!EncodeGameState(state, bytes, error)) throw std::invalid_argument(error);
    return bytes;
}

// Returns null with a reason in error when the bytes do not parse or do not fit the game's
// classes. The state owns copies of all its texts and numbers, so it does not depend on the
// message, which ends with this call.
std::shared_ptr<DataGameState> DecodeGameState(const std::uint8_t* bytes, std::size_t size, std::string& error,
                                               Nrbf::Limits limits) {
    Nrbf::Message message;
    if (!Nrbf::Read(bytes, size, message, error, limits)) return nullptr;
    // The byte limit also serves as the allowance for the copied texts, so repeated references to
    // one long string cannot make the loaded state outgrow it.
    auto state = StateReader(message, error, limits.MaxBytes).Read();
    // Makes sure that a null result never comes without a reason.
    if (!state && error.empty()) error = "the save could not be read";
    return state;
}

}  // namespace Template::Data
