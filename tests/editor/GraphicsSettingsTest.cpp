// The graphics settings' value rules: even, non-negative bloom passes and a fog start that never
// passes its end, as the fields apply them one after the other.
#include <gtest/gtest.h>

#include <utility>

#include "editor/windows/GraphicsSettingsWindow.h"

namespace {

using BK::Editor::GraphicsSettingsWindow;

TEST(GraphicsSettings, BloomSamplesStayEvenAndNotNegative) {
    for (auto [dragged, stored] : {std::pair{5, 6}, {-3, 0}, {6, 6}, {0, 0}, {-1, 0}, {1, 2}})
        EXPECT_EQ(GraphicsSettingsWindow::EvenBloomSamples(dragged), stored) << dragged;
}

TEST(GraphicsSettings, TheFogStartStopsAtTheEndAndTheEndAtTheStart) {
    // Start 1, end 10: the start dragged to 12 stops at 10; the end dragged to 0.5 stays at 10.
    float start = GraphicsSettingsWindow::ClampFogStart(12.0f, 10.0f);
    EXPECT_FLOAT_EQ(start, 10.0f);
    EXPECT_FLOAT_EQ(GraphicsSettingsWindow::ClampFogEnd(start, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(GraphicsSettingsWindow::ClampFogEnd(start, 0.5f), 10.0f);
    EXPECT_FLOAT_EQ(GraphicsSettingsWindow::ClampFogStart(3.0f, 10.0f), 3.0f);
}

}  // namespace
