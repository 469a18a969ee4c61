// GizmoSphere has no behaviour of its own; this unit anchors the type in the game library.
#include "framework/GizmoSphere.h"
