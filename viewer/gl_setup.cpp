// Form1's OpenGL set-up on Picture1: pixel format, context, the fixed drawing state, the
// texture. Any failure on the way ends the program after the contact message.
#include "toolkit/msgbox.h"
#include "toolkit/program.h"
#include "toolkit/runtime_error.h"
#include "viewer/form1.h"
#include "viewer/glinicializace.h"

#include <new>
#include <string>

namespace {

// A plainly fictitious number for the user to call.
constexpr const char* kContactTelephone = "0 (555) 555 00 00";

[[noreturn]] void SetupFailed() {
  toolkit::MsgBox(std::string("Hata Oluştu - ") + kContactTelephone + " Telefona bildire bildirebilirsiniz?",
                  MB_OK);
  toolkit::End();
}

}  // namespace

void TForm1::opengl_ayarlar1() {
  try {
    if (ModelScale == 0) ModelScale = 0.6f;
    AngleX = 0;
    AngleY = 0;
    AngleZ = 0;
    GLinicializace::SetupPixelFormat(Picture1.hDC());
    // Results that come back as values are not tested: the set-up goes on regardless.
    const HGLRC context = wglCreateContext(Picture1.hDC());
    wglMakeCurrent(Picture1.hDC(), context);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    LoadGLTextures();
  } catch (const toolkit::RuntimeError&) {
    SetupFailed();
  } catch (const std::bad_alloc&) {
    SetupFailed();
  }
}
