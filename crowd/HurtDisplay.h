// HurtDisplay: how a hit shows on an animal or a caveman. The hit body flashes (its
// renderers are drawn with one bright tint material for FlashSeconds, then get their
// own materials back) and a small health bar hangs above it while it is hurt: hidden
// at full health, gone once it is dead. One display per scene; the bars are pooled
// objects of its own, kept over their bodies and turned to the camera each late
// update, so the bodies' objects gain no children and no colliders.
//
// Pure picture: nothing here touches physics, the navigation or the game's random
// generator, so a run with the display plays exactly as one without it.
//
//     if (auto* display = HurtDisplay::Find()) display->Hit(body, health, maxHealth);
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Engine {
class Material;
class MeshRenderer;
}  // namespace Engine

namespace Ombrask::Controllers {

class HurtDisplay : public Engine::Component {
public:
    /// Seconds of game time a hit body stays tinted (0..5).
    float FlashSeconds = 0.12f;
    Engine::Color FlashColor{1.0f, 0.42f, 0.36f, 1};
    /// The bar's centre above the body's origin, in world units.
    float BarHeight = 2.3f;
    /// The full bar's width, height and depth in world units.
    Engine::Vector3 BarSize{0.9f, 0.11f, 0.04f};
    Engine::Color BarBackColor{0.12f, 0.08f, 0.06f, 1};
    Engine::Color BarFillColor{0.86f, 0.18f, 0.14f, 1};

    template <class B>
    static void Describe(B& type) {
        type.Field("FlashSeconds", &HurtDisplay::FlashSeconds).Range(0, 5)
            .Field("FlashColor", &HurtDisplay::FlashColor)
            .Field("BarHeight", &HurtDisplay::BarHeight).Range(0, 100)
            .Field("BarSize", &HurtDisplay::BarSize).Range(0, 100)
            .Field("BarBackColor", &HurtDisplay::BarBackColor)
            .Field("BarFillColor", &HurtDisplay::BarFillColor);
    }

    /// The active display of the loaded scenes, or null when none has one.
    static HurtDisplay* Find();

    /// Reports a hit on `body`, with `health` left of `maxHealth` (health <= 0: dead).
    /// Flashes the body, and shows its bar filled to health / maxHealth while the body
    /// is hurt and alive; at full health or dead the bar is put away.
    void Hit(Engine::GameObject& body, float health, float maxHealth);
    /// Puts `body`'s bar away at once (a body healed or taken out of play).
    void Clear(const Engine::GameObject& body);

    /// Whether `body` shows a bar now, and the bar's fill in [0, 1] (0 without a bar).
    bool ShowsBar(const Engine::GameObject& body) const;
    float BarFill(const Engine::GameObject& body) const;
    /// Whether `body` is drawn with the flash tint now.
    bool IsFlashing(const Engine::GameObject& body) const;

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Flash {
        Engine::Ref<Engine::MeshRenderer> Renderer;
        std::shared_ptr<Engine::Material> Own;  // given back when the flash ends
    };
    struct Mark {
        Engine::Ref<Engine::GameObject> Body;
        float Fill = 1;
        float FlashLeft = 0;
        std::vector<Flash> Flashed;
        Engine::Ref<Engine::GameObject> Bar;  // null while no bar shows
    };

    Mark* MarkOf(const Engine::GameObject& body);
    const Mark* MarkOf(const Engine::GameObject& body) const;
    void StartFlash(Mark& mark);
    static void EndFlash(Mark& mark);
    Engine::GameObject& TakeBar();
    void PutAway(Mark& mark);
    void PlaceBar(const Mark& mark, const Engine::Quaternion& facing) const;

    std::vector<Mark> _marks;
    std::vector<Engine::Ref<Engine::GameObject>> _freeBars;
    std::shared_ptr<Engine::Material> _flashMaterial;
    std::vector<Engine::MeshRenderer*> _scratch;
};

}  // namespace Ombrask::Controllers
