// libjpeg decoding for the tests. libjpeg reports a fatal error by calling error_exit, which
// must not return: ours jumps back to the decode call (C code in between, so no exceptions).
#include "jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace tavolin::assets::testing {
namespace {

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf resume;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jump_back(j_common_ptr info)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->resume, 1);
}

// Everything with a destructor lives outside the frame that calls setjmp.
bool decode_into(std::span<const std::uint8_t> bytes, DecodedJpeg& out, ErrorTrap& trap,
                 jpeg_decompress_struct& info)
{
    if (setjmp(trap.resume))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    out.progressive = info.progressive_mode;
    out.multiple_scans = jpeg_has_multiple_scans(&info);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgb.resize(std::size_t(out.width) * std::size_t(out.height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + std::size_t(info.output_scanline) * std::size_t(out.width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    out.warnings = int(trap.manager.num_warnings);
    return true;
}

}  // namespace

std::optional<DecodedJpeg> decode_jpeg(std::span<const std::uint8_t> bytes, std::string& error)
{
    ErrorTrap trap{};
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jump_back;
    DecodedJpeg out;
    const bool ok = decode_into(bytes, out, trap, info);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        error = trap.message;
        return std::nullopt;
    }
    return out;
}

int frame_marker(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return 0;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const int marker = bytes[at + 1];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return marker;
        if (marker == 0xDA)  // start of scan before any frame
            return 0;
        at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return 0;
}

}  // namespace tavolin::assets::testing
