// MessageBeep's sound: the desktop's event sound when there is a desktop to play it, the display's
// beep otherwise.
#pragma once

// Plays MessageBeep through the desktop's sound theme (event "bell-window-system" through the
// sound server) from now on, or stops doing so. Off at start: a program shown on a desktop turns
// it on; tests and headless runs keep the display's beep. `driver` picks the sound library's
// driver ("alsa", "pulse"; null: its own choice, CANBERRA_DRIVER among it); `library` the sound
// library's file (null: the system's libcanberra), loaded at the first beep.
void UserUseDesktopSound(bool on, const char* driver = nullptr, const char* library = nullptr);
