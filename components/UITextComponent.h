// Component 14: a line of UI text with its colours, outline and font. Depends on
// core/MathTypes.h and reflection/Reflection.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct UITextComponent {
    int fontKey = 0;  // the text renderer's key of the loaded font
    std::string text;
    Color text_color{1.0f, 1.0f, 1.0f, 1.0f};
    Color outline_color{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t outline_width = 0;  // 0: no outline pass
    std::string font_path;
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UITextComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::UITextComponent> {
    static void Register() {
        using BK::Component::UITextComponent;
        BK_MEMBER(UITextComponent, text, "text", std::string);
        BK_MEMBER(UITextComponent, text_color, "text_color", BK::Color);
        BK_MEMBER(UITextComponent, outline_color, "outline_color", BK::Color);
        BK_MEMBER(UITextComponent, outline_width, "outline_width", unsigned int);
        BK_MEMBER(UITextComponent, font_path, "font_path", std::string);
    }
};
