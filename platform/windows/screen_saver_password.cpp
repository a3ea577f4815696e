// Windows only: the run-time lookup of the 9x screen-saver password services in mpr.dll and
// password.cpl (LoadLibraryA, GetProcAddress). Each library is loaded at the first lookup
// that finds it and freed when the process ends.
#include "platform/windows/screen_saver_password.h"

namespace tavolin::windows {
namespace {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* name) : module_(LoadLibraryA(name)) {}
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

template <class Proc>
ServiceEntry<Proc> find_entry(const LoadedLibrary& library, const char* entry_name) {
  if (library.get() == nullptr) return {ServiceLookup::library_missing, nullptr};
  const FARPROC address = GetProcAddress(library.get(), entry_name);
  if (address == nullptr) return {ServiceLookup::entry_missing, nullptr};
  // Through the generic function-pointer type, which casts to any other without a warning.
  return {ServiceLookup::found, reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(address))};
}

}  // namespace

ServiceEntry<PwdChangePasswordProc> find_PwdChangePasswordA() {
  static const LoadedLibrary mpr("mpr.dll");
  return find_entry<PwdChangePasswordProc>(mpr, "PwdChangePasswordA");
}

ServiceEntry<VerifyScreenSavePwdProc> find_VerifyScreenSavePwd() {
  static const LoadedLibrary password_cpl("password.cpl");
  return find_entry<VerifyScreenSavePwdProc>(password_cpl, "VerifyScreenSavePwd");
}

}  // namespace tavolin::windows
