// Objects live as long as someone holds them: a host may release in any
// order, and creating and releasing everything in a loop leaks nothing (the
// sanitized build checks leaks at exit).
#include <gtest/gtest.h>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/process_stats.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

// One round of everything a host makes, released in creation order, which
// is the order that would break objects that do not hold what they use.
void OneRound(bool connect) {
  ISQLDriver* driver = nullptr;
  ASSERT_EQ(DriverEntry()(nullptr, nullptr, &driver), SQL_SUCCESS);
  ISQLConnection* conn = nullptr;
  ASSERT_EQ(driver->getSQLConnection(&conn), SQL_SUCCESS);
  driver->_Release();
  if (connect) {
    ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS);
  }
  ISQLCommand* command = nullptr;
  ISQLMetaData* metadata = nullptr;
  ASSERT_EQ(conn->getSQLCommand(&command), SQL_SUCCESS);
  ASSERT_EQ(conn->getSQLMetaData(&metadata), SQL_SUCCESS);
  conn->_Release();
  if (connect) {
    ISQLCursor* cursor = nullptr;
    ASSERT_EQ(command->executeImmediate("select 1", &cursor), SQL_SUCCESS);
    command->_Release();
    command = nullptr;
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    std::int32_t value = 0, blank = 0;
    EXPECT_EQ(cursor->getLong(1, &value, &blank), SQL_SUCCESS);
    EXPECT_EQ(value, 1);
    cursor->_Release();
  }
  if (command) command->_Release();
  metadata->_Release();
}

TEST(Lifetime, CreatingAndReleasingEverythingKeepsMemoryFlat) {
  long afterWarmup = 0;
  for (int i = 0; i < 10000; ++i) {
    OneRound(/*connect=*/i % 100 == 0);
    if (i == 1000) afterWarmup = ResidentKilobytes();
  }
  long growth = ResidentKilobytes() - afterWarmup;
  if (kResidentSizeMeaningful) {
    EXPECT_LT(growth, 2048) << "kB grown over 9,000 rounds";
  }
}

TEST(Lifetime, ReleaseCountsAndQueryInterface) {
  auto conn = NewConnection();
  EXPECT_EQ(conn->_AddRef(), 2);
  EXPECT_EQ(conn->_Release(), 1);
  void* other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(conn->QueryInterface("any", &other), DBX_E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(conn->QueryInterface("any", nullptr), DBX_E_NOINTERFACE);
}

TEST(Lifetime, DriverOptionsAndNullOutputs) {
  auto driver = NewDriver();
  EXPECT_EQ(driver->SetOption(drvBlobSize, 65536), SQL_SUCCESS);
  std::int32_t blobSize = 0;
  std::int16_t length = 0;
  EXPECT_EQ(driver->GetOption(drvBlobSize, &blobSize, 4, &length), SQL_SUCCESS);
  EXPECT_EQ(blobSize, 65536);
  EXPECT_EQ(length, 4);
  std::int32_t untouched = 7;  // an option the driver does not have
  EXPECT_EQ(driver->GetOption(drvBlobSize + 1, &untouched, 4, &length), SQL_SUCCESS);
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(driver->getSQLConnection(nullptr), DBXERR_NOMEMORY);
  EXPECT_EQ(DriverEntry()("x", "y", nullptr), SQL_ERROR);
  // Two drivers are two objects.
  auto second = NewDriver();
  EXPECT_NE(driver.get(), second.get());
  EXPECT_EQ(second->GetOption(drvBlobSize, &blobSize, 4, &length), SQL_SUCCESS);
  EXPECT_EQ(blobSize, 0);
}

}  // namespace
}  // namespace bwk::test
