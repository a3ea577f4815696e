// The run-time lookup of the 9x screen-saver password services, as Wine offers them: mpr.dll
// with a PwdChangePasswordA that does nothing, and no password.cpl, which makes the shell's
// call raise error 48. (A library without the entry point is met by tools/test-wine.sh.)
#include "platform/windows/screen_saver_password.h"
#include "shell/password_services.h"
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

namespace {

using tavolin::windows::ServiceLookup;

TEST(PasswordServices, LookupFindsWhatTheSystemHas) {
  const auto change = tavolin::windows::find_PwdChangePasswordA();
  EXPECT_EQ(change.lookup, ServiceLookup::found);
  EXPECT_NE(change.proc, nullptr);
  const auto verify = tavolin::windows::find_VerifyScreenSavePwd();
  EXPECT_EQ(verify.lookup, ServiceLookup::library_missing);
  EXPECT_EQ(verify.proc, nullptr);
  // A second lookup answers the same, from the library kept loaded.
  EXPECT_EQ(tavolin::windows::find_PwdChangePasswordA().proc, change.proc);
}

TEST(PasswordServices, CallsGoThroughOrRaiseTheLookupsError) {
  EXPECT_EQ(PwdChangePasswordA("SCRSAVE", nullptr, 0, nullptr), 0u);
  try {
    VerifyScreenSavePwd(nullptr);
    ADD_FAILURE() << "no run-time error";
  } catch (const toolkit::RuntimeError& e) {
    EXPECT_EQ(e.number(), 48);
  }
}

}  // namespace
