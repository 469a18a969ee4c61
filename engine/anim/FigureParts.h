// The child names and joint places the shipped animators (assets/animators/) pose,
// so that figure templates and the procedural meshes agree with them. Every part
// is a direct child of the figure's root unless its path says otherwise, and its
// pivot (the child's local origin) sits at the joint it turns about. The root
// itself is never animated: navigation and physics move it.
//
// Proportions below are those the poses were shaped for (metres, figure facing
// +z, +x to its right, feet on y = 0). A template may differ a little; poses are
// relative to each part's own rest transform, so only large differences show
// (a fall that sinks into the ground, a swing that misses the tree).
#pragma once

#include "engine/math/Math.h"

namespace Engine::Figure {

// Cavemen (and soldiers).
inline constexpr const char* Body = "Body";  // pivot at the hips; the torso rises along +y
inline constexpr const char* Head = "Head";  // pivot at the neck
inline constexpr const char* ArmL = "ArmL";  // pivot at the shoulder; hangs along -y
inline constexpr const char* ArmR = "ArmR";
inline constexpr const char* LegL = "LegL";  // pivot at the hip; hangs along -y to the foot
inline constexpr const char* LegR = "LegR";
inline constexpr const char* Tool = "ArmR/Tool";  // club or spear, pivot in the right hand

inline const Vector3 HumanHips{0, 0.9f, 0};
inline const Vector3 HumanNeck{0, 1.55f, 0};
inline const Vector3 HumanShoulderL{-0.28f, 1.45f, 0};
inline const Vector3 HumanShoulderR{0.28f, 1.45f, 0};
inline const Vector3 HumanHipL{-0.12f, 0.9f, 0};
inline const Vector3 HumanHipR{0.12f, 0.9f, 0};
inline constexpr float HumanArmLength = 0.6f;  // shoulder to hand; Tool sits at (0, -0.6, 0) in ArmR

// Four-legged animals. Body, Head and Tail as for cavemen; legs hang along -y.
inline constexpr const char* LegFL = "LegFL";
inline constexpr const char* LegFR = "LegFR";
inline constexpr const char* LegBL = "LegBL";
inline constexpr const char* LegBR = "LegBR";
inline constexpr const char* Tail = "Tail";  // pivot where it meets the body; points along -z

inline const Vector3 AnimalBody{0, 0.6f, 0};  // the body's centre
inline const Vector3 AnimalNeck{0, 0.8f, 0.45f};
inline const Vector3 AnimalShoulderL{-0.18f, 0.45f, 0.35f};
inline const Vector3 AnimalShoulderR{0.18f, 0.45f, 0.35f};
inline const Vector3 AnimalHipL{-0.18f, 0.45f, -0.35f};
inline const Vector3 AnimalHipR{0.18f, 0.45f, -0.35f};
inline const Vector3 AnimalTailRoot{0, 0.7f, -0.5f};

// Trees: the trunk stands on the ground, the crown sits on the trunk.
inline constexpr const char* Trunk = "Trunk";  // pivot at the foot of the trunk
inline constexpr const char* Crown = "Crown";  // pivot at the base of the crown
inline const Vector3 TreeCrownBase{0, 2.0f, 0};

// Pickups and wheat patches: the visible model under the physical object.
inline constexpr const char* Model = "Model";

// Buildings: one child per level ("Level0" .. "Level5"); the state of each level
// shows its own child and hides the others. Other children (the interaction
// zone, dialog points) are left alone.
inline constexpr int BuildingLevels = 6;

}  // namespace Engine::Figure
