// Runs under Wine: a DLL built with the cross toolchain loads, its __stdcall
// export is found by its plain name only, and calling it with the right
// convention gives the right answers (a caller that assumed cdecl would leave
// the stack unbalanced by 4 bytes per call).
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using ProbeWork = int(__stdcall*)(int);

class ExportProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("export_probe.dll");
    ASSERT_NE(module_, nullptr) << "LoadLibrary failed: " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(ExportProbe, ExportIsFoundByItsPlainNameOnly) {
  EXPECT_NE(GetProcAddress(module_, "probe_work"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "probe_work@4"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "_probe_work@4"), nullptr);
}

TEST_F(ExportProbe, StdcallExportRunsThreadsAndExceptionsInside) {
  auto work =
      reinterpret_cast<ProbeWork>(reinterpret_cast<void*>(GetProcAddress(module_, "probe_work")));
  ASSERT_NE(work, nullptr);
  struct Case {
    int n;
    int length;
  };
  for (const Case c :
       {Case{0, 1}, Case{8, 1}, Case{9, 2}, Case{-1, 1}, Case{-2, 2}, Case{2147483646, 10}}) {
    EXPECT_EQ(work(c.n), c.length) << "n = " << c.n;
  }
}

TEST(Toolchain, ExceptionsWorkInTheProgramToo) {
  EXPECT_THROW(throw std::runtime_error("x"), std::runtime_error);
}

}  // namespace
