// connect when the loader found a client library file and refused it: the
// text is the one hosts know for a missing library, followed by the
// loader's reason, so that a refused file is not taken for a missing one.
// Each case runs in a fresh process (tests/probe/connect_probe.cpp), whose
// PATH leads the loader to the file first.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

namespace fs = std::filesystem;

const std::string kNotFound = "LIBPQ library [libpq.so.5] was not found.";

// The file of a library this process has loaded: libc.so.6, a shared object
// whose soname is not libpq's, or the libpq.so.5 the tests link.
std::string LoadedLibraryPath(const char* name) {
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    throw std::runtime_error(std::string(name) + " is not loaded");
  }
  std::string path = fs::canonical(map->l_name).string();
  ::dlclose(handle);
  return path;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the probe with PATH set to `directory` alone and no library path, and
// returns what it printed: the result code and the error text.
std::string Probe(const std::string& directory) {
  const char* driver = std::getenv("BWK_DRIVER_PATH");
  const std::string command = "env -u LD_LIBRARY_PATH PATH=" + Quoted(directory) + " " +
                              Quoted(BWK_CONNECT_PROBE_PATH) + " " +
                              Quoted(driver ? driver : BWK_DRIVER_PATH) + " " +
                              Quoted(Env().ServerName()) + " " + Quoted(Env().superuser);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("probe failed: " + output);
  }
  return output;
}

class LibpqRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bwkrefused.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File() const { return (dir_ / "libpq.so.5").string(); }

  fs::path dir_;
};

TEST_F(LibpqRefused, ConnectKeepsTheNotFoundTextAndAddsTheLoadersReason) {
  const struct Case {
    const char* what;
    std::string source;  // copied to libpq.so.5; empty: a text file
    std::string reason;  // what follows the not-found text
  } cases[] = {
      {"another library", LoadedLibraryPath("libc.so.6"),
       "LIBPQ library exists [" + File() +
           "] but it's not the right version. Please use the libpq from Brindlewick "
           "distribution."},
      {"libpq's name without its entry points", BWK_FAKE_LIBPQ_PATH,
       "Internal LIBPQ [" + File() + "] error. Probably the file is corrupt or is wrong one."},
      {"no library at all", "",
       "Internal LIBPQ [libpq.so.5] error. Probably the file is corrupt or is wrong one."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File());
    if (c.source.empty()) {
      std::ofstream(File()) << "not a library\n";
    } else {
      fs::copy_file(c.source, File());
    }
    EXPECT_EQ(Probe(dir_.string()), "65535\n" + kNotFound + " " + c.reason + "\n");
  }
  // A library the file needs is missing: the file was found, and the text
  // says so, naming the missing library with the system's reason.
  fs::remove(File());
  fs::copy_file(BWK_NEEDS_MISSING_PATH, File());
  const std::string reason =
      "libbwkmissing.so: cannot open shared object file: No such file or directory";
  EXPECT_EQ(Probe(dir_.string()),
            "65535\nLIBPQ library [" + File() +
                "] was found but could not be loaded: a library it needs, libbwkmissing.so, is "
                "missing (" +
                reason + ").\n");
  // The same process connects where the file is the client library.
  fs::remove(File());
  fs::copy_file(LoadedLibraryPath("libpq.so.5"), File());
  EXPECT_EQ(Probe(dir_.string()), "0\n\n");
}

}  // namespace
}  // namespace bwk::test
