// The character rules of convert/character_length against the client
// library's own PQmblen, for every encoding the library knows, every lead
// byte and every byte after it.
#include "convert/character_length.h"

#include <gtest/gtest.h>

#include <string>

#include "libpq/loader.h"
#include "port/platform.h"

namespace bwk {
namespace {

using MblenFn = int (*)(const char*, int);
using EncodingNameFn = const char* (*)(int);
using ValidServerEncodingFn = int (*)(int);

// The client library the driver would load, opened apart with the three
// entry points the test compares against.
class ClientLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const Result<std::string> path = FindLibpq(LibpqFileName);
    ASSERT_TRUE(path.Ok()) << path.Failure().Message();
    library_ = platform::OpenLibrary(*path);
    ASSERT_NE(library_, nullptr) << platform::LibraryErrorText();
    mblen_ = reinterpret_cast<MblenFn>(platform::LibrarySymbol(library_, "PQmblen"));
    name_ =
        reinterpret_cast<EncodingNameFn>(platform::LibrarySymbol(library_, "pg_encoding_to_char"));
    serverEncoding_ = reinterpret_cast<ValidServerEncodingFn>(
        platform::LibrarySymbol(library_, "pg_valid_server_encoding_id"));
    ASSERT_TRUE(mblen_ && name_ && serverEncoding_);
  }
  void TearDown() override {
    if (library_) platform::CloseLibrary(library_);
  }

  platform::LibraryHandle library_ = nullptr;
  MblenFn mblen_ = nullptr;
  EncodingNameFn name_ = nullptr;
  ValidServerEncodingFn serverEncoding_ = nullptr;
};

TEST_F(ClientLibrary, EveryClientOnlyEncodingCutsCharactersAsPQmblenDoes) {
  int clientOnly = 0;
  // The library numbers its encodings from 0; an unknown number's name is "".
  for (int id = 0; id < 64; ++id) {
    const std::string name = name_(id);
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    const CharacterRule rule = CharacterRuleOf(name);
    if (serverEncoding_(id)) {
      // The server's own encodings keep bytes below 0x80 for ASCII alone.
      EXPECT_EQ(rule, CharacterRule::kSingleByte);
      continue;
    }
    if (name == "SQL_ASCII") continue;
    bool multiByte = false;
    for (int lead = 0; lead < 256; ++lead) {
      for (int second = 0; second < 256; ++second) {
        const char bytes[3] = {static_cast<char>(lead), static_cast<char>(second), '\0'};
        const int expected = mblen_(bytes, id);
        multiByte = multiByte || expected > 1;
        // Followed by two more bytes, so that no character is cut short.
        const std::string text = std::string(bytes, 2) + "\xA1\xA1";
        ASSERT_EQ(CharacterLength(rule, text), static_cast<std::size_t>(expected))
            << "lead " << lead << " second " << second;
      }
    }
    if (multiByte) ++clientOnly;
  }
  // SJIS, SHIFT_JIS_2004, BIG5, GBK, UHC, GB18030 and JOHAB.
  EXPECT_EQ(clientOnly, 7);
}

TEST(CharacterLength, NamesAndAliasesInAnyCase) {
  const struct {
    const char* name;
    CharacterRule rule;
  } cases[] = {
      {"SJIS", CharacterRule::kSjis},           {"Shift_JIS", CharacterRule::kSjis},
      {"SHIFT_JIS_2004", CharacterRule::kSjis}, {"win932", CharacterRule::kSjis},
      {"BIG5", CharacterRule::kTwoByte},        {"WIN950", CharacterRule::kTwoByte},
      {"GBK", CharacterRule::kTwoByte},         {"Windows936", CharacterRule::kTwoByte},
      {"UHC", CharacterRule::kTwoByte},         {"GB18030", CharacterRule::kGb18030},
      {"johab", CharacterRule::kJohab},         {"UTF8", CharacterRule::kSingleByte},
      {"EUC_JP", CharacterRule::kSingleByte},   {"", CharacterRule::kSingleByte},
      {"sjis2", CharacterRule::kSingleByte},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterRuleOf(c.name), c.rule) << c.name;
}

TEST(CharacterLength, ACharacterCutByTheEndEndsThere) {
  EXPECT_EQ(CharacterLength(CharacterRule::kSjis, ""), 0u);
  EXPECT_EQ(CharacterLength(CharacterRule::kSjis, "\x83"), 1u);
  EXPECT_EQ(CharacterLength(CharacterRule::kGb18030, "\x81\x30\x8B"), 3u);
  EXPECT_EQ(CharacterLength(CharacterRule::kJohab, "\x8F\xA1"), 2u);
  EXPECT_EQ(CharacterLength(CharacterRule::kSingleByte, "\x83\x5C"), 1u);
}

}  // namespace
}  // namespace bwk
