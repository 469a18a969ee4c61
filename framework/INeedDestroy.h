// A registered object that the scene bootstrap lets clean up at the scene's end,
// before the registry is emptied.
#pragma once

namespace Velkor::Common {

class INeedDestroy {
public:
    virtual ~INeedDestroy() = default;
    virtual void OnDestroy() = 0;
};

}  // namespace Velkor::Common
