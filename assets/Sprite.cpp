// Sprite asset.
#include "assets/Sprite.h"

#include <epoxy/gl.h>

namespace BK::Asset {

Sprite::~Sprite() {
    Unload();
}

bool Sprite::Load() {
    return false;
}

void Sprite::Unload() {
    if (id != 0) {
        glDeleteTextures(1, &id);
        id = 0;
    }
}

}  // namespace BK::Asset
