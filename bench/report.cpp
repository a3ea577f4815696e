// The table of the benchmark figures (see report.h).
#include "bench/report.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

using Figures = std::map<std::string, double>;

// Gives nullopt for an absent key rather than 0, so every printer can tell "no figure" apart from
// a measured zero and show it as "-".
std::optional<double> find(const Figures& figures, const std::string& key) {
  const auto found = figures.find(key);
  if (found == figures.end()) return std::nullopt;
  return found->second;
}

// Formats with a printf format that takes one double; a missing value becomes "-". Text longer
// than 63 characters is cut off by snprintf.
std::string number(std::optional<double> value, const char* format) {
  if (!value) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

// One headline row: both sides, how tavolin stands to the floor, the target and the verdict.
// A ratio target compares tavolin / floor; an allowance target compares tavolin - floor.
struct Headline {
  std::string what;
  std::optional<double> tavolin;
  std::optional<double> floor;
  const char* unit;
  const char* format;
  // In ratio mode this is a multiplier: 1.3 means tavolin may take at most 1.3 times the floor. In
  // allowance mode it is an amount in the row's unit above the floor.
  double target;
  bool allowance;  // target is an amount above the floor, not a ratio
};

// Stand and verdict stay "-" and "no figures" unless both sides are present and, for a ratio row,
// the floor is positive, so a ratio never divides by a zero or negative floor.
void print_headline(const Headline& row) {
  std::string stand = "-";
  std::string verdict = "no figures";
  if (row.tavolin && row.floor && (row.allowance || *row.floor > 0)) {
    const double ratio = *row.tavolin / *row.floor;
    const double above = *row.tavolin - *row.floor;
    stand = row.allowance ? number(above, "%+.1f") + " " + row.unit : number(ratio, "%.2fx");
    // Ratio example, target 1.3: tavolin 260 ms against floor 200 ms gives 1.30, met. 286 ms gives
    // 1.43, and the verdict becomes "MISSED by 10%", from (1.43 / 1.3 - 1) * 100.
    const bool met = row.allowance ? above <= row.target : ratio <= row.target;
    verdict = met ? "met" : "MISSED";
    if (!met) {
      // Allowance example, target 16 MB: tavolin 120 against floor 100 is +20.0 MB, so the verdict
      // is "MISSED by 4.0 MB".
      verdict += row.allowance ? " by " + number(above - row.target, "%.1f") + " " + row.unit
                               : " by " + number((ratio / row.target - 1) * 100, "%.0f") + "%";
    }
  }
  // An allowance target uses the row's own format, as in "<= +16.0 MB"; a ratio target always uses
  // two decimals, as in "<= 1.30x".
  const std::string target = row.allowance ? "<= +" + number(row.target, row.format) + " " + row.unit
                                           : "<= " + number(row.target, "%.2fx");
  // These column widths must stay in step with the header line printed in print_headlines, or the
  // table no longer lines up.
  std::printf("%-38s %10s %10s  %-6s %11s  %-13s %s\n", row.what.c_str(), number(row.tavolin, row.format).c_str(),
              number(row.floor, row.format).c_str(), row.unit, stand.c_str(), target.c_str(), verdict.c_str());
}

// Prints a detail row indented by two spaces. Callers pass nullopt for a side that has no such
// figure, which then shows as "-".
void print_pair(const std::string& what, std::optional<double> tavolin, std::optional<double> floor,
                const char* format, const char* unit) {
  std::printf("  %-50s %10s %10s  %s\n", what.c_str(), number(tavolin, format).c_str(), number(floor, format).c_str(),
              unit);
}

// The part of the start-up that the listed phases leave: process, forms, windows, context.
std::optional<double> rest_of(const Figures& f, const std::string& who, const std::vector<std::string>& phases) {
  // A missing total makes the whole rest missing. A missing phase counts as 0 and so stays inside
  // the rest. Example: total 300, decode 120, upload 40, first frame 20 gives 120 ms.
  std::optional<double> rest = find(f, "startup." + who + ".total_ms");
  if (!rest) return rest;
  for (const std::string& phase : phases) *rest -= find(f, "startup." + who + "." + phase).value_or(0);
  return rest;
}

void print_headlines(const Figures& f) {
  std::printf("%-38s %10s %10s  %-6s %11s  %-13s %s\n", "", "tavolin", "floor", "", "tavolin is", "target",
              "verdict");
  // Start-up is judged as a ratio: tavolin may take up to 1.3 times as long as the floor from
  // process start to picture.
  print_headline({"start-up: process start to picture", find(f, "startup.tavolin.process_ms"),
                  find(f, "startup.floor.process_ms"), "ms", "%.1f", 1.3, false});
  // The keys match the form print_redraw_figures writes, such as "tavolin.redraw_1024x768_ms".
  for (const char* size : {"1024x768", "1920x1080"}) {
    print_headline({std::string("one redraw from the list, ") + size,
                    find(f, std::string("tavolin.redraw_") + size + "_ms"),
                    find(f, std::string("floor.redraw_") + size + "_ms"), "ms", "%.2f", 1.1, false});
  }
  // Memory is judged by allowance, not by ratio: up to 16 MB above the floor's peak.
  print_headline({"peak resident memory (VmHWM)", find(f, "idle.tavolin.peak_mb"), find(f, "idle.floor.peak_mb"),
                  "MB", "%.1f", 16, true});
  print_headline({"idle animation, 1024x768", find(f, "idle.tavolin.cpu_per_s"), find(f, "idle.floor.cpu_per_s"),
                  "CPU/s", "%.3f", 1.1, false});
  // Round trips are also an allowance: at most 0.05 more reply waits per tick than the floor.
  print_headline({"X round trips per idle tick", find(f, "idle.tavolin.reply_waits_per_tick"),
                  find(f, "idle.floor.reply_waits_per_tick"), "waits", "%.2f", 0.05, true});
}

void print_startup_phases(const Figures& f) {
  std::printf("\nstart-up phases, timed inside the process (median of %s runs)   tavolin      floor\n",
              number(find(f, "startup.runs"), "%.0f").c_str());
  // Looks up the same phase key under "startup.tavolin." and "startup.floor." for the two columns.
  const auto both = [&](const std::string& what, const std::string& key) {
    print_pair(what, find(f, "startup.tavolin." + key), find(f, "startup.floor." + key), "%.1f", "ms");
  };
  both("main to picture frame", "total_ms");
  both("decode the 2048x2048 panorama (tavolin: in the save)", "decode_2048_ms");
  print_pair("decode the other pictures shown", find(f, "startup.tavolin.decode_others_ms"), std::nullopt, "%.1f",
             "ms");
  print_pair("decode the panorama into the bitmap on drive C:", find(f, "startup.tavolin.save_ms"), std::nullopt,
             "%.1f", "ms");
  print_pair("read the bitmap back", find(f, "startup.tavolin.read_back_ms"), std::nullopt, "%.1f", "ms");
  both("upload the texture", "upload_ms");
  both("after the upload, to the picture frame", "first_frame_ms");
  // The two phase lists differ because the floor reports no decode_others, save or read_back
  // phases. Subtracting them from its total would change nothing anyway, since missing phases
  // count as 0.
  print_pair("the rest (forms, windows, GL context ...)",
             rest_of(f, "tavolin",
                     {"decode_2048_ms", "decode_others_ms", "save_ms", "read_back_ms", "upload_ms", "first_frame_ms"}),
             rest_of(f, "floor", {"decode_2048_ms", "upload_ms", "first_frame_ms"}), "%.1f", "ms");
  both("of it: display, window, GL context (floor)", "gl_setup_ms");
  print_pair("outside: process start to main", find(f, "startup.tavolin.process_loaded_ms"),
             find(f, "startup.floor.process_loaded_ms"), "%.1f", "ms");
  print_pair("outside: to the picture seen on the screen", find(f, "startup.tavolin.process_screen_ms"),
             find(f, "startup.floor.process_screen_ms"), "%.1f", "ms");
  print_pair("outside: to the first swap", find(f, "startup.tavolin.process_first_swap_ms"),
             find(f, "startup.floor.process_first_swap_ms"), "%.1f", "ms");
  print_pair("swaps up to the picture frame", find(f, "startup.tavolin.swaps_to_picture"), std::nullopt, "%.0f", "");
  std::printf("\nthe same work again in the warm process (memory touched before)      tavolin\n");
  // These figures exist only for tavolin, under keys with a "warm_" prefix, so the floor column is
  // always "-".
  const auto warm = [&](const std::string& what, const std::string& key) {
    print_pair(what, find(f, "startup.tavolin.warm_" + key), std::nullopt, "%.1f", "ms");
  };
  warm("decode the 2048x2048 panorama", "decode_2048_ms");
  warm("decode the panorama into the bitmap on drive C:", "save_ms");
  warm("read the bitmap back", "read_back_ms");
  warm("upload the texture (a new one)", "upload_ms");
  warm("the whole LoadGLTextures", "texture_load_ms");
}

void print_memory(const Figures& f) {
  std::printf("\nresident memory                                                  tavolin      floor\n");
  print_pair("before the bitmap (floor: after decoding)", find(f, "startup.tavolin.rss_before_save_mb"),
             find(f, "startup.floor.rss_after_decode_mb"), "%.1f", "MB");
  print_pair("after saving the bitmap", find(f, "startup.tavolin.rss_after_save_mb"), std::nullopt, "%.1f", "MB");
  print_pair("after reading it back", find(f, "startup.tavolin.rss_after_read_back_mb"), std::nullopt, "%.1f", "MB");
  print_pair("after the upload", find(f, "startup.tavolin.rss_after_upload_mb"),
             find(f, "startup.floor.rss_after_upload_mb"), "%.1f", "MB");
  print_pair("peak at the picture frame", find(f, "startup.tavolin.peak_at_first_frame_mb"),
             find(f, "startup.floor.peak_at_first_frame_mb"), "%.1f", "MB");
  print_pair("while turning: anonymous (heap, stacks)", find(f, "idle.tavolin.anon_mb"), find(f, "idle.floor.anon_mb"),
             "%.1f", "MB");
  print_pair("while turning: mapped files (libraries ...)", find(f, "idle.tavolin.file_mb"),
             find(f, "idle.floor.file_mb"), "%.1f", "MB");
}

void print_idle_and_redraw_details(const Figures& f) {
  std::printf("\nidle animation (median of %s runs, %s s windows)                  tavolin      floor\n",
              number(find(f, "idle.runs"), "%.0f").c_str(), number(find(f, "idle.window_s"), "%.0f").c_str());
  print_pair("frames per second", find(f, "idle.tavolin.fps"), find(f, "idle.floor.fps"), "%.1f", "");
  // CPU seconds per second divided by frames per second gives CPU seconds per frame, shown in ms.
  // For example, 0.12 CPU/s at 60 fps gives 2.00 ms. The result is missing when either figure is
  // missing or fps is not positive.
  const auto per_frame = [&](const std::string& who) -> std::optional<double> {
    const auto cpu = find(f, "idle." + who + ".cpu_per_s");
    const auto fps = find(f, "idle." + who + ".fps");
    if (!cpu || !fps || *fps <= 0) return std::nullopt;
    return *cpu / *fps * 1000;
  };
  print_pair("CPU milliseconds per frame", per_frame("tavolin"), per_frame("floor"), "%.2f", "ms");
  print_pair("X requests waiting for a reply, per tick", find(f, "idle.tavolin.reply_waits_per_tick"),
             find(f, "idle.floor.reply_waits_per_tick"), "%.2f", "");
  print_pair("X server CPU seconds per second", find(f, "idle.tavolin.xserver_cpu_per_s"),
             find(f, "idle.floor.xserver_cpu_per_s"), "%.3f", "");
  std::printf("\nredraws (median of the runs' medians)                             tavolin      floor\n");
  print_pair("pixel format: GLX framebuffer config id", find(f, "tavolin.config_id"), find(f, "floor.config_id"), "%.0f",
             "");
  // Builds keys such as "tavolin.redraw_1920x1080_p90_ms", matching the _p10_ms and _p90_ms names
  // from print_redraw_figures.
  for (const char* size : {"1024x768", "1920x1080"}) {
    for (const char* edge : {"p10", "p90"}) {
      const std::string suffix = std::string(size) + "_" + edge + "_ms";
      print_pair(std::string(size) + " " + edge, find(f, "tavolin.redraw_" + suffix), find(f, "floor.redraw_" + suffix),
                 "%.2f", "ms");
    }
  }
}

}  // namespace

