// Fuzzes picture decoding (JPEG and ICO): any data decodes to a consistent picture or gives
// error 481 (7 when memory runs out); a JPEG saved band by band before it is decoded gives
// byte for byte the file of the save of its decoded picture, and damage found while saving
// gives the same error as decoding and leaves no file.
#include "fuzz_support.h"
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"

#include <optional>
#include <span>

namespace {

// The error number of a statement; 0 when it went through. 481 and 7 are what decoding and
// saving a picture may raise here; anything else is a finding.
template <class F>
int error_of(F&& statement) {
  try {
    statement();
  } catch (const toolkit::RuntimeError& error) {
    if (error.number() != toolkit::error::invalid_picture && error.number() != toolkit::error::out_of_memory) {
      fuzz::finding("an error other than 481 or 7");
    }
    return error.number();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  toolkit::Picture decoded;
  const int decode_error = error_of([&] { decoded = toolkit::LoadPicture(bytes); });
  if (decode_error == 0) {
    const auto pixels = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
    if (!toolkit::PictureSizeIsSupported(decoded.width, decoded.height)) fuzz::finding("a picture past the limit");
    if (decoded.bgr.size() != pixels * 3) fuzz::finding("pixels that do not fill the picture");
    if (!decoded.mask.empty() && decoded.mask.size() != pixels) fuzz::finding("a mask that does not fit the picture");
  }

  // The box's picture, saved before anything decoded it: band by band for a JPEG.
  std::optional<toolkit::StdPicture> box;
  if (error_of([&] { box.emplace(bytes); }) != 0) {
    if (decode_error == 0) fuzz::finding("a picture that decodes was refused by the box");
    return 0;
  }
  const std::filesystem::path streamed = fuzz::drive_c() / "streamed.bmp";
  const int save_error = error_of([&] { toolkit::SavePicture(*box, "C:\\streamed.bmp"); });
  if (save_error != decode_error) fuzz::finding("saving and decoding disagree about the data");
  if (save_error != 0) {
    if (std::filesystem::exists(streamed)) fuzz::finding("a failed save left its file");
    return 0;
  }
  toolkit::SavePicture(decoded, "C:\\decoded.bmp");
  if (fuzz::read_host_file(streamed) != fuzz::read_host_file(fuzz::drive_c() / "decoded.bmp")) {
    fuzz::finding("the band-by-band save differs from the save of the decoded picture");
  }
  std::filesystem::remove(streamed);
  return 0;
}
