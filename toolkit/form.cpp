// Forms: the top-level window of each form, its load/show/unload lifecycle, its events
// (each run guarded), its place and size in twips, and the program's list of forms with
// the active form, which decides Form_Activate and Form_Deactivate.
#include "toolkit/form.h"

#include "toolkit/app.h"
#include "toolkit/forms_internal.h"
#include "toolkit/gdi_internal.h"
#include "toolkit/picture.h"
#include "toolkit/picture_box.h"
#include "toolkit/runtime_error.h"
#include "toolkit/screen.h"
#include "toolkit/timer.h"

#include <algorithm>
#include <utility>

namespace toolkit {
namespace {

// The toolkit's table of forms: every form object of the program, the order in which
// forms were first loaded (for Form_Terminate) and the program's active form.
struct FormTable {
  std::vector<Form*> forms;
  std::vector<Form*> load_order;
  Form* active = nullptr;
  // Set by the first Load of any form, so only one TaskVisible listener is registered; that
  // listener reaches every form in the table, and forms without a window ignore it.
  bool task_visible_listener = false;
};

// A function-local static, so the table exists before the first Form constructor runs, even for a
// form that is itself a static object.
FormTable& form_table() {
  static FormTable table;
  return table;
}

constexpr DWORD kSizableStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A value outside the three borders falls through to the sizable style, like Sizable. Every style
// includes WS_CLIPCHILDREN, so the form's own painting leaves its picture boxes' windows alone.
DWORD style_of(FormBorder border) {
  switch (border) {
    case FormBorder::None:
      return WS_POPUP | WS_CLIPCHILDREN;
    case FormBorder::FixedSingle:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    case FormBorder::Sizable:
      break;
  }
  return kSizableStyle | WS_CLIPCHILDREN;
}

// WS_EX_APPWINDOW puts the window in the task list; WS_EX_TOOLWINDOW keeps it out.
DWORD ex_style_of(bool in_task_list) { return in_task_list ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW; }

int twips_to_pixels_x(double twips) { return ToPixels(twips, ScaleMode::Twips, detail::TwipsPerPixelX()); }
int twips_to_pixels_y(double twips) { return ToPixels(twips, ScaleMode::Twips, detail::TwipsPerPixelY()); }

// Zero is allowed; only a negative size raises an invalid property value.
void require_size(double value) {
  if (value < 0) raise_error(error::invalid_property_value);
}

// The icon planes CreateIcon takes: 32-bit BGRA rows, and a 1-bit mask whose rows are
// padded to 16 bits (1 = transparent).
struct IconPlanes {
  std::vector<BYTE> and_plane;
  std::vector<BYTE> xor_plane;
};

// Example: a 20-pixel-wide icon has a mask stride of (20 + 15) / 16 * 2 = 4 bytes. A transparent
// pixel at x = 9 sets bit 0x80 >> 1 = 0x40 in byte y * 4 + 1, and its alpha becomes 0. With an
// empty mask every pixel is opaque.
IconPlanes icon_planes(const Picture& picture) {
  const auto width = static_cast<std::size_t>(picture.width);
  const auto height = static_cast<std::size_t>(picture.height);
  const std::size_t mask_stride = (width + 15) / 16 * 2;
  IconPlanes planes{std::vector<BYTE>(mask_stride * height, 0), std::vector<BYTE>(width * height * 4, 0)};
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t pixel = y * width + x;
      const bool transparent = !picture.mask.empty() && picture.mask[pixel] != 0;
      BYTE* out = &planes.xor_plane[pixel * 4];
      out[0] = picture.bgr[pixel * 3];
      out[1] = picture.bgr[pixel * 3 + 1];
      out[2] = picture.bgr[pixel * 3 + 2];
      out[3] = transparent ? 0 : 255;
      if (transparent) planes.and_plane[y * mask_stride + x / 8] |= static_cast<BYTE>(0x80u >> (x % 8));
    }
  }
  return planes;
}

}  // namespace

namespace detail {
// CS_OWNDC gives each window its own device context. No background brush is set, so painting the
// background is left to the window procedure.
ATOM RegisterWindowClass(const char* name, WNDPROC procedure, HCURSOR cursor) {
  WNDCLASSA window_class{};
  window_class.style = CS_OWNDC;
  window_class.lpfnWndProc = procedure;
  window_class.hCursor = cursor;
  window_class.lpszClassName = name;
  return RegisterClassA(&window_class);
}
}  // namespace detail

