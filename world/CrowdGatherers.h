// CrowdGatherers: hands every member of the scene's crowd a gatherer (a copy of
// GathererPrefab, an object tagged "gather" with a small trigger) as a child, so
// that the members harvest the wheat patches they walk through. Placed in the
// gathering scenes and by the camp's own field; members who join later get one too.
#pragma once

#include "engine/core/GameObject.h"

namespace Ombrask::Controllers {

class CrowdController;

class CrowdGatherers : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> GathererPrefab;

    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("GathererPrefab", &CrowdGatherers::GathererPrefab);
    }

private:
    void Equip();

    Engine::Ref<CrowdController> _crowd;
    std::size_t _equipped = 0;  // members seen at the last look
};

}  // namespace Ombrask::Controllers
