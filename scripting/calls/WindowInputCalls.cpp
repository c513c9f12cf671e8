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

namespace BK::Scripting::Calls {

using Component::VideoRendererComponent;

namespace Window {

void SetFullscreen() {
    Guarded("BK.Window::SetFullscreen", [] { EngineContext()->SetFullscreen(); });
}

void SetWindowed() {
    Guarded("BK.Window::SetWindowed", [] { EngineContext()->SetWindowed(); });
}

Bool GetFullscreen() {
    return Guarded("BK.Window::GetFullscreen", Bool{0}, [] { return ToBool(EngineContext()->fullscreen); });
}

// The close message goes through the window procedure at once, as a sent message would: the
// running flag clears and the frame loop ends after the current frame.
void Close() {
    Guarded("BK.Window::Close", [] {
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

Bool GetKeyDown(int32_t key) {
    return Guarded("BK.Input::GetKeyDown", Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyDown(key));
    });
}

Bool GetKeyTriggered(int32_t key) {
    return Guarded("BK.Input::GetKeyTriggered", Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyTriggered(key));
    });
}

Bool GetKeyUp(int32_t key) {
    return Guarded("BK.Input::GetKeyUp", Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyUp(key));
    });
}

Bool GetKeyReleased(int32_t key) {
    return Guarded("BK.Input::GetKeyReleased", Bool{0}, [key] {
        System::MonoSystem* host = System::MonoSystem::Current();
        return ToBool(host && host->GetKeyReleased(key));
    });
}

Bool IsControllerConnected() {
    return Guarded("BK.Input::IsControllerConnected", Bool{0}, [] {
        const Manager::InputManager* input = EngineContext()->inputManager.get();
        return ToBool(input && input->gamepadConnected);
    });
}

// Each speed keeps its low 16 bits, as the platform's motor fields do.
void SetJoypadVibration(int32_t left, int32_t right) {
    Guarded("BK.Input::SetJoypadVibration", [left, right] {
        ::Platform::Input::Vibration vibration;
        vibration.leftMotorSpeed = static_cast<uint16_t>(left);
        vibration.rightMotorSpeed = static_cast<uint16_t>(right);
        ::Platform::Input::SetState(0, vibration);
    });
}

void SetMousePos(int32_t x, int32_t y) {
    Guarded("BK.Input::SetMousePos", [x, y] {
        ::Platform::Window& window = EngineContext()->GetPlatformWindow();
        int32_t screenX = x;
        int32_t screenY = y;
        window.ClientToScreen(screenX, screenY);
        window.SetCursorScreenPosition(screenX, screenY);
    });
}

void SetMousePosToCenter() {
    Guarded("BK.Input::SetMousePosToCenter", [] {
        Engine::GameWindow* engine = EngineContext();
        int32_t x = engine->clientWidth / 2;
        int32_t y = engine->clientHeight / 2;
        engine->GetPlatformWindow().ClientToScreen(x, y);
        engine->GetPlatformWindow().SetCursorScreenPosition(x, y);
    });
}

// The engine's hidden flag guards the platform's show and hide, so repeated calls change nothing.
void EnableCursor() {
    Guarded("BK.Input::EnableCursor", [] { EngineContext()->SetCursorHidden(false); });
}

void DisableCursor() {
    Guarded("BK.Input::DisableCursor", [] { EngineContext()->SetCursorHidden(true); });
}

using Engine::Calls::GetMouseInWorld;
using Engine::Calls::GetMouseOnScreen;

}  // namespace Input

namespace Scene {

// Only a request: the scene manager records it and the frame loop changes the scene at the end of
// the frame (an unknown scene is reported there and the current one stays).
void ChangeScene(MonoString* name) {
    Guarded("BK.Scene::ChangeScene", [name] {
        const Utf8 text(name);
        if (text.Null()) {
            Report("BK.Scene::ChangeScene", "the scene name is null; the scene stays");
            return;
        }
        SceneChangeEvent event;
        event.sceneName = text.Text();
        EventBus::Publish(event);
    });
}

}  // namespace Scene

namespace Video {

void PlayVideo(int32_t id) {
    Guarded("BK.Video::PlayVideo", [id] {
        if (auto* video = Find<VideoRendererComponent>(id, "BK.Video::PlayVideo"))
            video->play = true;
    });
}

void StopVideo(int32_t id) {
    Guarded("BK.Video::StopVideo", [id] {
        if (auto* video = Find<VideoRendererComponent>(id, "BK.Video::StopVideo"))
            video->play = false;
    });
}

Bool IsVideoStarted(int32_t id) {
    return Guarded("BK.Video::IsVideoStarted", Bool{0}, [id] {
        const auto* video = Find<VideoRendererComponent>(id, "BK.Video::IsVideoStarted");
        return ToBool(video && video->play);
    });
}

Bool IsVideoStopped(int32_t id) {
    return Guarded("BK.Video::IsVideoStopped", Bool{1}, [id] {
        const auto* video = Find<VideoRendererComponent>(id, "BK.Video::IsVideoStopped");
        return ToBool(!video || !video->play);
    });
}

void SetLoop(int32_t id, Bool loop) {
    Guarded("BK.Video::SetLoop", [id, loop] {
        if (auto* video = Find<VideoRendererComponent>(id, "BK.Video::SetLoop"))
            video->loop = loop != 0;
    });
}

Bool GetLoop(int32_t id) {
    return Guarded("BK.Video::GetLoop", Bool{0}, [id] {
        const auto* video = Find<VideoRendererComponent>(id, "BK.Video::GetLoop");
        return ToBool(video && video->loop);
    });
}

void SetVideo(int32_t id, MonoString* path) {
    Guarded("BK.Video::SetVideo", [id, path] {
        const Utf8 text(path);
        if (text.Null()) {
            Report("BK.Video::SetVideo", "the path is null; the video stays");
            return;
        }
        if (auto* video = Find<VideoRendererComponent>(id, "BK.Video::SetVideo"))
            video->SetVideo(text.Text());
    });
}

}  // namespace Video

void AddWindowInputCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/WindowInputCalls.def"
}

}  // namespace BK::Scripting::Calls
