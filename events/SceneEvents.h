// Scene, play-state and engine life-cycle events that the core and the managers publish or
// subscribe to. Most carry no fields. Depends on core/Event.h.
#pragma once

#include <string>

#include "core/Event.h"

struct SceneStopEvent : Event {
    BK_EVENT_NAME(SceneStopEvent)
};
struct ScenePlayEvent : Event {
    BK_EVENT_NAME(ScenePlayEvent)
};
struct ScenePauseEvent : Event {
    BK_EVENT_NAME(ScenePauseEvent)
};
struct SceneUnpauseEvent : Event {
    BK_EVENT_NAME(SceneUnpauseEvent)
};
struct SceneStepInEvent : Event {
    BK_EVENT_NAME(SceneStepInEvent)
};
struct SceneStepOutEvent : Event {
    BK_EVENT_NAME(SceneStepOutEvent)
};
struct GenerateCameras : Event {
    BK_EVENT_NAME(GenerateCameras)
};
struct NewSceneEvent : Event {
    BK_EVENT_NAME(NewSceneEvent)
};
struct SceneResetBBEvent : Event {
    BK_EVENT_NAME(SceneResetBBEvent)
};
struct LaunchEvent : Event {
    BK_EVENT_NAME(LaunchEvent)
};
struct ExitEngineEvent : Event {
    BK_EVENT_NAME(ExitEngineEvent)
};
// Subscribed to by the audio system; nothing publishes it.
struct SceneStepEvent : Event {
    BK_EVENT_NAME(SceneStepEvent)
};

// The scene to change to, by name or path (published by the scripting call "BK.Scene::ChangeScene").
struct SceneChangeEvent : Event {
    BK_EVENT_NAME(SceneChangeEvent)
    std::string sceneName;
};

// Published after every scene save and undo snapshot, with the name the save was given.
struct SceneSavedEvent : Event {
    BK_EVENT_NAME(SceneSavedEvent)
    std::string sceneName;
};
