// The frames of a sprite sheet that a world sprite or a UI image steps through: the sheet's
// columns and rows, the range of frames played, the time per frame and where the animation
// stands; with the keys both scene records hold for it. No dependencies.
#pragma once

namespace BK::Component {

struct SpriteSheet {
    int currentFrame = 0;  // counted along the rows of the sheet
    int xFrames = 1;
    int yFrames = 1;
    int startFrame = 0;
    int endFrame = 0;
    float secondsPerFrame = 0.1f;
    float frameTimer = 0.0f;

protected:
    // The sheet's keys in its owner's record, in file order, for the owner's Persist
    // (components/Archive.h).
    template <class Archive>
    void PersistSheet(Archive& archive) {
        archive.Value("X Frames", xFrames);
        archive.Value("Y Frames", yFrames);
        archive.Value("Start Frame", startFrame);
        archive.Value("End Frame", endFrame);
        archive.Value("Seconds Per Frame", secondsPerFrame);
    }
};

}  // namespace BK::Component
