// WheatGather: marks what harvests wheat (an object tagged "gather"); it has no
// behaviour of its own.
#pragma once

#include "engine/core/Component.h"

namespace _0_Project::Scripts::Controllers {

class WheatGather : public Engine::Component {
public:
    template <class B>
    static void Describe(B&) {}
};

}  // namespace _0_Project::Scripts::Controllers
