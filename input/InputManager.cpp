// Input polling. The device state comes from the platform layer's input state, which the
// keyboard, mouse and gamepad work fills in; until then the polls publish nothing.
#include "input/InputManager.h"

namespace BK::Manager {

void InputManager::UpdateMouse() {}
void InputManager::UpdateKeyboard() {}
void InputManager::UpdateGamepad() {}

}  // namespace BK::Manager
