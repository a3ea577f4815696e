// EkranKoruYordam's window hook on the preview form's picture box: it takes the box back
// from the host's window when the host asks to close it, and hands every other message to
// the box's own procedure.
#include "shell/ekran_koru_yordam.h"
#include "shell/frm_onizleme.h"

namespace EkranKoruYordam {

void HookPreview(HWND window) {
  PreviousPreviewProc =
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewWindowProc));
}

LRESULT CALLBACK PreviewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PreviousPreviewProc == 0) return 0;
  if (message == WM_CLOSE) {
    SetParent(FrmÖnizleme().Picture1.hWnd(), FrmÖnizleme().hWnd());
    PreviewAttached = truth_false;
    return 0;
  }
  return CallWindowProcA(reinterpret_cast<WNDPROC>(PreviousPreviewProc), window, message, wParam,
                         lParam);
}

void UnhookPreview(HWND window) {
  if (PreviousPreviewProc == 0) return;
  SetWindowLongPtrA(window, GWLP_WNDPROC, PreviousPreviewProc);
  PreviousPreviewProc = 0;
}

}  // namespace EkranKoruYordam