// The form passes itself as its own owner form. Entering the table is what lets FormOf route
// window messages to it.
Form::Form(FormSettings settings) : Container(*this, settings.scale_mode), settings_(std::move(settings)) {
  form_table().forms.push_back(this);
}

// Leaving the table first means any message sent during the window's destruction goes to
// DefWindowProcA.
Form::~Form() {
  FormTable& table = form_table();
  std::erase(table.forms, this);
  std::erase(table.load_order, this);
  if (table.active == this) table.active = nullptr;
  // The controls (members of the derived form) have already taken their windows away.
  DestroyFormWindow();
}

// --- lifecycle ---

void Form::Load() {
  // loading_ stops a re-entrant Load, for example Form_Load reading Left. loaded_ is set before
  // Form_Load, so property calls made inside the event see a loaded form, and resize events stay
  // suppressed until loading_ clears.
  if (loaded_ || loading_) return;
  loading_ = true;
  MakeWindow();
  CreateChildWindows();
  loaded_ = true;
  FormTable& table = form_table();
  // ever_loaded_ keeps a form from entering load_order twice across unload and reload;
  // TerminateLoadedForms resets it.
  if (!ever_loaded_) {
    ever_loaded_ = true;
    table.load_order.push_back(this);
  }
  if (!table.task_visible_listener) {
    table.task_visible_listener = true;
    App::on_TaskVisible_changed([](bool task_visible) {
      for (Form* form : form_table().forms) form->ApplyTaskVisible(task_visible);
    });
  }
  // Timers start before Form_Load runs.
  for (Timer* timer : timers_) timer->Start();
  run_guarded([this] { Form_Load(); });
  loading_ = false;
}

HWND Form::MakeWindow() {
  if (hwnd_ == nullptr) CreateFormWindow();
  return hwnd_;
}

