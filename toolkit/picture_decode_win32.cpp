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

ComPtr<IPicture> load_ole_picture(std::span<const std::uint8_t> data) {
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
      !size_is_supported(description.bmWidth, description.bmHeight)) {
    raise_error(error::invalid_picture);
  }

  Picture picture;
  picture.width = description.bmWidth;
  picture.height = description.bmHeight;
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  const std::size_t padded_row = (row_bytes + 3) / 4 * 4;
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
