// One frame of 100 animated cavemen (the shipped controller, seven posed parts
// each): half of them running, the others idle, and every frame a few of them
// start a chop or a throw or change step, so that cross-fades are always running.
// Budget: well under 0.5 ms for the 100, and no allocation in a steady frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FigureParts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/TypeRegistry.h"

namespace {

Engine::GameObject& Caveman(int index) {
    namespace F = Engine::Figure;
    Engine::GameObject& root = Engine::GameObject::Create("Caveman " + std::to_string(index));
    root.GetTransform().SetPosition({(index % 10) * 2.0f, 0, (index / 10) * 2.0f});
    auto part = [&](Engine::Transform& parent, const char* name, const Engine::Vector3& at) -> Engine::GameObject& {
        Engine::GameObject& made = Engine::GameObject::Create(name, parent);
        made.GetTransform().SetLocalPosition(at);
        return made;
    };
    part(root.GetTransform(), F::Body, F::HumanHips);
    part(root.GetTransform(), F::Head, F::HumanNeck);
    part(root.GetTransform(), F::ArmL, F::HumanShoulderL);
    Engine::GameObject& arm = part(root.GetTransform(), F::ArmR, F::HumanShoulderR);
    part(arm.GetTransform(), "Tool", {0, -F::HumanArmLength, 0});
    part(root.GetTransform(), F::LegL, F::HumanHipL);
    part(root.GetTransform(), F::LegR, F::HumanHipR);
    return root;
}

void HundredAnimatedCavemen(benchmark::State& state) {
    Engine::RegisterAnimTypes(Engine::TypeRegistry::Instance());
    Engine::Runtime rt;
    rt.CreateScene("Bench");
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    auto controller = Engine::AssetDatabase::Instance().Load<Engine::AnimatorController>("animators/Caveman.json");
    std::vector<Engine::Animator*> animators;
    for (int i = 0; i < 100; ++i) {
        Engine::Animator& animator = Caveman(i).AddComponent<Engine::Animator>();
        animator.SetRuntimeAnimatorController(controller);
        animator.SetFloat("Offset", static_cast<float>(i % 10) / 10.0f);
        animator.SetBool("isRunning", i % 2 == 0);
        animators.push_back(&animator);
    }
    const int chop = Engine::Animator::StringToHash("chop");
    const int shot = Engine::Animator::StringToHash("throw");
    const int running = Engine::Animator::StringToHash("isRunning");
    rt.RunFrames(120);  // every figure bound and playing
    long frames = 0;
    for (auto _ : state) {
        // Three figures a frame get an order, as the crowd's scans give them.
        for (int k = 0; k < 3; ++k) {
            Engine::Animator& animator = *animators[static_cast<std::size_t>((frames * 3 + k) % 100)];
            switch ((frames + k) % 3) {
                case 0: animator.SetTrigger(chop); break;
                case 1: animator.SetTrigger(shot); break;
                default: animator.SetBool(running, !animator.GetBool(running)); break;
            }
        }
        rt.Frame();
        ++frames;
    }
    int blending = 0;
    for (Engine::Animator* animator : animators) blending += animator->IsInTransition() ? 1 : 0;
    state.counters["cross-fading"] = blending;
}
BENCHMARK(HundredAnimatedCavemen)->Unit(benchmark::kMicrosecond);

}  // namespace
