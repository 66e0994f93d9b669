/*
 * Checks how an ANSI code page becomes a server encoding name, whether an options string already
 * sets the client encoding, and where that encoding stands in the connection text.
 */
#include "convert/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "convert/server_name.h"

namespace bwk {
namespace {

TEST(CodePageTest, ServerEncodingOfEachAnsiCodePage) {
  // A code page with no matching encoding gives nullopt, as 437, 1259 and 0 do, not a nearby name.
  const std::pair<unsigned, std::optional<std::string_view>> cases[] = {
      {1252, "WIN1252"}, {1250, "WIN1250"},   {1251, "WIN1251"},    {1253, "WIN1253"},
      {1257, "WIN1257"}, {1258, "WIN1258"},   {874, "WIN874"},      {866, "WIN866"},
      {932, "SJIS"},     {936, "GBK"},        {949, "UHC"},         {950, "BIG5"},
      {65001, "UTF8"},   {437, std::nullopt}, {1259, std::nullopt}, {0, std::nullopt},
  };
  for (const auto& [codePage, encoding] : cases) {
    EXPECT_EQ(EncodingForCodePage(codePage), encoding) << codePage;
  }
}

TEST(CodePageTest, OptionsThatSetTheClientEncoding) {
  // Case and "-" for "_" make no difference to the name, so "-c Client-Encoding=win1251" counts as
  // setting it.
  const std::pair<std::string_view, bool> cases[] = {
      {"-c client_encoding=LATIN1", true},
      {"--client_encoding=UTF8", true},
      {"-c Client-Encoding=win1251", true},
      {"-c DateStyle=ISO", false},
      {"", false},
  };
  for (const auto& [options, sets] : cases) {
    EXPECT_EQ(OptionsSetClientEncoding(options), sets) << options;
  }
}

TEST(CodePageTest, TheEncodingIsTheLastSettingOfTheConnectionText) {
  ServerAddress a{"h", "5432", "db"};
  EXPECT_EQ(BuildConnectionText(a, "u", "", "", "WIN1252"),
            "host='h' port='5432' user='u' dbname='db' client_encoding='WIN1252'");
  // Without the last argument no client_encoding is written, and the empty arguments leave no
  // setting either.
  EXPECT_EQ(BuildConnectionText(a, "u", "", ""), "host='h' port='5432' user='u' dbname='db'");
}

}  // namespace
}  // namespace bwk