// Showing an already visible form only brings it to the front, with no resize or activate event.
void Form::Show() {
  Load();
  if (!loaded_) return;  // the load event unloaded the form
  if (IsWindowVisible(hwnd_)) {
    SetForegroundWindow(hwnd_);
    return;
  }
  // Whatever the showing itself reports (size, activation) waits until the resize event,
  // which comes first after every showing.
  showing_ = true;
  // While showing_ is set, WM_SIZE raises nothing and WM_ACTIVATE only notes the activation.
  // Afterwards Form_Resize runs exactly once, and last_client_size_ records the size so a later
  // WM_SIZE of the same size does not repeat it.
  activate_pending_ = false;
  ShowWindow(hwnd_, settings_.window_state == WindowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  showing_ = false;
  RECT client{};
  GetClientRect(hwnd_, &client);
  last_client_size_ = SIZE{client.right - client.left, client.bottom - client.top};
  run_guarded([this] { Form_Resize(); });
  // Form_Resize may have unloaded the form.
  if (!loaded_) return;
  // The activation was either noted during ShowWindow or the window was already active before the
  // show.
  if (activate_pending_ || GetActiveWindow() == hwnd_) {
    FocusFirstControl();
    Activated();
  }
}

// Hiding a form that was never loaded still loads it, so Form_Load runs.
void Form::Hide() {
  Load();
  if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
}

void Form::Unload() {
  // unloading_ stops Form_Unload from re-entering Unload. A nonzero cancel keeps the form loaded.
  // loaded_ can already be false if the window was destroyed inside the event.
  if (!loaded_ || unloading_) return;
  unloading_ = true;
  std::int16_t cancel = 0;
  run_guarded([this, &cancel] { Form_Unload(cancel); });
  unloading_ = false;
  if (cancel != 0 || !loaded_) return;
  // The form is cleared as the active form without raising Form_Deactivate. The controls' windows
  // go before the form's own window.
  for (Timer* timer : timers_) timer->Stop();
  FormTable& table = form_table();
  if (table.active == this) table.active = nullptr;
  DestroyChildWindows();
  DestroyFormWindow();
  loaded_ = false;
}

// Does not load the form.
bool Form::Visible() const { return hwnd_ != nullptr && IsWindowVisible(hwnd_) != FALSE; }

HWND Form::hWnd() {
  Load();
  return hwnd_;
}

// The caption is stored, so a window made later is created with it.
void Form::Caption(const std::string& caption) {
  settings_.caption = caption;
  if (hwnd_ != nullptr) SetWindowTextA(hwnd_, caption.c_str());
}

// --- place and size ---

RECT Form::OuterPixels() const {
  // Returns an all-zero rectangle when there is no window.
  RECT outer{};
  if (hwnd_ != nullptr) GetWindowRect(hwnd_, &outer);
  return outer;
}

void Form::SetOuterPixels(int left, int top, int width, int height) {
  // MoveWindow may already raise the resize through WM_SIZE; the size comparison keeps it to one
  // event per change.
  MoveWindow(hwnd_, left, top, width, height, TRUE);
  RaiseResizeIfChanged();
}

// Example: at 15 twips per pixel, a left edge at 100 pixels reads as 1500 twips.
double Form::Left() {
  Load();
  return OuterPixels().left * detail::TwipsPerPixelX();
}

double Form::Top() {
  Load();
  return OuterPixels().top * detail::TwipsPerPixelY();
}

double Form::Width() {
  Load();
  const RECT outer = OuterPixels();
  return (outer.right - outer.left) * detail::TwipsPerPixelX();
}

double Form::Height() {
  Load();
  const RECT outer = OuterPixels();
  return (outer.bottom - outer.top) * detail::TwipsPerPixelY();
}

// Each setter keeps the other three edges as the window has them now.
void Form::Left(double twips) {
  Load();
  const RECT outer = OuterPixels();
  SetOuterPixels(twips_to_pixels_x(twips), outer.top, outer.right - outer.left, outer.bottom - outer.top);
}

void Form::Top(double twips) {
  Load();
  const RECT outer = OuterPixels();
  SetOuterPixels(outer.left, twips_to_pixels_y(twips), outer.right - outer.left, outer.bottom - outer.top);
}

// Width and Height are the outer size, border and caption included; ScaleWidth and ScaleHeight
// measure the client area.
void Form::Width(double twips) {
  require_size(twips);
  Load();
  const RECT outer = OuterPixels();
  SetOuterPixels(outer.left, outer.top, twips_to_pixels_x(twips), outer.bottom - outer.top);
}

void Form::Height(double twips) {
  require_size(twips);
  Load();
  const RECT outer = OuterPixels();
  SetOuterPixels(outer.left, outer.top, outer.right - outer.left, twips_to_pixels_y(twips));
}

void Form::Move(double left, double top) {
  Load();
  const RECT outer = OuterPixels();
  SetOuterPixels(twips_to_pixels_x(left), twips_to_pixels_y(top), outer.right - outer.left, outer.bottom - outer.top);
}

void Form::Move(double left, double top, double width, double height) {
  require_size(width);
  require_size(height);
  Load();
  SetOuterPixels(twips_to_pixels_x(left), twips_to_pixels_y(top), twips_to_pixels_x(width),
                 twips_to_pixels_y(height));
}

// Given in the form's own scale mode, not in twips.
double Form::ScaleWidth() {
  Load();
  RECT client{};
  GetClientRect(hwnd_, &client);
  return FromPixels(client.right - client.left, settings_.scale_mode, detail::TwipsPerPixelX());
}

double Form::ScaleHeight() {
  Load();
  RECT client{};
  GetClientRect(hwnd_, &client);
  return FromPixels(client.bottom - client.top, settings_.scale_mode, detail::TwipsPerPixelY());
}

// --- the window ---

void Form::CreateFormWindow() {
  // Registered once per process, when the first form window is made.
  static const ATOM form_class =
      detail::RegisterWindowClass(detail::kFormClass, &FormEvents::Procedure, LoadCursorA(nullptr, IDC_ARROW));
  (void)form_class;
  const DWORD style = style_of(settings_.border);
  const DWORD ex_style = ex_style_of(settings_.show_in_taskbar && App::TaskVisible());
  // The stored width and height are taken as the client size, and AdjustWindowRectEx grows them by
  // the frame. Example: 4800 twips at 15 twips per pixel gives a 320-pixel client area, plus the
  // border.
  RECT outer{0, 0, twips_to_pixels_x(settings_.width), twips_to_pixels_y(settings_.height)};
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  int left = twips_to_pixels_x(settings_.left);
  int top = twips_to_pixels_y(settings_.top);
  // Centring overrides the stored left and top. Example: a 1024-pixel screen and a 330-pixel
  // window give left = 347.
  if (settings_.start_up_position == StartUpPosition::CenterScreen) {
    left = (Screen.PixelWidth() - width) / 2;
    top = (Screen.PixelHeight() - height) / 2;
  }
  hwnd_ = CreateWindowExA(ex_style, detail::kFormClass, settings_.caption.c_str(), style, left, top, width, height,
                          nullptr, nullptr, nullptr, nullptr);
  // A window that cannot be made is raised as out of memory.
  if (hwnd_ == nullptr) raise_error(error::out_of_memory);
  ApplyIcon();
}

void Form::ApplyIcon() {
  // The icon handle is kept in icon_ for DestroyFormWindow, and the same icon serves as both the
  // big and the small icon.
  if (settings_.icon.empty()) return;
  const Picture picture = LoadPicture(settings_.icon);
  const IconPlanes planes = icon_planes(picture);
  icon_ = CreateIcon(nullptr, picture.width, picture.height, 1, 32, planes.and_plane.data(), planes.xor_plane.data());
  if (icon_ == nullptr) return;
  SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}

void Form::DestroyFormWindow() {
  if (hwnd_ != nullptr) {
    HWND window = std::exchange(hwnd_, nullptr);  // no event reaches the form from here on
    DestroyWindow(window);
  }
  if (icon_ != nullptr) DestroyIcon(std::exchange(icon_, nullptr));
  // The remembered focus window belonged to the destroyed window, so it is dropped.
  focus_to_restore_ = nullptr;
}

void Form::ApplyTaskVisible(bool task_visible) {
  if (hwnd_ == nullptr) return;
  // A form is listed only when both the program and the form say so. Only the two task-list bits
  // change; the other extended styles stay as they are.
  const bool listed = task_visible && settings_.show_in_taskbar;
  const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_EXSTYLE));
  const DWORD changed = (ex_style & ~(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW)) | ex_style_of(listed);
  SetWindowLongA(hwnd_, GWL_EXSTYLE, static_cast<LONG>(changed));
}

