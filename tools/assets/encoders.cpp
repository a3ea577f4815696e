// JPEG compression with libjpeg (into memory), the ICO layout, and writing a file whole.
#include "encoders.h"

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tavolin::make_assets {
namespace {

// Frees libjpeg's compressor and its memory buffer whatever happens.
struct Compressor {
    // libjpeg keeps pointers into this object: info.err points at errors, and the memory
    // destination points at buffer and size.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // jpeg_mem_dest allocates the output with malloc when buffer starts as null, and it grows
    // buffer and size as data is written; the destructor frees it with std::free for that reason.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    // The error manager must be in place before jpeg_create_compress, and the memory destination
    // can only be attached to a created compressor.
    Compressor()
    {
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
    }
    // jpeg_destroy_compress releases only libjpeg's own pools; the output buffer is separate, and
    // freeing it is harmless while it is still null.
    ~Compressor()
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    // A copy would share the pointers held by info and free the same buffer twice, so copying is
    // disabled.
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// Appends the low 16 bits of v, least significant byte first, because ICO and BMP headers are
// little-endian; for example, 0x1234 gives 0x34 then 0x12.
void put_u16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// Writes the low half first, so 40 (0x00000028) becomes 28 00 00 00.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_jpeg(const Canvas& picture, int quality, JpegScans scans, Chroma chroma)
{
    Compressor c;
    c.info.image_width = JDIMENSION(picture.width());
    c.info.image_height = JDIMENSION(picture.height());
    c.info.input_components = 3;
    c.info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space to choose YCbCr output and sampling, so the colour
    // space must be set before it; quality and the later changes override the defaults, so they
    // must follow it.
    jpeg_set_defaults(&c.info);
    // TRUE limits the quantisation tables to baseline-compatible 8-bit values.
    jpeg_set_quality(&c.info, quality, TRUE);
    // Builds Huffman tables fitted to this image, which costs an extra pass but gives a smaller
    // file.
    c.info.optimize_coding = TRUE;
    // The defaults sample luma at 2x2 against 1x1 chroma (4:2:0); bringing luma to 1x1 gives
    // 4:4:4.
    if (chroma == Chroma::full)
        c.info.comp_info[0].h_samp_factor = c.info.comp_info[0].v_samp_factor = 1;
    if (scans == JpegScans::progressive)
        jpeg_simple_progression(&c.info);
    jpeg_start_compress(&c.info, TRUE);
    // The row pointers below point into this vector, so it must stay alive until the last scanline
    // is written.
    std::vector<std::uint8_t> rgb = picture.rgb_bytes();
    const std::size_t stride = std::size_t(picture.width()) * 3;
    // next_scanline is advanced by jpeg_write_scanlines; each row starts width*3 bytes after the
    // previous one.
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = rgb.data() + c.info.next_scanline * stride;
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    // The bytes are copied out before the destructor frees libjpeg's buffer.
    return {c.buffer, c.buffer + c.size};
}

std::vector<std::uint8_t> encode_icon(const Canvas& picture, const std::vector<bool>& opaque)
{
    const int w = picture.width(), h = picture.height();
    // The directory entry stores width and height in one byte each, so 255 is the largest size
    // written; opaque needs exactly one flag per pixel.
    if (w > 255 || h > 255 || opaque.size() != std::size_t(w) * std::size_t(h))
        throw std::invalid_argument("icon size");
    // Colour rows are padded to a multiple of 4 bytes; width 5 gives 15 bytes, (15+3)&~3 = 16, and
    // width 48 gives 144.
    const std::uint32_t colour_stride = (std::uint32_t(w) * 3 + 3) & ~3u;
    // Mask rows hold 1 bit per pixel, rounded up to whole 32-bit words; width 48 gives ceil(48/32)
    // = 2 words = 8 bytes.
    const std::uint32_t mask_stride = ((std::uint32_t(w) + 31) / 32) * 4;
    // For 48x48 this is 40 + (144 + 8) * 48 = 7336 bytes.
    const std::uint32_t image_size = 40 + (colour_stride + mask_stride) * std::uint32_t(h);
    // A 6-byte ICONDIR followed by one 16-byte ICONDIRENTRY.
    const std::uint32_t image_offset = 6 + 16;

    std::vector<std::uint8_t> out;
    // ICONDIR: reserved, type 1 (icon), one image.
    put_u16(out, 0);
    put_u16(out, 1);
    put_u16(out, 1);
    // ICONDIRENTRY: width, height, no palette, reserved, planes, bits, size, offset.
    out.push_back(std::uint8_t(w));
    out.push_back(std::uint8_t(h));
    out.push_back(0);
    out.push_back(0);
    put_u16(out, 1);
    put_u16(out, 24);
    put_u32(out, image_size);
    put_u32(out, image_offset);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
    put_u32(out, 40);
    put_u32(out, std::uint32_t(w));
    put_u32(out, std::uint32_t(h) * 2);
    put_u16(out, 1);
    put_u16(out, 24);
    // Compression 0 (uncompressed), the pixel data size, then horizontal and vertical resolution,
    // colours used and important colours, all zero.
    put_u32(out, 0);
    put_u32(out, (colour_stride + mask_stride) * std::uint32_t(h));
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);

    const std::vector<std::uint8_t> rgb = picture.rgb_bytes();
    // Colour rows, bottom-up, BGR; transparent pixels black so they vanish under the mask.
    for (int y = h - 1; y >= 0; --y) {
        // Counts the bytes written in this row, so the padding loop can fill it out to
        // colour_stride.
        std::uint32_t written = 0;
        for (int x = 0; x < w; ++x, written += 3) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            const bool shown = opaque[i];
            // The canvas bytes are in R, G, B order, so they are written reversed to give BGR.
            out.push_back(shown ? rgb[i * 3 + 2] : 0);
            out.push_back(shown ? rgb[i * 3 + 1] : 0);
            out.push_back(shown ? rgb[i * 3] : 0);
        }
        for (; written < colour_stride; ++written)
            out.push_back(0);
    }
    // Mask rows, bottom-up, one bit per pixel, most significant first; 1 = transparent.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(mask_stride, 0);
        for (int x = 0; x < w; ++x)
            if (!opaque[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    // Checks that the bytes actually written match the size and offset declared in the headers.
    if (out.size() != image_offset + image_size)
        throw std::logic_error("icon layout");
    return out;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // trunc replaces any existing file; if opening fails, the stream is in a failed state, the
    // write does nothing, and the check below throws.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tavolin::make_assets
