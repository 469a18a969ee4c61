// The tween list and the per-frame system that advances it (see Tween.h for scheduling).
#include "engine/tween/Tween.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

enum class TweenKind : std::uint8_t { Move, Rotate, Scale };

// A tween ends on the tick whose summed game time reaches the duration; the epsilon
// absorbs the rounding of summed frame steps (0.5 s is 30 steps of 1/60 s).
constexpr double kTimeEpsilon = 1e-6;

float Eased(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

struct Entry {
    Ref<GameObject> Target;
    std::function<void()> Completed;
    Vector3 From{0};
    Vector3 Change{0};  // end minus start; for rotations in Euler degrees
    double Elapsed = 0;
    float Duration = 0;
    std::uint32_t Id = 0;
    TweenKind Kind = TweenKind::Move;
    Ease Curve = Ease::Linear;
    bool Dead = false;
};

// The one tween list of the process, ticked by whichever Runtime it is attached to.
class TweenSystem final : public RuntimeSystem {
public:
    static TweenSystem& Current() {
        // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
        static TweenSystem* system = new TweenSystem();
        return *system;
    }

    TweenHandle Add(Transform& target, TweenKind kind, const Vector3& from, const Vector3& change, float duration) {
        AttachToCurrentRuntime();
        Entry entry;
        entry.Target = Ref<GameObject>(target.GetGameObject());
        entry.Kind = kind;
        entry.From = from;
        entry.Change = change;
        entry.Duration = duration > 0 ? duration : 0;  // also turns NaN into 0
        entry.Id = _nextId++;
        if (_nextId == 0) _nextId = 1;  // 0 names no tween
        _entries.push_back(std::move(entry));
        return TweenHandle(_entries.back().Id);
    }

    Entry* Find(std::uint32_t id) {
        if (id == 0) return nullptr;
        for (Entry& entry : _entries)
            if (entry.Id == id) return entry.Dead || !entry.Target ? nullptr : &entry;
        return nullptr;
    }

    void KillEntry(Entry& entry) {
        if (entry.Dead) return;
        entry.Dead = true;
        entry.Completed = nullptr;
        ++_dead;
    }

    int KillTarget(const GameObject& object) {
        int killed = 0;
        for (Entry& entry : _entries) {
            if (entry.Dead || entry.Target.Get() != &object) continue;
            KillEntry(entry);
            ++killed;
        }
        Compact();
        return killed;
    }

    int Running() const {
        int count = 0;
        for (const Entry& entry : _entries)
            if (!entry.Dead && entry.Target) ++count;
        return count;
    }

    void PreUpdate() override {
        const double step = Time::DeltaTime();
        ++_ticking;
        // Tweens made by a completion callback join the list and wait for the next frame.
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_entries[i].Dead) continue;
            GameObject* object = _entries[i].Target.Get();
            if (!object) {
                KillEntry(_entries[i]);
                continue;
            }
            Entry& entry = _entries[i];
            entry.Elapsed += step;
            const bool done = entry.Elapsed + kTimeEpsilon >= entry.Duration;
            const float t = done ? 1.0f : static_cast<float>(entry.Elapsed / entry.Duration);
            Apply(entry, object->GetTransform(), done ? 1.0f : Eased(entry.Curve, t));
            if (!done) continue;
            // The callback may add, kill or find tweens: the entry is finished first and
            // not touched again (the list may grow and move during the call).
            std::function<void()> completed = std::move(entry.Completed);
            KillEntry(entry);
            if (!completed) continue;
            try {
                completed();
            } catch (const std::exception& exception) {
                Debug::LogException(exception);
            }
        }
        --_ticking;
        Compact();
    }

    void SceneUnloaded(Scene& scene) override {
        Runtime* runtime = Runtime::CurrentOrNull();
        if (runtime != _attached || !runtime || &scene != &runtime->PersistentScene()) return;
        // The Runtime quits or ends: a later Runtime (perhaps at the same address)
        // must register the system again, and no tween outlives the objects.
        _attached = nullptr;
        for (Entry& entry : _entries) KillEntry(entry);
        Compact();
    }

private:
    void AttachToCurrentRuntime() {
        Engine::AttachToCurrentRuntime(*this, _attached);
    }

    static void Apply(const Entry& entry, Transform& transform, float fraction) {
        const Vector3 value = entry.From + entry.Change * fraction;
        switch (entry.Kind) {
            case TweenKind::Move: transform.SetPosition(value); break;
            case TweenKind::Rotate: transform.SetRotation(Math::Euler(value)); break;
            case TweenKind::Scale: transform.SetLocalScale(value); break;
        }
    }

    void Compact() {
        if (_ticking > 0 || _dead == 0) return;
        std::erase_if(_entries, [](const Entry& entry) { return entry.Dead; });
        _dead = 0;
    }

    std::vector<Entry> _entries;
    Runtime* _attached = nullptr;
    std::uint32_t _nextId = 1;
    std::size_t _dead = 0;
    int _ticking = 0;
};

}  // namespace

TweenHandle TweenHandle::OnComplete(std::function<void()> action) const {
    if (Entry* entry = TweenSystem::Current().Find(_id)) entry->Completed = std::move(action);
    return *this;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (Entry* entry = TweenSystem::Current().Find(_id)) entry->Curve = ease;
    return *this;
}

bool TweenHandle::IsActive() const { return TweenSystem::Current().Find(_id) != nullptr; }

void TweenHandle::Kill() const {
    if (Entry* entry = TweenSystem::Current().Find(_id)) TweenSystem::Current().KillEntry(*entry);
}

TweenHandle Tween::Move(Transform& target, const Vector3& to, float durationSeconds) {
    const Vector3 from = target.Position();
    return TweenSystem::Current().Add(target, TweenKind::Move, from, to - from, durationSeconds);
}

TweenHandle Tween::Rotate(Transform& target, const Vector3& eulerDegrees, float durationSeconds, RotateMode mode) {
    const Vector3 from = target.EulerAngles();
    Vector3 change = eulerDegrees - from;
    if (mode == RotateMode::Fast)
        for (int axis = 0; axis < 3; ++axis) change[axis] = Math::DeltaAngle(from[axis], eulerDegrees[axis]);
    return TweenSystem::Current().Add(target, TweenKind::Rotate, from, change, durationSeconds);
}

TweenHandle Tween::Scale(Transform& target, const Vector3& to, float durationSeconds) {
    const Vector3 from = target.LocalScale();
    return TweenSystem::Current().Add(target, TweenKind::Scale, from, to - from, durationSeconds);
}

int Tween::Kill(Transform& target) { return TweenSystem::Current().KillTarget(target.GetGameObject()); }

int Tween::RunningCount() { return TweenSystem::Current().Running(); }

}  // namespace Engine
