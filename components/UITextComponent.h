// Component 14: a line of UI text with its colours, outline and font. Depends on core/MathTypes.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/MathTypes.h"
#include "core/TypeName.h"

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
