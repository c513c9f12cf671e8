// BK.Window, BK.Input, BK.Scene and BK.Video: the engine window and its cursor, the script key
// state, gamepad 0, scene change requests and the video component's flags and file. The window
// size and mouse position calls are the shared bodies of engine/EngineCalls.h. The rows are in
// WindowInputCalls.def.
#include "components/VideoRendererComponent.h"
#include "core/EventBus.h"
#include "engine/EngineCalls.h"
#include "engine/GameWindow.h"
#include "events/SceneEvents.h"
#include "input/InputManager.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "scripting/MonoSystem.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls {

using Component::VideoRendererComponent;

namespace Window {

void SetFullscreen(const char* call) {
    Guarded(call, [] { EngineContext()->SetFullscreen(); });
}

void SetWindowed(const char* call) {
    Guarded(call, [] { EngineContext()->SetWindowed(); });
}

Bool GetFullscreen(const char* call) {
    return Guarded(call, Bool{0}, [] { return ToBool(EngineContext()->fullscreen); });
}

// The close message goes through the window procedure at once, as a sent message would: the
// running flag clears and the frame loop ends after the current frame.
void Close(const char* call) {
    Guarded(call, [] {
        ::Platform::WindowEvent close;
        close.type = ::Platform::WindowEventType::Close;
        EngineContext()->WndProc(close);
    });
}

// The shared bodies, under this class's names.
using Engine::Calls::GetWindowHeight;
using Engine::Calls::GetWindowWidth;

}  // namespace Window

namespace Input {

Bool GetKeyDown(const char* call, int32_t key) {
    return Guarded(call, Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyDown(key));
    });
}

Bool GetKeyTriggered(const char* call, int32_t key) {
    return Guarded(call, Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyTriggered(key));
    });
}

Bool GetKeyUp(const char* call, int32_t key) {
    return Guarded(call, Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyUp(key));
    });
}

Bool GetKeyReleased(const char* call, int32_t key) {
    return Guarded(call, Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyReleased(key));
    });
}

Bool IsControllerConnected(const char* call) {
    return Guarded(call, Bool{0}, [] {
        const Manager::InputManager* input = EngineContext()->inputManager.get();
        return ToBool(input && input->gamepadConnected);
    });
}

// Each speed keeps its low 16 bits, as the platform's motor fields do.
void SetJoypadVibration(const char* call, int32_t left, int32_t right) {
    Guarded(call, [left, right] {
        ::Platform::Input::Vibration vibration;
        vibration.leftMotorSpeed = static_cast<uint16_t>(left);
        vibration.rightMotorSpeed = static_cast<uint16_t>(right);
        ::Platform::Input::SetState(0, vibration);
    });
}

void SetMousePos(const char* call, int32_t x, int32_t y) {
    Guarded(call, [x, y] {
        ::Platform::Window& window = EngineContext()->GetPlatformWindow();
        int32_t screenX = x;
        int32_t screenY = y;
        window.ClientToScreen(screenX, screenY);
        window.SetCursorScreenPosition(screenX, screenY);
    });
}

void SetMousePosToCenter(const char* call) {
    Guarded(call, [] {
        Engine::GameWindow* engine = EngineContext();
        int32_t x = engine->clientWidth / 2;
        int32_t y = engine->clientHeight / 2;
        engine->GetPlatformWindow().ClientToScreen(x, y);
        engine->GetPlatformWindow().SetCursorScreenPosition(x, y);
    });
}

// The engine's hidden flag guards the platform's show and hide, so repeated calls change nothing.
void EnableCursor(const char* call) {
    Guarded(call, [] { EngineContext()->SetCursorHidden(false); });
}

void DisableCursor(const char* call) {
    Guarded(call, [] { EngineContext()->SetCursorHidden(true); });
}

using Engine::Calls::GetMouseInWorld;
using Engine::Calls::GetMouseOnScreen;

}  // namespace Input

namespace Scene {

// Only a request: the scene manager records it and the frame loop changes the scene at the end of
// the frame (an unknown scene is reported there and the current one stays).
void ChangeScene(const char* call, MonoString* name) {
    Guarded(call, [call, name] {
        const Utf8 text(name);
        if (text.Null()) {
            Report(call, "the scene name is null; the scene stays");
            return;
        }
        SceneChangeEvent event;
        event.sceneName = text.Text();
        EventBus::Publish(event);
    });
}

}  // namespace Scene

namespace Video {

void PlayVideo(const char* call, int32_t id) {
    Guarded(call, [call, id] {
        if (auto* video = Find<VideoRendererComponent>(id, call))
            video->play = true;
    });
}

void StopVideo(const char* call, int32_t id) {
    Guarded(call, [call, id] {
        if (auto* video = Find<VideoRendererComponent>(id, call))
            video->play = false;
    });
}

Bool IsVideoStarted(const char* call, int32_t id) {
    return Guarded(call, Bool{0}, [call, id] {
        const auto* video = Find<VideoRendererComponent>(id, call);
        return ToBool(video && video->play);
    });
}

Bool IsVideoStopped(const char* call, int32_t id) {
    return Guarded(call, Bool{1}, [call, id] {
        const auto* video = Find<VideoRendererComponent>(id, call);
        return ToBool(!video || !video->play);
    });
}

void SetLoop(const char* call, int32_t id, Bool loop) {
    Guarded(call, [call, id, loop] {
        if (auto* video = Find<VideoRendererComponent>(id, call))
            video->loop = loop != 0;
    });
}

Bool GetLoop(const char* call, int32_t id) {
    return Guarded(call, Bool{0}, [call, id] {
        const auto* video = Find<VideoRendererComponent>(id, call);
        return ToBool(video && video->loop);
    });
}

void SetVideo(const char* call, int32_t id, MonoString* path) {
    Guarded(call, [call, id, path] {
        const Utf8 text(path);
        if (text.Null()) {
            Report(call, "the path is null; the video stays");
            return;
        }
        if (auto* video = Find<VideoRendererComponent>(id, call))
            video->SetVideo(text.Text());
    });
}

}  // namespace Video

void AddWindowInputCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/WindowInputCalls.def"
}

}  // namespace BK::Scripting::Calls
