// File formats the generator writes: JPEG (baseline or progressive, through libjpeg) and the
// one-image 24-bit Windows icon.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavolin::make_assets {

enum class JpegScans { baseline, progressive };
enum class Chroma { subsampled, full };  // 4:2:0 for photographs, 4:4:4 keeps text crisp

std::vector<std::uint8_t> encode_jpeg(const Canvas& picture, int quality, JpegScans scans, Chroma chroma);

// A .ico file with one 24-bit image of the canvas's size (at most 255 pixels square);
// `opaque` holds one flag per pixel, rows top to bottom: false pixels are transparent.
std::vector<std::uint8_t> encode_icon(const Canvas& picture, const std::vector<bool>& opaque);

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tavolin::make_assets
