// Bullet: the spear's damage to an animal it hits.
#pragma once

#include "engine/core/Component.h"

namespace Ombrask::Controllers {

class Bullet : public Engine::Component {
public:
    float Damage = 1;

    template <class B>
    static void Describe(B& type) {
        type.Field("Damage", &Bullet::Damage).Range(0, 100000);
    }
};

}  // namespace Ombrask::Controllers
