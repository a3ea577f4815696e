// A test helper: decodes a JPEG held in memory with libjpeg, reporting failure instead of
// ending the process, and tells whether the file is baseline or progressive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavolin::assets::testing {

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    bool progressive = false;     // libjpeg's reading of the frame
    bool multiple_scans = false;
    int warnings = 0;             // corrupt-data warnings met while decoding
    std::vector<std::uint8_t> rgb;  // width x height RGB triples, top row first

    int at(int x, int y, int channel) const
    {
        return rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(channel)];
    }
};

// The decoded picture, or nothing with `error` set when libjpeg rejects the data.
std::optional<DecodedJpeg> decode_jpeg(std::span<const std::uint8_t> bytes, std::string& error);

// The frame marker of a JPEG file (0xC0 baseline, 0xC1 extended, 0xC2 progressive ...),
// found by walking the marker segments from the start; 0 when there is none.
int frame_marker(std::span<const std::uint8_t> bytes);

}  // namespace tavolin::assets::testing
