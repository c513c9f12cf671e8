// Events of the editor's tool windows, and the log line the Logger window shows.
// Depends on core/Event.h, ecs/Entity.h and platform/Log.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/Event.h"
#include "ecs/Entity.h"
#include "platform/Log.h"

// The game image: the largest 16:9 rectangle inside the editor's game view.
struct EditorGameWindowResize : Event {
    BK_EVENT_NAME(EditorGameWindowResize)
    int32_t width = 0;
    int32_t height = 0;
};

// The game view's top-left corner in engine-window pixels, y down.
struct EditorGameWindowPosition : Event {
    BK_EVENT_NAME(EditorGameWindowPosition)
    float x = 0.0f;
    float y = 0.0f;
};

// The cursor lies over the game image.
struct CursorWithinWindow : Event {
    BK_EVENT_NAME(CursorWithinWindow)
    bool within = false;
};

struct FocusOnEntity : Event {
    BK_EVENT_NAME(FocusOnEntity)
    Entity entity = 0;
};

struct ForceRecompile : Event {
    BK_EVENT_NAME(ForceRecompile)
};

// The new value of the recompile-on-refocus checkbox.
struct RecompileFocus : Event {
    BK_EVENT_NAME(RecompileFocus)
    bool enabled = false;
};

// The entity whose audio listener becomes the active one. Its name text is "SetGlobalEvent".
struct SetGlobalListener : Event {
    const char* GetName() const override { return "SetGlobalEvent"; }
    Entity entity = 0;
};

// The name of the board to create ("NEWBLACKBOARD" from the graph editor).
struct AddNewBlackboard : Event {
    BK_EVENT_NAME(AddNewBlackboard)
    std::string name;
};

// A message for the Logger window: the frame loop publishes every engine message logged since the
// previous frame.
struct LogMessage : Event {
    BK_EVENT_NAME(LogMessage)
    std::string message;
    Platform::LogLevel level = Platform::LogLevel::Info;
};
