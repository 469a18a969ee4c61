// Bursts and pops for the good moments.
#include "camp/Celebration.h"

#include <algorithm>

#include "engine/core/ActiveInstance.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleBurst.h"
#include "engine/tween/Tween.h"

namespace Ombrask::Controllers {

Celebration* Celebration::Find() { return Engine::ActiveInstance<Celebration>::Get(); }

void Celebration::OnEnable() { Engine::ActiveInstance<Celebration>::Enabled(*this); }

void Celebration::OnDisable() { Engine::ActiveInstance<Celebration>::Disabled(*this); }

void Celebration::Awake() {
    if (auto* burst = GetGameObject().GetComponent<Engine::ParticleBurst>()) _burst = *burst;
}

void Celebration::Play(Moment moment, const Engine::Vector3& at, Engine::Transform* pop) {
    // Counted before the burst is looked up, so Plays() also counts moments on an object without a
    // ParticleBurst. The enum value is the index, so _plays needs one slot for each Moment.
    _plays[static_cast<std::size_t>(moment)] += 1;
    if (Engine::ParticleBurst* burst = _burst.Get()) {
        const Engine::Color color = moment == Moment::LevelUp      ? LevelUpColor
                                    : moment == Moment::MissionWon ? MissionWonColor
                                                                   : TribesmanColor;
        burst->StartColor = color;
        // Particles fade to 70% of their birth colour: the default LevelUpColor (1, 0.82, 0.25)
        // ends at about (0.7, 0.57, 0.18).
        burst->EndColor = Engine::Color{color.R * 0.7f, color.G * 0.7f, color.B * 0.7f, 1};
        burst->GetTransform().SetPosition(at);
        burst->Play();
    }
    if (pop) Pop(*pop);
}

void Celebration::Pop(Engine::Transform& target) {
    // Entries of destroyed targets are dropped first, so the list does not grow with objects long
    // gone.
    std::erase_if(_rests, [](const Rest& rest) { return !rest.Target.Get(); });
    auto rest = std::find_if(_rests.begin(), _rests.end(),
                             [&target](const Rest& r) { return r.Target.Get() == &target.GetGameObject(); });
    // The scale is noted at the first pop only. Read again in the middle of a pop, the swollen
    // size would pass for the target's own and it would grow from pop to pop.
    if (rest == _rests.end()) {
        _rests.push_back(Rest{Engine::Ref<Engine::GameObject>(target.GetGameObject()), target.LocalScale()});
        rest = _rests.end() - 1;
    }
    const Engine::Vector3 own = rest->Scale;
    // The running tween has to end before the scale is reset, or it would go on writing over it. A
    // target of scale 2 then goes to 2.5 and back to 2.
    Engine::Tween::Kill(target);
    target.SetLocalScale(own);
    // The completion only runs while the target lives, so the transform is still there.
    Engine::Tween::Scale(target, own * PopScale, PopHalfSeconds)
        .SetEase(Engine::Ease::OutQuad)
        .OnComplete([&target, own, half = PopHalfSeconds] {
            // Uses copies of the scale and the time, not the celebration itself, so the way back
            // does not depend on this component still existing.
            Engine::Tween::Scale(target, own, half).SetEase(Engine::Ease::InQuad);
        });
}

void Celebration::PopModel(Engine::Transform& target) {
    for (int i = 0; i < target.ChildCount(); ++i) {
        Engine::Transform& child = target.GetChild(i);
        if (!child.GetGameObject().GetComponent<Engine::Collider>()) Pop(child);
    }
}

}  // namespace Ombrask::Controllers
