// GoogleTest's Notification, which only its own threading tests use, stood in for: the
// compiler's win32 thread model has no std::mutex for the real one. Our tests run on one
// thread and never use it.
#pragma once

namespace testing::internal {

class Notification {
 public:
  void Notify() {}
  void WaitForNotification() {}
};

}  // namespace testing::internal
