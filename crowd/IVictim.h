// IVictim: something a soldier's shot can hurt. The shooter names itself by its id
// so that a victim may tell who hit it.
#pragma once

namespace Velkor::Entities {

class IVictim {
public:
    virtual ~IVictim() = default;

    /// Takes a hit of `attack` health points from the soldier with id `soldierId`.
    virtual void BulletAttack(float attack, int soldierId) = 0;
    /// Whether the victim is dead (hits no longer count).
    virtual bool IsDeath() const = 0;

protected:
    IVictim() = default;
    IVictim(const IVictim&) = default;
    IVictim& operator=(const IVictim&) = default;
};

}  // namespace Velkor::Entities
