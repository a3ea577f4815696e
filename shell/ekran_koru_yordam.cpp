// EkranKoruYordam's start-up: the module state, Main with the command-line dispatch, the
// single-instance test and the password change for "/A".
#include "shell/ekran_koru_yordam.h"

#include "shell/command_line.h"
#include "shell/frm_ayarlar.h"
#include "shell/frm_onizleme.h"
#include "shell/password_services.h"
#include "toolkit/app.h"
#include "toolkit/screen.h"
#include "toolkit/val.h"
#include "viewer/form1.h"

namespace EkranKoruYordam {

std::int32_t HostWindow = 0;
std::int16_t TwipsX = 0;
std::int16_t TwipsY = 0;
std::int16_t PreviewAttached = truth_false;
RECT HostClientRect{};
LONG_PTR PreviousPreviewProc = 0;

HWND HostWindowHandle() { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(HostWindow)); }

void Main() {
  TwipsX = toolkit::CInt(toolkit::Screen.TwipsPerPixelX());
  TwipsY = toolkit::CInt(toolkit::Screen.TwipsPerPixelY());

  const std::string argument_text = toolkit::Command();
  const std::string mode = SwitchOf(argument_text);
  if (mode == "/C") {
    FrmAyarlar().Show();
  } else if (mode == "/S") {
    ShowViewerAlone();
  } else if (mode == "/P") {
    HostWindow = HostHandleOf(argument_text);
    FrmÖnizleme().Load();
  } else if (mode == "/A") {
    ChangePassword();
  }
}

namespace {

// Holds the instance mutex while it lives; a mutex that cannot be made or taken holds nothing,
// and the caption test alone decides.
class InstanceLock {
 public:
  InstanceLock() : mutex_(CreateMutexA(nullptr, FALSE, instance_mutex_name)) {
    owned_ = mutex_ != nullptr && WaitForSingleObject(mutex_, INFINITE) != WAIT_FAILED;
  }
  ~InstanceLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

}  // namespace

void ShowViewerAlone() {
  {
    const InstanceLock lock;
    if (NoWindowWithCaption(instance_caption) == truth_false) return;
    // From here on the hidden window's caption keeps the other savers away; the load, with
    // its OpenGL set-up, texture load and any message box, runs without the lock.
    Form1().MakeWindow();
  }
  Form1().Show();
}

std::int16_t NoWindowWithCaption(const std::string& caption) {
  return FindWindowA(nullptr, caption.c_str()) == nullptr ? truth_true : truth_false;
}

void ChangePassword() {
  HostWindow = HostHandleOf(toolkit::Command());
  PwdChangePasswordA("SCRSAVE", HostWindowHandle(), 0, 0);
}

}  // namespace EkranKoruYordam
