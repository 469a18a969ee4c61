// A configuration asset that the scene bootstrap initialises once, on the scene's
// copy, after the copy is made and before it is registered.
#pragma once

namespace Velkor::Common {

class INeedInitialization {
public:
    virtual ~INeedInitialization() = default;
    virtual void Initialize() = 0;
};

}  // namespace Velkor::Common
