// kernel32's mutexes: CreateMutexA, WaitForSingleObject, ReleaseMutex. A named mutex is
// shared by every process of the user on the same display (Windows' session namespace),
// through flock(2) on a lock file in the user's private lock folder; inside the process a
// mutex belongs to one thread at a time and may be taken again by it (a count). A process
// that ends gives its mutexes up. Handles are the values 2 modulo 4, so they never meet the
// file handles of files.cpp (0 modulo 4), which hands a mutex handle's CloseHandle on here.
#include "platform/x11/api_kernel32.h"
#include "platform/x11/display.h"
#include "platform/x11/never_destroyed.h"
#include "platform/x11/paths.h"
#include "platform/x11/sync.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tavolin::x11 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto lock_poll_interval = std::chrono::milliseconds(10);

class Mutex {
 public:
  explicit Mutex(UniqueFd lock_file) : lock_file_(std::move(lock_file)) {}

  DWORD wait(DWORD milliseconds) {
    const auto deadline = milliseconds == INFINITE ? Clock::time_point::max()
                                                   : Clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock guard(state_);
    const auto me = std::this_thread::get_id();
    if (owner_ == me) {
      ++depth_;
      return WAIT_OBJECT_0;
    }
    const auto free = [&] { return depth_ == 0; };
    if (milliseconds == INFINITE) {
      released_.wait(guard, free);
    } else if (!released_.wait_until(guard, deadline, free)) {
      return WAIT_TIMEOUT;
    }
    owner_ = me;  // held against the other threads while the other processes are waited for
    depth_ = 1;
    guard.unlock();
    const bool taken = take_across_processes(deadline);
    guard.lock();
    if (taken) return WAIT_OBJECT_0;
    give_up_locked();
    return WAIT_TIMEOUT;
  }

  bool release() {
    const std::lock_guard guard(state_);
    if (owner_ != std::this_thread::get_id()) return false;
    if (--depth_ > 0) return true;
    // What this process asked of the display while it held the mutex (a window made and
    // named) has been done before the next owner looks: Windows makes windows at once.
    if (lock_file_.valid() && display_is_open()) XSync(display(), False);
    if (lock_file_.valid()) ::flock(lock_file_.get(), LOCK_UN);
    give_up_locked();
    return true;
  }

 private:
  bool take_across_processes(Clock::time_point deadline) {
    if (!lock_file_.valid()) return true;
    if (deadline == Clock::time_point::max()) {
      while (::flock(lock_file_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
      }
      return true;
    }
    for (;;) {
      if (::flock(lock_file_.get(), LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(lock_poll_interval);
    }
  }

  void give_up_locked() {
    owner_ = std::thread::id();
    depth_ = 0;
    released_.notify_all();
  }

  UniqueFd lock_file_;  // invalid for a mutex without a name, which serves this process only
  std::mutex state_;
  std::condition_variable released_;
  std::thread::id owner_;
  unsigned depth_ = 0;
};

struct MutexTable {
  std::mutex guard;
  std::map<std::uintptr_t, std::shared_ptr<Mutex>> handles;
  std::map<std::string, std::weak_ptr<Mutex>> named;  // by lock file name
  std::uintptr_t next = 0x2;
};

MutexTable& mutexes() {
  static NeverDestroyed<MutexTable> table;
  return table.get();
}

std::shared_ptr<Mutex> mutex_of(HANDLE handle) {
  MutexTable& table = mutexes();
  const std::lock_guard guard(table.guard);
  const auto found = table.handles.find(reinterpret_cast<std::uintptr_t>(handle));
  return found == table.handles.end() ? nullptr : found->second;
}

// Letters, digits, '-' and '_' as they are; every other byte as %XX.
std::string file_name_part(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string part;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        byte == '-' || byte == '_') {
      part += c;
    } else {
      part += '%';
      part += hex[byte >> 4];
      part += hex[byte & 0xF];
    }
  }
  return part;
}

// The display this process shows on, without a screen number (":1.0" and ":1" are one).
std::string display_key() {
  const char* const value = std::getenv("DISPLAY");
  std::string name = value != nullptr ? value : "";
  const auto colon = name.rfind(':');
  if (const auto dot = name.rfind('.'); colon != std::string::npos && dot != std::string::npos && dot > colon)
    name.resize(dot);
  return name;
}

// The lock file of a mutex name: "Local\" and "Global\" name the one namespace of the user on
// this display.
std::string lock_file_name(std::string_view name) {
  for (const std::string_view prefix : {"Local\\", "Global\\"}) {
    if (name.starts_with(prefix)) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  return "mutex." + file_name_part(display_key()) + "." + file_name_part(name);
}

// The user's lock folder: $TAVOLIN_LOCK_DIR, else $XDG_RUNTIME_DIR/tavolin/locks, else
// ~/.cache/tavolin/locks.
UniqueFd open_lock_file(const std::string& file_name) {
  const std::string folder = user_path("TAVOLIN_LOCK_DIR", "XDG_RUNTIME_DIR", ".cache", "tavolin/locks");
  if (!make_private_folders(folder)) return UniqueFd();
  const std::string path = folder + "/" + file_name;
  UniqueFd file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  struct stat info{};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    if (file.valid()) errno = EACCES;
    return UniqueFd();
  }
  return file;
}

}  // namespace

bool close_sync_handle(HANDLE handle) {
  MutexTable& table = mutexes();
  const std::lock_guard guard(table.guard);
  return table.handles.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
}

}  // namespace tavolin::x11

using tavolin::x11::mutexes;

// A mutex this process already has open by the name is the same mutex (ERROR_ALREADY_EXISTS);
// whether another process has it open is not known here, so that case reports ERROR_SUCCESS.
// With initialOwner the caller takes the mutex when it is free at once.
HANDLE CreateMutexA(LPVOID /*security*/, BOOL initialOwner, LPCSTR name) {
  auto& table = mutexes();
  std::shared_ptr<tavolin::x11::Mutex> mutex;
  bool existed = false;
  HANDLE handle = nullptr;
  {
    const std::lock_guard guard(table.guard);
    std::string file_name;
    if (name != nullptr && *name != '\0') {
      file_name = tavolin::x11::lock_file_name(name);
      mutex = table.named[file_name].lock();
      existed = mutex != nullptr;
    }
    if (!mutex) {
      tavolin::x11::UniqueFd lock_file;
      if (!file_name.empty()) {
        lock_file = tavolin::x11::open_lock_file(file_name);
        if (!lock_file.valid()) {
          SetLastError(errno == 0 ? ERROR_ACCESS_DENIED : tavolin::x11::windows_error_from_errno(errno));
          return nullptr;
        }
      }
      mutex = std::make_shared<tavolin::x11::Mutex>(std::move(lock_file));
      if (!file_name.empty()) table.named[file_name] = mutex;
    }
    table.next += 4;
    table.handles.emplace(table.next, mutex);
    handle = reinterpret_cast<HANDLE>(table.next);
  }
  if (initialOwner) mutex->wait(0);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// A mutex given up by a process that ended is taken as a free one (WAIT_OBJECT_0).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const auto mutex = tavolin::x11::mutex_of(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return mutex->wait(milliseconds);
}

BOOL ReleaseMutex(HANDLE handle) {
  const auto mutex = tavolin::x11::mutex_of(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mutex->release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
