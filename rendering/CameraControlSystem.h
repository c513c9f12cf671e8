// Editor camera control: while the scene is stopped in the editor and the cursor is over the
// game view, Alt with a middle-button drag pans the active camera, with a right-button drag moves
// it along its view direction, and with a left-button drag orbits it about a point 5 units ahead;
// the wheel moves it along the view direction without Alt. FocusOnEntity turns it towards an
// entity. Play and pause switch the control off, stop switches it on. Everything happens in event
// handlers; Update only keeps the step. Scene list, signature {ObjectComponent,
// TransformComponent, CameraControllerComponent}, never iterated.
// Depends on ecs/World.h, the camera system, the mouse, key, editor and scene events and the
// transform and camera controller components.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::System {

class CameraControlSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Scene;
    static constexpr float PivotDistance = 5.0f;

    ~CameraControlSystem() override;

    // Subscribes the scene-state, mouse, Alt, focus and cursor handlers.
    void Init() override;
    void Update(float deltaTime) override { timeStep = deltaTime; }
    void Exit() override;

    // The camera moves by (left dx - up dy) x timeStep x panningSpeed x mouseMoveSensitivity.
    void Pan(float dx, float dy);
    // One fixed step of zoomSpeed along the view direction, forward for v > 0, back for v < 0.
    void Zoom(float v);
    // Turns the camera by -dx degrees about its up and -dy degrees about its left, around the
    // pivot ahead of it, and makes it face the pivot.
    void Orbit(Entity camera, float dx, float dy);

    Entity camera = NoEntity;
    float timeStep = 0.0f;
    bool enabled = true;
    bool middleDown = false;
    bool leftDown = false;
    bool rightDown = false;
    bool altDown = false;
    bool cursorInView = false;

private:
    void OnMouseMove(float dx, float dy);
    void OnMouseScrolled(float y);
    void OnFocusOnEntity(Entity entity);
    Entity ActiveCamera() const;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::CameraControlSystem)
