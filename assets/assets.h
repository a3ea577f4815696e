// The pictures the program carries inside it, as the bytes of their files: the two panoramas
// (JPEG, 2048x2048 and 1024x1024, equirectangular), the two notice banners (JPEG, 610x80), the
// help and information picture (progressive JPEG, 650x286) and the icon (ICO, 48x48, 24 bits).
// The bytes live as long as the program; the build embeds them from assets/.
#pragma once

#include <cstdint>
#include <span>

namespace tavolin::assets {

std::span<const std::uint8_t> panorama_2048();  // `Foto_Buyuk`
std::span<const std::uint8_t> panorama_1024();  // `Foto_Kucuk`
std::span<const std::uint8_t> banner_medium();  // `Foto_Orta_Mesaj`, shown with the 2048 panorama
std::span<const std::uint8_t> banner_low();     // `Foto_Dusuk_Mesaj`, shown with the 1024 panorama
std::span<const std::uint8_t> help_picture();   // `Picture2` of the viewer, `Picture1` of the settings
std::span<const std::uint8_t> icon();           // every form's icon

}  // namespace tavolin::assets
