// tavolin_make_assets: renders the embedded pictures and writes them into the given folder:
// panorama_2048.jpg, panorama_1024.jpg, banner_medium.jpg, banner_low.jpg, help.jpg, tavolin.ico.
// With --views <folder> it also writes perspective views of the panorama, to look it over.
#include "encoders.h"
#include "notices.h"
#include "panorama.h"
#include "preview.h"
#include "text.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

using namespace tavolin::make_assets;

// Writes eight 70-degree 800x600 views at headings 0 to 315 in 45-degree steps, 90-degree square
// views straight up and straight down, and the start view.
void write_views(const Canvas& panorama, const std::filesystem::path& folder)
{
    // Creates the views folder and any missing parents first; write_file does not create folders.
    std::filesystem::create_directories(folder);
    for (int heading = 0; heading < 360; heading += 45) {
        const Canvas view = perspective_view(panorama, degrees(heading), 0, degrees(70), 800, 600);
        write_file(folder / ("view_" + std::to_string(heading) + ".jpg"),
                   encode_jpeg(view, 90, JpegScans::baseline, Chroma::subsampled));
    }
    write_file(folder / "view_zenith.jpg",
               encode_jpeg(perspective_view(panorama, 0, degrees(90), degrees(90), 600, 600), 90,
                           JpegScans::baseline, Chroma::subsampled));
    write_file(folder / "view_nadir.jpg",
               encode_jpeg(perspective_view(panorama, 0, degrees(-90), degrees(90), 600, 600), 90,
                           JpegScans::baseline, Chroma::subsampled));
    // What the viewer opens with: towards -z (longitude 270), 100 degrees high, 4:3.
    write_file(folder / "view_start.jpg",
               encode_jpeg(perspective_view(panorama, degrees(270), 0, degrees(100), 1024, 768), 90,
                           JpegScans::baseline, Chroma::subsampled));
}

// Accepts exactly the assets folder, or the assets folder followed by --views and a folder;
// anything else prints the usage and returns 2.
int run(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--views")) {
        std::fprintf(stderr, "usage: %s <assets folder> [--views <folder>]\n", argv[0]);
        return 2;
    }
    // The output folder is not created here, so if it is missing the first write_file throws.
    const std::filesystem::path out = argv[1];
    // Held as a named object for the whole of run, so it stays alive while every picture with text
    // is drawn.
    const FontLookupSession fonts;

    // A 2048x2048 panorama with 2x2 samples per pixel; the views also use this full size.
    const Canvas panorama = render_panorama(2048, 2);
    // The banners, the help picture and the icon are all drawn from this half-size copy.
    const Canvas small_panorama = panorama.half_size();
    write_file(out / "panorama_2048.jpg", encode_jpeg(panorama, 90, JpegScans::baseline, Chroma::subsampled));
    write_file(out / "panorama_1024.jpg", encode_jpeg(small_panorama, 90, JpegScans::baseline, Chroma::subsampled));

    // The banners use quality 92 and full chroma so that their text stays sharp.
    write_file(out / "banner_medium.jpg",
               encode_jpeg(make_banner(small_panorama, "Orta çözünürlüklü panorama gösteriliyor", "2048 × 2048"), 92,
                           JpegScans::baseline, Chroma::full));
    write_file(out / "banner_low.jpg",
               encode_jpeg(make_banner(small_panorama, "Düşük çözünürlüklü panorama gösteriliyor", "1024 × 1024"), 92,
                           JpegScans::baseline, Chroma::full));
    // Only the help picture is written progressive.
    write_file(out / "help.jpg",
               encode_jpeg(make_help_picture(small_panorama), 92, JpegScans::progressive, Chroma::full));
    const IconPicture icon = make_icon(small_panorama);
    write_file(out / "tavolin.ico", encode_icon(icon.colours, icon.opaque));

    if (argc == 4)
        write_views(panorama, argv[3]);
    return 0;
}

}  // namespace

// Any std::exception escaping run is printed and gives exit code 1; a usage error gives 2, success
// 0.
int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavolin_make_assets: %s\n", e.what());
        return 1;
    }
}
