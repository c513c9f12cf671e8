// One animation step of a sprite sheet (world sprites and UI images alike): after its seconds per
// frame the next frame, wrapping at the end frame to the start frame; time left over is dropped.
#pragma once

namespace BK::Rendering {

template <class Sheet>
void AdvanceSheet(Sheet& sheet, float deltaTime) {
    sheet.frameTimer += deltaTime;
    if (sheet.frameTimer >= sheet.secondsPerFrame) {
        sheet.frameTimer = 0.0f;
        sheet.currentFrame += 1;
        if (sheet.currentFrame >= sheet.endFrame)
            sheet.currentFrame = sheet.startFrame;
    }
}

}  // namespace BK::Rendering
