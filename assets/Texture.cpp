// Texture asset.
#include "assets/Texture.h"

#include <epoxy/gl.h>

namespace BK::Asset {

Texture::~Texture() {
    Unload();
}

bool Texture::Load() {
    return false;
}

void Texture::Unload() {
    // A name that was deleted may be handed out again, so it is forgotten with the texture.
    if (id != 0) {
        glDeleteTextures(1, &id);
        id = 0;
    }
}

}  // namespace BK::Asset