// --- events from the window ---

void Form::RaiseResizeIfChanged() {
  // The event fires only for a shown, loaded form, outside Load and Show, and only when the client
  // size really changed since it was last reported.
  if (!loaded_ || loading_ || showing_ || hwnd_ == nullptr || !IsWindowVisible(hwnd_)) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const SIZE size{client.right - client.left, client.bottom - client.top};
  if (size.cx == last_client_size_.cx && size.cy == last_client_size_.cy) return;
  last_client_size_ = size;
  run_guarded([this] { Form_Resize(); });
}

// The active form is switched first. The previous form gets Form_Deactivate before this one gets
// Form_Activate, and only if it is still loaded.
void Form::Activated() {
  FormTable& table = form_table();
  Form* previous = table.active;
  if (previous == this) return;
  table.active = this;
  if (previous != nullptr && previous->loaded_) run_guarded([previous] { previous->Form_Deactivate(); });
  run_guarded([this] { Form_Activate(); });
}

void Form::ActivationChanged(bool active) {
  // Losing activation does nothing here; the next form's activation raises the old form's
  // Form_Deactivate.
  if (!active) return;
  if (showing_) {
    activate_pending_ = true;  // Show raises the activate event after the resize event
    return;
  }
  // The focus goes back to the control that had it last (a picture box notes it when it
  // gets the focus), or to the first control when there is none.
  const HWND focus = GetFocus();
  // Focus is restored only when it lies on the form itself or nowhere; a control that already has
  // the focus keeps it.
  if (focus == nullptr || focus == hwnd_) {
    const HWND restore = focus_to_restore_;
    if (restore != nullptr && IsWindow(restore) && IsWindowVisible(restore)) {
      ::SetFocus(restore);
    } else {
      FocusFirstControl();
    }
  }
  Activated();
}

void Form::FocusFirstControl() {
  // The visible picture box with the lowest tab index, anywhere on the form, takes the
  // focus when the form first shows, unless the focus already lies on the form.
  const HWND focus = GetFocus();
  // The search is depth-first through nested picture boxes. Boxes inside an invisible or
  // windowless box are skipped. On equal tab indexes the box found first wins, because the
  // comparison is strict.
  PictureBox* first = nullptr;
  std::vector<const Container*> pending{this};
  while (!pending.empty()) {
    const Container* container = pending.back();
    pending.pop_back();
    for (PictureBox* box : container->picture_boxes_) {
      if (box->hwnd_ == nullptr || !box->visible_) continue;
      if (box->hwnd_ == focus) return;
      if (first == nullptr || box->settings_.tab_index < first->settings_.tab_index) first = box;
      pending.push_back(box);
    }
  }
  if (first != nullptr) ::SetFocus(first->hwnd_);
}