// Splits the text on whitespace and takes each "key=value" word. Words without '=' are skipped,
// and so are values stod rejects (empty, non-numeric or out of range). stod reads a leading
// number, so "12ms" yields 12. For a repeated key, the last one wins.
std::map<std::string, double> ParseFigures(const std::string& text) {
  std::map<std::string, double> figures;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    try {
      figures[word.substr(0, equals)] = std::stod(word.substr(equals + 1));
    } catch (const std::exception&) {
      // not a number: not a figure
    }
  }
  return figures;
}

// Merges the files in the order given, so a key found in a later file overwrites an earlier one.
// The first unreadable file stops the run with 1 before anything is printed.
int PrintReport(const std::vector<std::string>& files) {
  Figures figures;
  for (const std::string& name : files) {
    std::ifstream file(name);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", name.c_str());
      return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    for (const auto& [key, value] : ParseFigures(text.str())) figures[key] = value;
  }
  // The machine figures are optional; any that are missing print as "-" in this header line.
  std::printf("tavolin against the floor, on Xvfb with Mesa llvmpipe: %s cores, load average %s at the start and %s "
              "at the end\n\n",
              number(find(figures, "machine.cores"), "%.0f").c_str(),
              number(find(figures, "machine.load_start"), "%.2f").c_str(),
              number(find(figures, "machine.load_end"), "%.2f").c_str());
  // The sections print in a fixed order: headlines with verdicts first, then start-up phases,
  // memory, and idle and redraw details.
  print_headlines(figures);
  print_startup_phases(figures);
  print_memory(figures);
  print_idle_and_redraw_details(figures);
  return 0;
}

}  // namespace bench
