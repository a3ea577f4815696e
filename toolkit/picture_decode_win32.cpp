// Decoding of JPEG pictures on Windows with the system's OLE picture loader: the data goes
// through a memory stream into OleLoadPicture, and the bitmap it makes is read back as
// 24-bit blue-green-red rows with GetDIBits.
#ifdef _WIN32

#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

#include <windows.h>
#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstring>
#include <memory>
#include <new>

namespace toolkit::picture_codecs {
namespace {

struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease>;

struct GlobalFree_ {
  void operator()(void* memory) const { GlobalFree(static_cast<HGLOBAL>(memory)); }
};

struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() {
    if (dc) ReleaseDC(nullptr, dc);
  }
};

// The data as a stream over global memory, which the stream frees when it goes.
ComPtr<IStream> stream_over(std::span<const std::uint8_t> data) {
  std::unique_ptr<void, GlobalFree_> memory(GlobalAlloc(GMEM_MOVEABLE, data.size()));
  if (!memory) raise_error(error::out_of_memory);
  void* bytes = GlobalLock(static_cast<HGLOBAL>(memory.get()));
  if (!bytes) raise_error(error::out_of_memory);
  std::memcpy(bytes, data.data(), data.size());
  GlobalUnlock(static_cast<HGLOBAL>(memory.get()));
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(static_cast<HGLOBAL>(memory.get()), TRUE, &stream))) {
    raise_error(error::out_of_memory);
  }
  memory.release();  // the stream owns it now
  return ComPtr<IStream>(stream);
}

// The frame header's size and coding, read before the system decodes anything: false for data
// with no frame header before its first scan.
struct JpegFrame {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool arithmetic = false;
};
bool read_jpeg_frame(std::span<const std::uint8_t> data, JpegFrame& frame) {
  std::size_t at = 2;  // after the start-of-image marker
  while (at + 1 < data.size()) {
    if (data[at] != 0xFF) return false;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length follows
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9 || at + 3 >= data.size()) return false;
    const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    const bool start_of_frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (start_of_frame) {
      if (length < 7 || at + 8 >= data.size()) return false;
      frame.height = (std::int64_t{data[at + 5]} << 8) | data[at + 6];
      frame.width = (std::int64_t{data[at + 7]} << 8) | data[at + 8];
      frame.arithmetic = marker >= 0xC9;
      return true;
    }
    at += 2 + length;
  }
  return false;
}

ComPtr<IPicture> load_ole_picture(std::span<const std::uint8_t> data) {
  // Refused from the header, before the system allocates anything for the picture.
  JpegFrame frame;
  if (!read_jpeg_frame(data, frame) || frame.arithmetic || !PictureSizeIsSupported(frame.width, frame.height)) {
    raise_error(error::invalid_picture);
  }
  static const HRESULT com_ready = CoInitialize(nullptr);  // kept for the life of the process
  (void)com_ready;
  const ComPtr<IStream> stream = stream_over(data);
  IPicture* picture = nullptr;
  if (FAILED(OleLoadPicture(stream.get(), static_cast<LONG>(data.size()), FALSE, IID_IPicture,
                            reinterpret_cast<void**>(&picture))) ||
      picture == nullptr) {
    raise_error(error::invalid_picture);
  }
  return ComPtr<IPicture>(picture);
}

}  // namespace

Picture decode_jpeg(std::span<const std::uint8_t> data) {
  const ComPtr<IPicture> ole_picture = load_ole_picture(data);
  SHORT type = PICTYPE_NONE;
  OLE_HANDLE handle = 0;
  if (FAILED(ole_picture->get_Type(&type)) || type != PICTYPE_BITMAP ||
      FAILED(ole_picture->get_Handle(&handle))) {
    raise_error(error::invalid_picture);
  }
  const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
  BITMAP description{};
  if (GetObjectA(bitmap, sizeof description, &description) == 0 ||
      !PictureSizeIsSupported(description.bmWidth, description.bmHeight)) {
    raise_error(error::invalid_picture);
  }

  Picture picture;
  picture.width = description.bmWidth;
  picture.height = description.bmHeight;
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  const auto padded_row = static_cast<std::size_t>(BitmapRowBytes(static_cast<std::uint64_t>(picture.width)));
  std::vector<std::uint8_t> rows(padded_row * static_cast<std::size_t>(picture.height));
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = picture.width;
  format.bmiHeader.biHeight = -picture.height;  // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 24;
  format.bmiHeader.biCompression = BI_RGB;
  const ScreenDc screen;
  if (GetDIBits(screen.dc, bitmap, 0, static_cast<UINT>(picture.height), rows.data(), &format,
                DIB_RGB_COLORS) != picture.height) {
    raise_error(error::invalid_picture);
  }
  picture.bgr.resize(row_bytes * static_cast<std::size_t>(picture.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    std::memcpy(picture.bgr.data() + y * row_bytes, rows.data() + y * padded_row, row_bytes);
  }
  return picture;
}

// OLE makes the whole bitmap at once; its rows are handed on from there.
RowsResult decode_jpeg_rows(std::span<const std::uint8_t> data, RowSink& sink) {
  Picture picture;
  try {
    picture = decode_jpeg(data);
  } catch (const RuntimeError& failure) {
    return failure.number() == error::out_of_memory ? RowsResult::out_of_memory : RowsResult::invalid;
  } catch (const std::bad_alloc&) {
    return RowsResult::out_of_memory;
  }
  if (!sink.begin(picture.width, picture.height)) return RowsResult::stopped;
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    if (!sink.row(std::span<const std::uint8_t>(picture.bgr.data() + y * row_bytes, row_bytes))) {
      return RowsResult::stopped;
    }
  }
  return RowsResult::ok;
}

}  // namespace toolkit::picture_codecs

#endif  // _WIN32
