// Pool: a configuration asset (one copy per scene, registered by the bootstrap)
// that keeps, for each template object, a list of idle copies. Copies are handed
// out first in, first out: the one idle longest goes first.
//
// A copy is idle (listed and inactive) or in use (not listed). Create makes a copy
// in use, Return makes it idle again. When a template's list runs empty, Create
// makes a fresh copy that is listed only once it is returned.
//
// Budget: in steady state Create and Return allocate nothing; each list keeps its
// storage (room for the count made in advance, grown only when more copies idle).
// Copies that were destroyed behind the pool's back are skipped, never handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/data/ScriptableObject.h"

namespace Velkor::Helpers {

class Pool : public Engine::ScriptableObject {
public:
    using Prefab = Engine::Ref<Engine::GameObject>;

    /// Instantiate(prefab, count, none).
    void Instantiate(Prefab prefab, int count);
    /// Makes `count` idle copies of `prefab` under `parent` (null: at the scene's root),
    /// replacing the list kept for `prefab` before; copies of a replaced list stay in the
    /// scene, untracked. Throws std::invalid_argument for an empty or destroyed template
    /// or a negative count (nothing is changed then).
    void Instantiate(Prefab prefab, int count, Engine::Transform* parent);

    /// An active copy of `original`: the one idle longest, or a fresh one at the scene's
    /// root with the template's own activation when none is idle. Throws
    /// std::out_of_range for a template never passed to Instantiate (or after Clear).
    Engine::GameObject& Create(Prefab original);
    /// The T on the object Create(original) hands out; null when it has none.
    template <class T>
    T* Create(Prefab original) {
        return Create(original).GetComponent<T>();
    }

    /// Deactivates `go` and lists it as the newest idle copy of `original`. Throws
    /// std::out_of_range for a template never passed to Instantiate. A copy that is
    /// already idle is not listed twice (a warning is logged), so it can never be handed
    /// to two users at once.
    void Return(Prefab original, Engine::GameObject& go);

    /// Forgets every template and its copies; the objects stay in the scene.
    void Clear();

    /// True when `original` has a list (it was passed to Instantiate since the last Clear).
    bool Contains(const Prefab& original) const;
    /// The number of idle copies listed for `original` (destroyed ones included until
    /// they are skipped). Throws std::out_of_range like Create.
    int IdleCount(const Prefab& original) const;
    /// The live idle copies of `original`, the next to be handed out first (allocates;
    /// for tools and tests). Throws std::out_of_range like Create.
    std::vector<Engine::GameObject*> IdleCopies(const Prefab& original) const;

private:
    // The idle copies of one template, oldest first: entries before `Head` were handed
    // out and are dropped in batches, so taking the oldest costs no copying each time.
    struct IdleList {
        Prefab Template;
        std::string TemplateName;  // kept for messages after the template is gone
        std::vector<Engine::Ref<Engine::GameObject>> Copies;
        std::size_t Head = 0;

        std::size_t Count() const { return Copies.size() - Head; }
        bool Holds(const Engine::GameObject& go) const;
        void PopFront();
    };

    static std::uint64_t KeyOf(const Prefab& prefab);
    IdleList& ListOf(const Prefab& original, const char* operation);
    const IdleList& ListOf(const Prefab& original, const char* operation) const;

    std::unordered_map<std::uint64_t, IdleList> items;
};

}  // namespace Velkor::Helpers
