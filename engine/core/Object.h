// The base of everything that lives in a scene (objects and components), and
// Ref<T>, a handle that knows when what it points to has been destroyed.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

/// Identity of a live engine object: a slot and the slot's generation at creation.
/// A destroyed object's id never matches a live object again.
struct ObjectId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }
    /// True while the object with that id has not been freed.
    static bool IsAlive(ObjectId id);

private:
    ObjectId _id;
};

namespace Detail {
/// Slot generations; slot 0 is never used, so a default ObjectId is never alive.
/// Made on first use and never freed, so that objects destroyed during static
/// teardown can still leave their slot. Inline: every Ref::Get asks it.
inline std::vector<std::uint32_t>& Generations() {
    static auto* const generations = new std::vector<std::uint32_t>(1, 0);
    return *generations;
}
}  // namespace Detail

inline bool Object::IsAlive(ObjectId id) {
    const auto& generations = Detail::Generations();
    return id.Index != 0 && id.Index < generations.size() && generations[id.Index] == id.Generation;
}

/// A non-owning reference to an engine object. Get() answers null once the
/// object has been freed, instead of dangling. Cheap to copy and to test.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : _object(object), _id(object ? object->Id() : ObjectId{}) {}
    Ref(T& object) : _object(&object), _id(object.Id()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// The object, or null when empty or freed.
    T* Get() const { return Object::IsAlive(_id) ? _object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return _id; }
    void Reset() { *this = Ref(); }

    bool operator==(const Ref& other) const { return _id == other._id; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* _object = nullptr;
    ObjectId _id;
};

}  // namespace Engine
