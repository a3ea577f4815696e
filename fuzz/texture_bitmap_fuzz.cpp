// Fuzzes the bitmap reader of the texture loading: any file at the temporary bitmap's place
// is read back as exactly the saved layout or as the empty texture, and the buffer handed to
// the upload holds every byte the upload reads (rows padded to OpenGL's unpack alignment 4).
#include "fuzz_support.h"
#include "toolkit/picture.h"
#include "viewer/texture_layout.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fuzz::drive_c() / "texture.bmp";
  fuzz::write_host_file(file, data, size);
  const texture_layout::TexturePixels read = texture_layout::ReadBitmap("C:\\texture.bmp");
  if (read.bytes == 0) {
    if (read.width != 0 || read.height != 0 || read.pixels) fuzz::finding("an empty read with a size or pixels");
    return 0;
  }
  if (read.width <= 0 || read.height <= 0 || !read.pixels) fuzz::finding("pixels without a size");
  const std::uint64_t upload = toolkit::BitmapRowBytes(static_cast<std::uint64_t>(read.width)) *
                               static_cast<std::uint64_t>(read.height);
  if (upload != static_cast<std::uint64_t>(read.bytes)) fuzz::finding("the upload reads past the buffer");
  if (size != toolkit::kBitmapPixelOffset + upload) fuzz::finding("a file longer or shorter than the layout");
  const toolkit::BitmapHeaders saved = toolkit::BitmapHeadersFor(read.width, read.height);
  if (std::memcmp(data, &saved.file, sizeof saved.file) != 0 ||
      std::memcmp(data + sizeof saved.file, &saved.info, sizeof saved.info) != 0) {
    fuzz::finding("headers other than the saved ones were accepted");
  }
  if (std::memcmp(read.pixels.get(), data + toolkit::kBitmapPixelOffset, static_cast<std::size_t>(read.bytes)) != 0) {
    fuzz::finding("the pixels are not the file's rows");
  }
  return 0;
}
