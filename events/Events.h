// The event catalogue: every event structure of the engine, by group. Each is a plain struct
// derived from Event whose GetName returns its own name (SetGlobalListener alone answers
// "SetGlobalEvent"). Depends on the headers below.
//
//   events/WindowEvents.h     window size and focus
//   events/MouseEvents.h      cursor movement, mouse buttons, wheel
//   events/SceneEvents.h      launch, exit, play state, scene changes and saves
//   events/EditorEvents.h     editor tool windows, log lines
//   events/KeyEvents.h        KeyEvent, the key families (events/KeyTable.h), ANY, Ctrl shortcuts
//   events/GamepadEvents.h    gamepad connection, sticks, triggers
//   events/PhysicsEvents.h    contacts and triggers
//   events/BlackboardEvents.h board entries and requests
//   events/AudioEvents.h      clip playback and loading
//   events/CameraEvents.h     camera data for the cursor ray
#pragma once

#include "events/AudioEvents.h"
#include "events/BlackboardEvents.h"
#include "events/CameraEvents.h"
#include "events/EditorEvents.h"
#include "events/GamepadEvents.h"
#include "events/KeyEvents.h"
#include "events/MouseEvents.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
