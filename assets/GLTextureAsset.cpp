// Release of a GL-texture asset.
#include "assets/GLTextureAsset.h"

#include <epoxy/gl.h>

namespace BK::Asset {

GLTextureAsset::~GLTextureAsset() {
    Unload();
}

void GLTextureAsset::Unload() {
    if (id != 0) {
        glDeleteTextures(1, &id);
        id = 0;
    }
}

}  // namespace BK::Asset
