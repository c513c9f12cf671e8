// What the two widget families (WidgetCalls.cpp, WidgetWorldCalls.cpp) share: the fraction rule
// of the UI setters and the sprite loading of the image setters. Depends on
// scripting/calls/CallRows.h and assets/Sprite.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/Sprite.h"
#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls::Widget {

// Scripts' fractions (slider percentage, text alpha) into [0, 1]; NaN reads as 0, which a clamp
// alone would let through.
inline float Fraction(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// The sprite at the script's path for an image setter, its UTF-8 path in text; null, with a
// message naming the call, when the path is null or the image did not load (the asset manager
// then holds a stand-in), so that the caller keeps the image it had.
Asset::Sprite* LoadSprite(MonoString* path, const char* call, std::string& text);

}  // namespace BK::Scripting::Calls::Widget
