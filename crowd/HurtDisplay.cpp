// Hit flashes and health bars over hurt animals and cavemen.
#include "crowd/HurtDisplay.h"

#include <algorithm>

#include "engine/core/ActiveInstance.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Ombrask::Controllers {

// Keeps one mark per hit body, holding its bar, its fill and the materials taken off its
// renderers. Hit creates or refreshes a mark, Update runs the flashes down and drops marks with
// nothing left to show, and LateUpdate places the bars. Bars return to _freeBars through PutAway
// and come out again through TakeBar, which builds a new one only when no free bar is still alive.
HurtDisplay* HurtDisplay::Find() { return Engine::ActiveInstance<HurtDisplay>::Get(); }

void HurtDisplay::OnEnable() { Engine::ActiveInstance<HurtDisplay>::Enabled(*this); }

void HurtDisplay::OnDisable() { Engine::ActiveInstance<HurtDisplay>::Disabled(*this); }

// Linear search by object address. The result points into _marks, so it holds only until a mark is
// added or erased.
HurtDisplay::Mark* HurtDisplay::MarkOf(const Engine::GameObject& body) {
    for (Mark& mark : _marks)
        if (mark.Body.Get() == &body) return &mark;
    return nullptr;
}

const HurtDisplay::Mark* HurtDisplay::MarkOf(const Engine::GameObject& body) const {
    for (const Mark& mark : _marks)
        if (mark.Body.Get() == &body) return &mark;
    return nullptr;
}

void HurtDisplay::Hit(Engine::GameObject& body, float health, float maxHealth) {
    Mark* mark = MarkOf(body);
    if (!mark) {
        Mark fresh;
        fresh.Body = body;
        _marks.push_back(std::move(fresh));
        // Taken after the push, because growing the vector can move the marks.
        mark = &_marks.back();
    }
    // A maxHealth of 0 or less counts as not hurt, which also keeps the division below away from
    // zero. 30 of 120 fills the bar to 0.25; 120 of 120 and 0 of 120 show no bar.
    const bool hurt = maxHealth > 0 && health > 0 && health < maxHealth;
    mark->Fill = hurt ? std::clamp(health / maxHealth, 0.0f, 1.0f) : 0.0f;
    if (!hurt) PutAway(*mark);
    else if (!mark->Bar) mark->Bar = TakeBar();
    // Runs whether or not a bar shows, so the killing hit flashes too.
    StartFlash(*mark);
}

// Leaves a running flash alone; Update drops the mark once that flash has ended.
void HurtDisplay::Clear(const Engine::GameObject& body) {
    if (Mark* mark = MarkOf(body)) {
        PutAway(*mark);
        mark->Fill = 0;
    }
}

bool HurtDisplay::ShowsBar(const Engine::GameObject& body) const {
    const Mark* mark = MarkOf(body);
    return mark && mark->Bar.Get() && mark->Bar->ActiveSelf();
}

float HurtDisplay::BarFill(const Engine::GameObject& body) const {
    // ShowsBar has already found the mark, so MarkOf is not null here.
    return ShowsBar(body) ? MarkOf(body)->Fill : 0.0f;
}

bool HurtDisplay::IsFlashing(const Engine::GameObject& body) const {
    const Mark* mark = MarkOf(body);
    return mark && !mark->Flashed.empty();
}

void HurtDisplay::StartFlash(Mark& mark) {
    mark.FlashLeft = FlashSeconds;
    // The renderers already carry the flash material in that case; collecting them again would
    // store the tint as their own material.
    if (!mark.Flashed.empty() || FlashSeconds <= 0) return;  // a flash running goes on from the new hit
    if (!_flashMaterial) _flashMaterial = std::make_shared<Engine::Material>("Hit Flash", FlashColor);
    // Set at each new flash so that a changed FlashColor takes effect. The material is shared, so
    // bodies already flashing change with it.
    _flashMaterial->Color = FlashColor;
    _scratch.clear();
    mark.Body->GetComponentsInChildren<Engine::MeshRenderer>(_scratch);
    for (Engine::MeshRenderer* renderer : _scratch) {
        mark.Flashed.push_back(Flash{Engine::Ref<Engine::MeshRenderer>(*renderer), renderer->MaterialPointer()});
        renderer->SetSharedMaterial(_flashMaterial);
    }
}

// Renderers destroyed during the flash are skipped. The emptied list is what tells IsFlashing,
// StartFlash and Update that no flash is running.
void HurtDisplay::EndFlash(Mark& mark) {
    for (Flash& flash : mark.Flashed)
        if (Engine::MeshRenderer* renderer = flash.Renderer.Get()) renderer->SetSharedMaterial(std::move(flash.Own));
    mark.Flashed.clear();
    mark.FlashLeft = 0;
}

