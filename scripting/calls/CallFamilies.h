// The families of internal calls: the one list of them, and each family's Add function, which
// appends the entries of its rows. A family <F> is a file of bodies (<F>Calls.cpp) and one of rows
// (<F>Calls.def). The registration (scripting/InternalCalls.cpp) walks the list; so does
// tools/make_script_api, in whose build the list is also read as text (tools/CMakeLists.txt), so
// keep one FAMILY(<F>) per line. Depends on nothing, so that the tool can include it.
#pragma once

#include <vector>

// In the order the rows are read: a class whose rows continue in a later family (BK.BKMath) has
// them in this order in its C# file.
// clang-format off
#define BK_CALL_FAMILIES(FAMILY)                                                                                   \
    FAMILY(Behaviour)         /* BK.BraskBehaviour: globals, script flags, components, entities */                 \
    FAMILY(WindowInput)       /* BK.Window, BK.Input, BK.Scene, BK.Video */                                        \
    FAMILY(Rendering)         /* BK.Renderer, BK.ParticleEmitter, BK.Light */                                      \
    FAMILY(PhysicsAudio)      /* BK.Physics, BK.Audio */                                                           \
    FAMILY(Math)              /* BK.BKMath's pure functions */                                                     \
    FAMILY(TimeTransformMath) /* BK.TimeManager, BK.Transform, BK.BKMath's engine reads */                         \
    FAMILY(Widget)            /* BK.UITransform, BK.UIImage, BK.UIButton, BK.UIText, BK.UICheckbox, BK.UISlider */ \
    FAMILY(WidgetWorld)       /* BK.Camera, BK.Sprite, BK.TrailRenderer, BK.GraphicsSettings */
// clang-format on

namespace BK::Scripting::Calls {

struct InternalCall;

#define BK_DECLARE_FAMILY(Family) void Add##Family##Calls(std::vector<InternalCall>& table);
BK_CALL_FAMILIES(BK_DECLARE_FAMILY)
#undef BK_DECLARE_FAMILY

}  // namespace BK::Scripting::Calls
