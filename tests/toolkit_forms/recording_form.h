// A form for the tests that writes each of its events into a log ("Load", "Resize" ...),
// prefixed with its name when it has one, and lets a test act inside the load and unload
// events.
#pragma once

#include "toolkit/form.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace forms_test {

using EventLog = std::vector<std::string>;

class RecordingForm : public toolkit::Form {
 public:
  RecordingForm(toolkit::FormSettings settings, EventLog& log, std::string name = {})
      : Form(std::move(settings)), log_(log), name_(std::move(name)) {}

  std::function<void()> on_load;
  std::int16_t cancel_unload = 0;  // what the unload event leaves in Cancel

 protected:
  void Form_Load() override {
    note("Load");
    if (on_load) on_load();
  }
  void Form_Activate() override { note("Activate"); }
  void Form_Deactivate() override { note("Deactivate"); }
  void Form_Resize() override { note("Resize"); }
  void Form_Unload(std::int16_t& Cancel) override {
    note("Unload");
    Cancel = cancel_unload;
  }
  void Form_Terminate() override { note("Terminate"); }

 private:
  void note(const std::string& event) { log_.push_back(name_.empty() ? event : name_ + ":" + event); }

  EventLog& log_;
  std::string name_;
};

// A borderless form at a fixed place on the screen, in twips at 15 per pixel.
inline toolkit::FormSettings plain_form(double left_px = 40, double top_px = 40, double width_px = 300,
                                        double height_px = 200) {
  return toolkit::FormSettings{.caption = "toolkit forms test",
                               .border = toolkit::FormBorder::None,
                               .back_color = RGB(255, 255, 255),
                               .left = left_px * 15,
                               .top = top_px * 15,
                               .width = width_px * 15,
                               .height = height_px * 15};
}

}  // namespace forms_test