Engine::GameObject& HurtDisplay::TakeBar() {
    // A pooled bar may have been destroyed in the meantime; such entries are discarded until a
    // live one turns up.
    while (!_freeBars.empty()) {
        Engine::Ref<Engine::GameObject> bar = _freeBars.back();
        _freeBars.pop_back();
        if (Engine::GameObject* object = bar.Get()) {
            object->SetActive(true);
            return *object;
        }
    }
    Engine::GameObject& bar = Engine::GameObject::Create("Health Bar", GetTransform());
    const auto part = [&bar](const char* name, const Engine::Color& color, float depth) -> Engine::MeshRenderer& {
        Engine::GameObject& object = Engine::GameObject::Create(name, bar.GetTransform());
        auto& renderer = object.AddComponent<Engine::MeshRenderer>();
        renderer.Mesh = Engine::PrimitiveType::Box;
        renderer.CastShadows = false;
        renderer.SetSharedMaterial(std::make_shared<Engine::Material>(name, color));
        object.GetTransform().SetLocalPosition({0, 0, depth});
        return renderer;
    };
    part("Back", BarBackColor, 0).Size = BarSize;
    // The fill sits a little in front of the back (towards the camera: -z of the bar).
    part("Fill", BarFillColor, -BarSize.z * 0.6f).Size =
        Engine::Vector3(BarSize.x, BarSize.y * 0.7f, BarSize.z);
    return bar;
}

// Resetting the reference means a second call finds no bar, so the same bar cannot enter the pool
// twice.
void HurtDisplay::PutAway(Mark& mark) {
    if (Engine::GameObject* bar = mark.Bar.Get()) {
        bar->SetActive(false);
        _freeBars.push_back(mark.Bar);
    }
    mark.Bar.Reset();
}

void HurtDisplay::PlaceBar(const Mark& mark, const Engine::Quaternion& facing) const {
    Engine::GameObject* bar = mark.Bar.Get();
    Engine::GameObject* body = mark.Body.Get();
    if (!bar || !body) return;
    bar->GetTransform().SetPositionAndRotation(body->GetTransform().Position() + Engine::Vector3(0, BarHeight, 0), facing);
    Engine::Transform* fill = bar->GetTransform().Find("Fill");
    if (!fill) return;
    // The fill shrinks towards the bar's left end.
    fill->SetLocalScale({std::max(mark.Fill, 0.001f), 1, 1});
    // Scaling works about the centre, so the fill moves left by half the width it lost. With a
    // width of 0.9 and a fill of 0.5 it is 0.45 wide at x = -0.225 and spans -0.45 to 0, its left
    // end level with the back's.
    fill->SetLocalPosition({-(1 - mark.Fill) * BarSize.x * 0.5f, 0, -BarSize.z * 0.6f});
}

void HurtDisplay::Update() {
    const float delta = Engine::Time::DeltaTime();
    for (Mark& mark : _marks) {
        if (mark.Flashed.empty()) continue;
        mark.FlashLeft -= delta;
        if (mark.FlashLeft <= 0) EndFlash(mark);
    }
    // Bodies destroyed, and marks with nothing left to show, are dropped.
    std::erase_if(_marks, [this](Mark& mark) {
        if (mark.Body.Get() && (mark.Bar || !mark.Flashed.empty())) return false;
        // The bar belongs to the display, not the body, so it goes back to the pool even when the
        // body is gone.
        PutAway(mark);
        return true;
    });
}

void HurtDisplay::LateUpdate() {
    // All bars share the camera's rotation, so they stay parallel to the view; without a main
    // camera they keep the identity rotation.
    Engine::Quaternion facing = Engine::Math::Identity();
    if (Engine::Camera* camera = Engine::Camera::Main()) facing = camera->GetTransform().Rotation();
    for (const Mark& mark : _marks) {
        Engine::GameObject* body = mark.Body.Get();
        Engine::GameObject* bar = mark.Bar.Get();
        if (!bar) continue;
        // A body switched off (a pooled animal put away) hides its bar with it.
        bar->SetActive(body && body->ActiveInHierarchy());
        PlaceBar(mark, facing);
    }
}

void HurtDisplay::OnDestroy() {
    // The bodies can outlive the display, so they get their own materials back first.
    for (Mark& mark : _marks) EndFlash(mark);
    _marks.clear();
}

}  // namespace Ombrask::Controllers
