// The module EkranKoruYordam: the program's start-up routine Main with the command-line
// dispatch and the single-instance test, the shell's module state, the preview form's
// window hook, and the screen-saver password and registry routines.
#pragma once

#include "platform/win32.h"
#include "shell/command_line.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace EkranKoruYordam {

// Truth values as the module stores and returns them.
inline constexpr std::int16_t truth_true = -1;
inline constexpr std::int16_t truth_false = 0;

// The caption of all three forms; a top-level window carrying it marks a running instance.
inline constexpr const char* instance_caption = "Tavolin Ekran Koruyucusu";

// The mutex that makes the single-instance test and the making of Form1's window one step
// for all the user's savers in the session.
inline constexpr const char* instance_mutex_name = "Local\\Tavolin Ekran Koruyucusu";

// --- module state, zero until Main runs ---
extern std::int32_t HostWindow;       // the handle after "/P" or "/A"
extern std::int16_t TwipsX;           // twips per screen pixel, whole numbers
extern std::int16_t TwipsY;
extern std::int16_t PreviewAttached;  // true while the preview box is a child of the host
extern RECT HostClientRect;           // the host window's client area, pixels
// The preview box's window procedure before the hook; 0 while no hook is installed. A
// procedure address, so it is pointer-sized rather than 32 bits.
extern LONG_PTR PreviousPreviewProc;

// --- start-up and dispatch (ekran_koru_yordam.cpp) ---
void Main();
// "/S": the single-instance test and the making of Form1's hidden window, as one step under
// the instance mutex, then Form1 shown: a saver started at the same moment as another waits
// until the other's window exists and then finds it. The other's load (OpenGL set-up,
// texture load with the temporary bitmap, a fatal message box) keeps no saver waiting.
void ShowViewerAlone();
// True when no top-level window, hidden or shown, of any program has this caption.
std::int16_t NoWindowWithCaption(const std::string& caption);
void ChangePassword();

// SwitchOf and HostHandleOf, the reading of the argument text: shell/command_line.h.
// HostWindow as a window handle.
HWND HostWindowHandle();

// --- the preview form's window hook (preview_hook.cpp) ---
void HookPreview(HWND window);
LRESULT CALLBACK PreviewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void UnhookPreview(HWND window);

// --- password and registry routines (password_registry.cpp) ---
std::int16_t VerifyPassword();
std::int16_t PasswordEnabled();
// Every failure reads as empty text; only the seven predefined root keys are accepted.
std::string ReadRegistryString(const std::int32_t& root_key, const std::string& key_path,
                               const std::string& value_name);

}  // namespace EkranKoruYordam
