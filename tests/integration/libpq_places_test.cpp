// Where the driver looks for the client library, seen from a host: beside the
// driver's own file first, and never in the host's current directory. Each
// case loads its own copy of the driver, so that each searches afresh.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "dbxpress.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

namespace fs = std::filesystem;

// A shared object of this machine that is not libpq: the C library.
fs::path NotLibpq() {
  void* handle = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    throw std::runtime_error("the C library is not loaded");
  }
  fs::path path = fs::canonical(map->l_name);
  ::dlclose(handle);
  return path;
}

fs::path DriverFile() {
  const char* path = std::getenv("BWK_DRIVER_PATH");
  return path && *path ? path : BWK_DRIVER_PATH;
}

class LibpqPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bwk-places-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    saved_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(root_);
  }

  // Connects through a copy of the driver placed in `directory` (a copy of
  // its own, so the loader in it has searched nothing yet). The copy stays
  // loaded: unloading it is not what this test is about.
  SQLResult ConnectThroughCopyIn(const fs::path& directory, std::string& error) {
    fs::create_directories(directory);
    const fs::path copy = directory / "libdbexpbwk.so";
    fs::copy_file(DriverFile(), copy);
    void* lib = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw std::runtime_error(::dlerror());
    auto entry = reinterpret_cast<GetSQLDriverFunc>(::dlsym(lib, "getSQLDriverPOSTGRESQL"));
    Held<ISQLDriver> driver;
    Held<ISQLConnection> conn;
    if (entry("libpq.so.5", "", driver.Out()) != SQL_SUCCESS ||
        driver->getSQLConnection(conn.Out()) != SQL_SUCCESS) {
      throw std::runtime_error("no connection object");
    }
    const SQLResult rc =
        conn->connect(Env().ServerName().c_str(), Env().passuser.c_str(), Env().password.c_str());
    error = ErrorText(conn.get());
    return rc;
  }

  fs::path root_;
  fs::path saved_;
};

TEST_F(LibpqPlacesTest, ALibraryPlantedInTheCurrentDirectoryIsNotLoaded) {
  fs::create_directories(root_ / "work");
  fs::copy_file(NotLibpq(), root_ / "work" / "libpq.so.5");
  fs::current_path(root_ / "work");
  std::string error;
  EXPECT_EQ(ConnectThroughCopyIn(root_ / "driver", error), SQL_SUCCESS) << error;
}

TEST_F(LibpqPlacesTest, TheLibraryBesideTheDriverDecides) {
  // A file called libpq.so.5 beside the driver is its first candidate: this
  // one is no client library, so the connect fails though the system has one.
  fs::create_directories(root_ / "driver");
  fs::copy_file(NotLibpq(), root_ / "driver" / "libpq.so.5");
  std::string error;
  EXPECT_EQ(ConnectThroughCopyIn(root_ / "driver", error), SQL_ERROR);
  EXPECT_NE(error.find("libpq.so.5"), std::string::npos) << error;
}

}  // namespace
}  // namespace bwk::test
