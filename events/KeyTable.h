// The key table: one row per key family, its stem and its code (a Windows virtual-key code, or
// an XInput keystroke code for the gamepad buttons). The key events, the input system's lookup
// and the key-code constants are all generated from it. Depends on nothing.
#pragma once

#include <cstdint>

// A key: a Windows virtual-key code (the keyboard poll covers 8..269) or an XInput keystroke code.
using KeyCode = int32_t;

// ROW(stem, code) for each of the 101 keys with a family. Code 8 (Backspace), the generic Shift
// (16), the letter I, the left and right Alt keys and the punctuation keys have none.
// clang-format off
#define BK_KEY_TABLE(ROW)                                                                                      \
    ROW(CANCEL, 0x03) ROW(_XBUTTON1, 0x05) ROW(_XBUTTON2, 0x06) ROW(TAB, 0x09) ROW(CLEAR, 0x0C)                \
    ROW(RETURN, 0x0D) ROW(CTRL, 0x11) ROW(MENU, 0x12) ROW(PAUSE, 0x13) ROW(CAPITAL, 0x14)                      \
    ROW(ESCAPE, 0x1B) ROW(SPACE, 0x20) ROW(PRIOR, 0x21) ROW(NEXT, 0x22) ROW(END, 0x23) ROW(HOME, 0x24)         \
    ROW(LEFT, 0x25) ROW(UP, 0x26) ROW(RIGHT, 0x27) ROW(_DOWN, 0x28) ROW(SELECT, 0x29) ROW(PRINT, 0x2A)         \
    ROW(EXECUTE, 0x2B) ROW(PRINTSCREEN, 0x2C) ROW(INSERT, 0x2D) ROW(_DELETE, 0x2E)                             \
    ROW(_0, 0x30) ROW(_1, 0x31) ROW(_2, 0x32) ROW(_3, 0x33) ROW(_4, 0x34)                                      \
    ROW(_5, 0x35) ROW(_6, 0x36) ROW(_7, 0x37) ROW(_8, 0x38) ROW(_9, 0x39)                                      \
    ROW(A, 0x41) ROW(B, 0x42) ROW(C, 0x43) ROW(D, 0x44) ROW(E, 0x45) ROW(F, 0x46) ROW(G, 0x47) ROW(H, 0x48)    \
    ROW(J, 0x4A) ROW(K, 0x4B) ROW(L, 0x4C) ROW(M, 0x4D) ROW(N, 0x4E) ROW(O, 0x4F) ROW(P, 0x50) ROW(Q, 0x51)    \
    ROW(R, 0x52) ROW(S, 0x53) ROW(T, 0x54) ROW(U, 0x55) ROW(V, 0x56) ROW(W, 0x57) ROW(X, 0x58) ROW(Y, 0x59)    \
    ROW(Z, 0x5A)                                                                                               \
    ROW(NUMPAD0, 0x60) ROW(NUMPAD1, 0x61) ROW(NUMPAD2, 0x62) ROW(NUMPAD3, 0x63) ROW(NUMPAD4, 0x64)             \
    ROW(NUMPAD5, 0x65) ROW(NUMPAD6, 0x66) ROW(NUMPAD7, 0x67) ROW(NUMPAD8, 0x68) ROW(NUMPAD9, 0x69)             \
    ROW(F1, 0x70) ROW(F2, 0x71) ROW(F3, 0x72) ROW(F4, 0x73) ROW(F5, 0x74) ROW(F6, 0x75)                        \
    ROW(F7, 0x76) ROW(F8, 0x77) ROW(F9, 0x78) ROW(F10, 0x79) ROW(F11, 0x7A) ROW(F12, 0x7B)                     \
    ROW(LSHIFT, 0xA0) ROW(RSHIFT, 0xA1) ROW(LCONTROL, 0xA2) ROW(RCONTROL, 0xA3)                                \
    BK_GAMEPAD_BUTTON_TABLE(ROW)

// The 14 gamepad buttons XInput reports as keystrokes.
#define BK_GAMEPAD_BUTTON_TABLE(ROW)                                                                           \
    ROW(VK_PAD_A, 0x5800) ROW(VK_PAD_B, 0x5801) ROW(VK_PAD_X, 0x5802) ROW(VK_PAD_Y, 0x5803)                    \
    ROW(VK_PAD_RSHOULDER, 0x5804) ROW(VK_PAD_LSHOULDER, 0x5805)                                                \
    ROW(VK_PAD_DPAD_UP, 0x5810) ROW(VK_PAD_DPAD_DOWN, 0x5811) ROW(VK_PAD_DPAD_LEFT, 0x5812)                    \
    ROW(VK_PAD_DPAD_RIGHT, 0x5813) ROW(VK_PAD_START, 0x5814) ROW(VK_PAD_BACK, 0x5815)                          \
    ROW(VK_PAD_LTHUMB_PRESS, 0x5816) ROW(VK_PAD_RTHUMB_PRESS, 0x5817)

// ROW(letter, phase) for the Ctrl shortcuts: Ctrl<letter><phase> follows <letter><phase> while
// Ctrl is held.
#define BK_CTRL_SHORTCUT_TABLE(ROW)                                                                            \
    ROW(B, Released) ROW(C, Triggered) ROW(D, Triggered) ROW(S, Triggered) ROW(V, Triggered)                   \
    ROW(Y, Triggered) ROW(Z, Triggered)
// clang-format on

namespace BK::Keys {

// The code of every key with a family, by its stem: BK::Keys::A, BK::Keys::_DELETE,
// BK::Keys::VK_PAD_START.
enum : KeyCode {
#define BK_KEY_CODE(Stem, Code) Stem = Code,
    BK_KEY_TABLE(BK_KEY_CODE)
#undef BK_KEY_CODE
};

// The mouse buttons' codes, which have no family.
constexpr KeyCode LeftMouseButton = 0x01;
constexpr KeyCode RightMouseButton = 0x02;

#define BK_KEY_COUNT(Stem, Code) +1
constexpr int KeyFamilyCount = 0 BK_KEY_TABLE(BK_KEY_COUNT);
constexpr int GamepadButtonCount = 0 BK_GAMEPAD_BUTTON_TABLE(BK_KEY_COUNT);
#undef BK_KEY_COUNT

static_assert(KeyFamilyCount == 101 && GamepadButtonCount == 14, "the key table's size");

}  // namespace BK::Keys
