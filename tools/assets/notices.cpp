// Layout of the banners, the help picture and the icon. The texts are the program's own, in
// Turkish. The settings window shows only the help picture's top 239 rows and 647 columns,
// so every command is listed above that line and a footnote, not needed there, below it.
#include "notices.h"

#include "globe.h"
#include "text.h"

#include <stdexcept>
#include <string>

namespace tavolin::make_assets {
namespace {

const char* const sans = "Liberation Sans";
const char* const sans_bold = "Liberation Sans:bold";

const Colour night_blue = rgb(0x0F1C30);
const Colour deep_blue = rgb(0x1D3552);
const Colour paper = rgb(0xF5F8FB);
const Colour ink = rgb(0x1B2838);
const Colour soft_white = rgb(0xF3F6FA);
const Colour pale_blue = rgb(0xA9C3DD);

// Throwing stops the build rather than letting text run past its area.
void require_fit(double right, double limit, std::string_view what)
{
    if (right > limit)
        throw std::runtime_error("text does not fit: " + std::string(what));
}

// A key drawn as a small keycap with its name; returns its right edge.
double draw_key(Canvas& canvas, const Font& font, double left, double baseline, std::string_view name)
{
    // The text width plus 5 px padding on each side, at least 24 px, so short names such as "F1"
    // still get a square-ish cap.
    const double width = std::max(font.width(name) + 10, 24.0);
    // 14 px above the baseline to 5 px below it: 19 px tall, matching the /19 in the gradient
    // below.
    const Box cap{left, baseline - 14, left + width, baseline + 5};
    // A shadow 1.5 px lower, drawn first so that the cap covers all of it except its lower edge.
    fill_rounded_box(canvas, Box{cap.left, cap.top + 1.5, cap.right, cap.bottom + 1.5}, 4, rgb(0x9AAAC0), 0.8);
    fill_shape(
        canvas, cap, [&](double x, double y) { return rounded_box_distance(cap, 4, x, y); },
        [&](double, double y) { return mix(rgb(0xFFFFFF), rgb(0xE4EAF2), clamp01((y - cap.top) / 19)); });
    stroke_rounded_box(canvas, cap, 4, 1, rgb(0x7D90A8));
    font.draw(canvas, left + (width - font.width(name)) / 2, baseline, name, ink);
    return left + width;
}

struct Command {
    std::vector<std::string_view> keys;
    std::string_view joiner;  // drawn between the keys: "/", "–" or nothing
    std::string_view what;
};

// Draws one line per command at baselines first_baseline + k * pitch: the keys from left, the
// description from text_left; the keys must end 6 px before text_left and the description by
// right.
void draw_commands(Canvas& canvas, const std::vector<Command>& commands, double left, double text_left,
                   double right, double first_baseline, double pitch)
{
    const Font key_font(sans_bold, 11);
    const Font text_font(sans, 13.5);
    double baseline = first_baseline;
    for (const Command& command : commands) {
        double x = left;
        for (std::size_t i = 0; i < command.keys.size(); ++i) {
            // A joiner gets 3 px of space on each side; keys without a joiner are just 3 px apart.
            if (i > 0 && !command.joiner.empty()) {
                x += 3;
                x = text_font.draw(canvas, x, baseline, command.joiner, rgb(0x5A6B80)) + 3;
            } else if (i > 0) {
                x += 3;
            }
            x = draw_key(canvas, key_font, x, baseline, command.keys[i]);
        }
        require_fit(x, text_left - 6, command.what);
        const double end = text_font.draw(canvas, text_left, baseline, command.what, ink);
        require_fit(end, right, command.what);
        baseline += pitch;
    }
}

}  // namespace

Canvas make_banner(const Canvas& panorama, std::string_view message, std::string_view badge)
{
    Canvas banner(610, 80);
    // A distance of -1 everywhere puts the whole box inside the shape; the colour darkens
    // downwards and towards night blue to the right, reaching about two thirds of the way at x =
    // 610.
    fill_shape(
        banner, Box{0, 0, 610, 80}, [](double, double) { return -1.0; },
        [](double x, double y) {
            return mix(mix(deep_blue, night_blue, clamp01(y / 80)), night_blue, clamp01(x / 900));
        });
    // A soft light band across the top and a thin accent line at the bottom.
    fill_vertical_gradient(banner, Box{0, 0, 610, 3}, rgb(0x3E6A96), deep_blue);
    fill_vertical_gradient(banner, Box{0, 74, 610, 76}, rgb(0xD9A54A), rgb(0xB7852F));

    // Radius 26 at (40, 38) spans x from 14 to 66, clear of the text at x = 80.
    draw_globe(banner, panorama, 40, 38, 26);

    const Font title(sans_bold, 21);
    const Font hint(sans, 15);
    const Font badge_font(sans_bold, 12);
    const double text_left = 80;
    // Only the title is checked, against x = 600; the key hint line is drawn without a check.
    require_fit(title.draw(banner, text_left, 34, message, soft_white), 600, message);
    const std::string_view keys = "F1 = Yardım - F10 Çıkış";
    hint.draw(banner, text_left, 59, keys, pale_blue);

    // The badge is right-aligned to x = 598, with 8 px of padding on each side of the text.
    const double badge_width = badge_font.width(badge) + 16;
    const Box box{598 - badge_width, 45, 598, 66};
    fill_rounded_box(banner, box, 10, rgb(0x2E5277));
    stroke_rounded_box(banner, box, 10, 1, rgb(0x6F98C2));
    badge_font.draw(banner, box.left + 8, 60, badge, soft_white);
    return banner;
}

Canvas make_help_picture(const Canvas& panorama)
{
    Canvas help(650, 286, paper);
    // Header: the program's name, title and version.
    fill_shape(
        help, Box{0, 0, 650, 62}, [](double, double) { return -1.0; },
        [](double x, double y) { return mix(mix(deep_blue, night_blue, clamp01(y / 62)), night_blue, clamp01(x / 1000)); });
    fill_vertical_gradient(help, Box{0, 62, 650, 64}, rgb(0xD9A54A), rgb(0xB7852F));
    draw_globe(help, panorama, 36, 31, 24);
    const Font name(sans_bold, 27);
    const Font title(sans, 19);
    const Font version(sans, 13);
    // draw returns the text's right edge, which places the title 10 px after the name.
    const double after_name = name.draw(help, 72, 33, "Tavolin", soft_white);
    title.draw(help, after_name + 10, 33, "Ekran Koruyucusu", pale_blue);
    version.draw(help, 73, 52, "Ver.1.0.0.3  ·  360° panorama ekran koruyucusu", pale_blue);
    const Font caption(sans_bold, 12);
    const std::string_view heading = "Tuşlar ve fare";
    // Right-aligned so that it ends at x = 636.
    caption.draw(help, 636 - caption.width(heading), 52, heading, rgb(0xD9A54A));

    // Body: the commands in two columns, a faint line between them.
    fill_vertical_gradient(help, Box{0, 64, 650, 240}, paper, rgb(0xE7EDF4));
    // A 1 px divider centred between the left column, which ends at 318, and the right one, which
    // starts at 338.
    fill_vertical_gradient(help, Box{324.5, 76, 325.5, 230}, rgb(0xCBD6E2), rgb(0xCBD6E2));
    const std::vector<Command> left = {
        {{"F1"}, "", "Yardımı göster"},
        {{"F9"}, "", "Yardımı gizle"},
        {{"F10"}, "", "Çıkış"},
        {{"Esc"}, "", "Yardım açıkken çıkış"},
        {{"Page Up", "Page Down"}, "", "Görüş açısı dar / geniş"},
        {{"Home", "End"}, "/", "Büyüt / küçült"},
    };
    const std::vector<Command> right = {
        {{"←", "↑", "↓", "→"}, "", "Görüntüyü çevir"},
        {{"F2"}, "", "En geniş görünüm"},
        {{"F3"}, "", "Işıklar kapalı"},
        {{"F4", "F8"}, "–", "Işık ayarları"},
        {{"Fare"}, "", "Fare ile etrafa bak"},
        {{"Tekerlek"}, "", "Yakınlaştır / uzaklaştır"},
    };
    // Six lines at pitch 26 put the last baseline at 92 + 5 * 26 = 222, above the 239 rows the
    // settings window shows.
    draw_commands(help, left, 12, 150, 318, 92, 26);
    draw_commands(help, right, 338, 456, 640, 92, 26);

    // Footnote below what the settings window shows.
    fill_vertical_gradient(help, Box{0, 240, 650, 286}, rgb(0xDCE4EE), rgb(0xCBD6E3));
    const Font note(sans, 12.5);
    const std::string_view remark = "Her tuş ve her fare hareketi gezintiyi baştan başlatır.  F1 = Yardım - F10 Çıkış";
    // Centred horizontally in the footnote band, which starts at row 240.
    note.draw(help, (650 - note.width(remark)) / 2, 266, remark, rgb(0x3A4A5E));
    return help;
}

IconPicture make_icon(const Canvas& panorama)
{
    IconPicture icon{Canvas(48, 48), {}};
    // Radius 23 about (24, 24) leaves a 1 px margin inside the 48x48 picture.
    draw_globe(icon.colours, panorama, 24, 24, 23);
    icon.opaque.resize(48 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double dx = x + 0.5 - 24, dy = y + 0.5 - 24;
            // A pixel is opaque when its centre lies within 23.2 of the middle; at row 24, column
            // 0 (dx = -23.5) is transparent and column 1 (dx = -22.5) is opaque.
            icon.opaque[std::size_t(y * 48 + x)] = dx * dx + dy * dy < 23.2 * 23.2;
        }
    return icon;
}

}  // namespace tavolin::make_assets
