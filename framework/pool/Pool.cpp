/*
 * Keeps one queue of idle copies per template, stored as a vector with a moving Head index.
 * Instantiate sets up the list and must come before Create or Return for that template. Create
 * takes from the front, passes over destroyed copies and falls back to copying the template, while
 * Return appends at the back. Lists are found by the template's object id, so one can still be
 * used after its template is destroyed.
 */
#include "framework/pool/Pool.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/data/Instantiate.h"

namespace Velkor::Helpers {
namespace {

// Handed-out entries at the front are dropped once they are at least this many and
// at least half the storage; the move keeps the storage, so it allocates nothing.
constexpr std::size_t kCompactAfter = 16;

// A reference to a destroyed object keeps its id, which tells it apart from one that was never
// set.
std::string NameOf(const Pool::Prefab& prefab) {
    if (const Engine::GameObject* object = prefab.Get()) return "'" + object->Name() + "'";
    return prefab.Id() == Engine::ObjectId{} ? "(none)" : "(destroyed)";
}

// An object whose destruction has been requested may still resolve, so it is refused as well.
bool Usable(const Engine::Ref<Engine::GameObject>& copy) {
    const Engine::GameObject* object = copy.Get();
    return object && !object->IsDestroyRequested();
}

}  // namespace

// The scan starts at Head because earlier entries were already handed out; matching one of those
// would turn away a rightful return. Its cost grows with the number of idle copies.
bool Pool::IdleList::Holds(const Engine::GameObject& go) const {
    const Engine::ObjectId id = go.Id();
    return std::any_of(Copies.begin() + static_cast<std::ptrdiff_t>(Head), Copies.end(),
                       [id](const Engine::Ref<Engine::GameObject>& copy) { return copy.Id() == id; });
}

// The list must not be empty. With 40 entries, Head 16 drops nothing, as 32 is less than 40; at
// Head 20 the first 20 are erased and the other 20 move to the front.
void Pool::IdleList::PopFront() {
    ++Head;
    if (Head == Copies.size()) {
        Copies.clear();
        Head = 0;
    } else if (Head >= kCompactAfter && Head * 2 >= Copies.size()) {
        Copies.erase(Copies.begin(), Copies.begin() + static_cast<std::ptrdiff_t>(Head));
        Head = 0;
    }
}

std::uint64_t Pool::KeyOf(const Prefab& prefab) {
    const Engine::ObjectId id = prefab.Id();
    // The index fills the high half and the generation the low half: index 3, generation 2 gives
    // 0x300000002. Ids that share an index but differ in generation therefore get separate lists.
    return (static_cast<std::uint64_t>(id.Index) << 32) | id.Generation;
}

Pool::IdleList& Pool::ListOf(const Prefab& original, const char* operation) {
    return const_cast<IdleList&>(static_cast<const Pool&>(*this).ListOf(original, operation));
}

const Pool::IdleList& Pool::ListOf(const Prefab& original, const char* operation) const {
    auto found = items.find(KeyOf(original));
    if (found == items.end())
        throw std::out_of_range(std::string("Pool.") + operation + ": template " + NameOf(original) +
                                " has no list; pass it to Pool.Instantiate first");
    return found->second;
}

void Pool::Instantiate(Prefab prefab, int count) { Instantiate(prefab, count, nullptr); }

void Pool::Instantiate(Prefab prefab, int count, Engine::Transform* parent) {
    Engine::GameObject* original = prefab.Get();
    if (!original)
        throw std::invalid_argument(prefab.Id() == Engine::ObjectId{}
                                        ? "Pool.Instantiate: no template given"
                                        : "Pool.Instantiate: the template was destroyed");
    if (count < 0)
        throw std::invalid_argument("Pool.Instantiate: template '" + original->Name() + "' asked for " +
                                    std::to_string(count) + " copies; the count must be 0 or more");
    IdleList& list = items[KeyOf(prefab)] = IdleList{};
    list.Template = prefab;
    list.TemplateName = original->Name();
    // Room for the full count up front lets all these copies be idle together without the vector
    // growing.
    list.Copies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Engine::GameObject& copy = Engine::Instantiate(*original);
        copy.SetActive(false);
        if (parent) copy.GetTransform().SetParent(parent);
        list.Copies.emplace_back(copy);
    }
}

Engine::GameObject& Pool::Create(Prefab original) {
    IdleList& list = ListOf(original, "Create");
    while (list.Count() > 0) {
        // Held by value, because PopFront may clear or shift the storage and a reference into it
        // would dangle.
        const Engine::Ref<Engine::GameObject> next = list.Copies[list.Head];
        list.PopFront();
        if (!Usable(next)) continue;  // destroyed while idle: forget it
        next->SetActive(true);
        return *next;
    }
    // The template is needed only from here on, so idle copies are still handed out after it is
    // destroyed.
    Engine::GameObject* source = list.Template.Get();
    if (!source)
        throw std::logic_error("Pool.Create: template '" + list.TemplateName +
                               "' was destroyed and no idle copy is left to hand out");
    return Engine::Instantiate(*source);
}

void Pool::Return(Prefab original, Engine::GameObject& go) {
    IdleList& list = ListOf(original, "Return");
    // Comes after the lookup, so an unknown template throws with the object untouched, and before
    // the duplicate check, so an object returned twice ends up inactive too.
    go.SetActive(false);
    if (list.Holds(go)) {
        Engine::Debug::LogWarning("Pool.Return: '" + go.Name() + "' is already idle in the list of '" +
                                  list.TemplateName + "'; it is kept once");
        return;
    }
    list.Copies.emplace_back(go);
}

void Pool::Clear() { items.clear(); }

bool Pool::Contains(const Prefab& original) const { return items.contains(KeyOf(original)); }

int Pool::IdleCount(const Prefab& original) const {
    return static_cast<int>(ListOf(original, "IdleCount").Count());
}

std::vector<Engine::GameObject*> Pool::IdleCopies(const Prefab& original) const {
    const IdleList& list = ListOf(original, "IdleCopies");
    std::vector<Engine::GameObject*> copies;
    // Destroyed copies are left out here, so the result can be shorter than IdleCount reports.
    for (std::size_t i = list.Head; i < list.Copies.size(); ++i)
        if (Usable(list.Copies[i])) copies.push_back(list.Copies[i].Get());
    return copies;
}

}  // namespace Velkor::Helpers
