// Receiver contracts of the signal bus. IRecieve (spelled so) marks every
// receiver; a class implements IReceive<T> once for each signal type T it takes.
// Each IReceive<T> base records itself in the object's IRecieve when the object
// is constructed, which is how the bus learns the signal types of an object.
#pragma once

#include <vector>

#include "engine/core/TypeName.h"

namespace Velkor::Common {

class IRecieve {
public:
    /// One signal type an object receives, and its handler inside the object.
    struct Binding {
        Engine::TypeKey Key;
        void* Handler;  // the object's IReceive<T> base
    };

    IRecieve() = default;
    // A copy is a new receiver: its own IReceive<T> bases record themselves.
    IRecieve(const IRecieve&) {}
    IRecieve& operator=(const IRecieve&) { return *this; }
    virtual ~IRecieve() = default;

    const std::vector<Binding>& ReceiverBindings() const { return _bindings; }

protected:
    void AddBinding(Engine::TypeKey key, void* handler) { _bindings.push_back({key, handler}); }

private:
    std::vector<Binding> _bindings;
};

template <class T>
class IReceive : public virtual IRecieve {
public:
    /// Called with a copy of every record of type T sent while this object is registered.
    virtual void HandleSignal(T signal) = 0;

protected:
    IReceive() { AddBinding(Engine::KeyOf<T>(), static_cast<IReceive<T>*>(this)); }
    IReceive(const IReceive&) : IRecieve() { AddBinding(Engine::KeyOf<T>(), static_cast<IReceive<T>*>(this)); }
    IReceive& operator=(const IReceive&) { return *this; }
};

}  // namespace Velkor::Common
