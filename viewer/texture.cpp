// Form1's LoadGLTextures: picks the panorama by the driver's maximum texture size, shows
// the banner that goes with it, gets the pixels by saving the picture as a bitmap to
// "C:\morvisk\vestrano.com" and reading it back, and uploads them as a BGR texture. Every
// step is skipped on failure and the next one runs.
#include "toolkit/file_statements.h"
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"
#include "viewer/form1.h"
#include "viewer/texture_layout.h"

#include <cstdint>
#include <memory>

namespace {

constexpr const char* kTemporaryFolder = "C:\\morvisk";
constexpr const char* kTemporaryFile = "C:\\morvisk\\vestrano.com";
constexpr GLint kSmallTextureLimit = 1024;  // exactly this size takes the 1024x1024 panorama

}  // namespace

bool TForm1::LoadGLTextures() {
  using toolkit::resume_next;
  bool result = false;
  GLint max_texture_size = 0;
  texture_layout::TexturePixels read;

  resume_next([&] { glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size); });
  resume_next([] { toolkit::Kill(kTemporaryFile); });
  resume_next([] { toolkit::RmDir(kTemporaryFolder); });
  resume_next([] { toolkit::MkDir(kTemporaryFolder); });
  const bool small = max_texture_size == kSmallTextureLimit;
  resume_next([&] { toolkit::SavePicture((small ? Foto_Kucuk : Foto_Buyuk).Picture(), kTemporaryFile); });
  resume_next([&] { (small ? Foto_Dusuk_Mesaj : Foto_Orta_Mesaj).Visible(true); });

  // Only exactly the layout the saving writes is read on (3 bytes per pixel, no colour table,
  // rows right after the headers); any other file leaves the texture empty (0 x 0), so
  // nothing is ever read or uploaded past the pixel buffer, and nothing else taken for pixels.
  read = texture_layout::ReadBitmap(kTemporaryFile);

  resume_next([&] {
    TextureNames.assign(2, 0);
    glGenTextures(1, reinterpret_cast<GLuint*>(&TextureNames[0]));
  });
  resume_next([&] {
    if (TextureNames.empty()) toolkit::raise_error(toolkit::error::subscript_out_of_range);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureNames[0]));
  });
  resume_next([] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR); });
  resume_next([] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR); });
  // Rows as they lie in the file: its first row, the picture's bottom row, is texture row 0.
  resume_next([&] {
    glTexImage2D(GL_TEXTURE_2D, 0, 3, read.width, read.height, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, read.pixels.get());
  });
  result = true;
  resume_next([] { toolkit::Kill(kTemporaryFile); });
  resume_next([] { toolkit::RmDir(kTemporaryFolder); });
  read = {};  // only TextureNames and the texture outlast the run
  return result;
}
