// State of the layer that lives until the process ends and is never torn down: the window,
// handle and connection tables must still answer when a static object of the program is
// destroyed after them, or when a library ends the process with exit(). The process's end
// gives their resources back. Internal to platform/x11.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace tavolin::x11 {

template <class T>
class NeverDestroyed {
 public:
  template <class... Args>
  explicit NeverDestroyed(Args&&... args) {
    std::construct_at(reinterpret_cast<T*>(storage_), std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;
  ~NeverDestroyed() = default;  // T's destructor never runs

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
};

}  // namespace tavolin::x11