// The whole client area is filled with the back colour and then the labels are drawn;
// WM_ERASEBKGND is skipped for this reason.
void Form::PaintForm() {
  PAINTSTRUCT paint{};
  HDC hdc = BeginPaint(hwnd_, &paint);
  RECT client{};
  GetClientRect(hwnd_, &client);
  {
    const detail::SolidBrush background(ResolveColor(settings_.back_color));
    FillRect(hdc, &client, background.get());
  }
  PaintLabels(hdc);
  EndPaint(hwnd_, &paint);
}

// A timer id that matches no timer of this form is ignored.
void Form::DispatchTimer(UINT_PTR id) {
  for (Timer* timer : timers_) {
    if (timer->Id() == id) {
      timer->Fire();
      return;
    }
  }
}

void Form::PreviewKey(std::int16_t& key_code, std::int16_t shift) {
  // key_code is passed by reference, so Form_KeyDown can change the key before the caller goes on
  // with it.
  if (settings_.key_preview) run_guarded([this, &key_code, shift] { Form_KeyDown(key_code, shift); });
}

void Form::WindowDestroyed() {
  // Something else destroyed the window: the form is no longer loaded and no event comes.
  // The picture boxes hear of their own windows' end through their own WM_DESTROY.
  for (Timer* timer : timers_) timer->Stop();
  FormTable& table = form_table();
  if (table.active == this) table.active = nullptr;
  // Only the form's state is cleared; DestroyWindow is not called again.
  hwnd_ = nullptr;
  loaded_ = false;
}

// --- the window procedure and the program's view of its forms ---

Form* FormEvents::FormOf(HWND hwnd) {
  // This is a linear search. It returns null while CreateWindowExA runs, before hwnd_ is set, and
  // after DestroyFormWindow has cleared hwnd_, so those messages get default handling.
  if (hwnd == nullptr) return nullptr;
  for (Form* form : form_table().forms) {
    if (form->hwnd_ == hwnd) return form;
  }
  return nullptr;
}

LRESULT CALLBACK FormEvents::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Form* form = FormOf(hwnd);
  if (form == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      form->PaintForm();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole client area
    case WM_SIZE:
      form->RaiseResizeIfChanged();
      return 0;
    case WM_ACTIVATE: {
      // Default handling runs first and moves the focus onto the window; ActivationChanged then
      // passes the focus on to a control.
      const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
      form->ActivationChanged(LOWORD(wParam) != WA_INACTIVE);
      return result;
    }
    case WM_CLOSE:
      // Unload replaces the default close, so Form_Unload can cancel it. If the unload goes ahead,
      // Unload destroys the window itself.
      form->Unload();
      return 0;
    case WM_TIMER:
      form->DispatchTimer(wParam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Keys that reach the form itself (no control has the focus).
      std::int16_t key_code = static_cast<std::int16_t>(wParam & 0xFFFF);
      const std::int16_t shift = detail::ShiftState();
      run_guarded([form, &key_code, shift] { form->Form_KeyDown(key_code, shift); });
      // System keys still go on to default handling, so Alt combinations such as the system menu
      // keep working.
      return message == WM_SYSKEYDOWN ? DefWindowProcA(hwnd, message, wParam, lParam) : 0;
    }
    case WM_DESTROY:
      // This is reached only when something other than DestroyFormWindow destroys the window,
      // since that function clears hwnd_ first.
      form->WindowDestroyed();
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

bool FormEvents::AnyLoaded() {
  return std::ranges::any_of(form_table().forms, [](const Form* form) { return form->Loaded(); });
}

// Lists only loaded forms that have a window, in table order.
std::vector<HWND> FormEvents::LoadedWindows() {
  std::vector<HWND> windows;
  for (const Form* form : form_table().forms) {
    if (form->Loaded() && form->hwnd_ != nullptr) windows.push_back(form->hwnd_);
  }
  return windows;
}

void FormEvents::TerminateLoadedForms() {
  // load_order is emptied before any event runs, so a form loaded during Form_Terminate starts a
  // fresh list and comes back next time. Forms end in the order they were first loaded.
  const std::vector<Form*> forms = std::exchange(form_table().load_order, {});
  for (Form* form : forms) {
    form->ever_loaded_ = false;
    run_guarded([form] { form->Form_Terminate(); });
  }
}

}  // namespace toolkit
