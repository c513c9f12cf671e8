// The families of internal calls, one file of bodies and one of rows (<Family>.def) each; every
// function appends the entries of its rows. Depends on scripting/calls/CallRows.h.
#pragma once

#include <vector>

#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls {

// BK.BraskBehaviour: global variables, script flags, components, entities, prefabs, hierarchy.
void AddBehaviourCalls(std::vector<InternalCall>& table);
// BK.Window, BK.Input, BK.Scene, BK.Video.
void AddWindowInputCalls(std::vector<InternalCall>& table);
// BK.Renderer, BK.ParticleEmitter, BK.Light.
void AddRenderingCalls(std::vector<InternalCall>& table);
// BK.Physics, BK.Audio.
void AddPhysicsAudioCalls(std::vector<InternalCall>& table);
// BK.TimeManager, BK.Transform, BK.BKMath.
void AddTimeTransformMathCalls(std::vector<InternalCall>& table);
// BK.UITransform, BK.UIImage, BK.UIText, BK.UIButton, BK.UICheckbox, BK.UISlider, BK.Camera,
// BK.Sprite, BK.TrailRenderer, BK.GraphicsSettings.
void AddWidgetCalls(std::vector<InternalCall>& table);

}  // namespace BK::Scripting::Calls
