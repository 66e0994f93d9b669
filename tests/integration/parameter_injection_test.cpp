// Hostile values sent as parameters are data and nothing else: each goes
// into an insert and comes back byte for byte, through the getters and as
// libpq reads it, and the table and the row beside them are intact.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"

namespace bwk::test {
namespace {

using P = HostParameter;

// Sends each value through one prepared insert, then reads it back by id through the driver and
// through libpq. HostileValues supplies the list, and both loops of the test use its order: entry
// i is stored under id i + 1, while id 0 belongs to a canary row written as plain SQL. Text and
// bytes are separate members because a text value cannot hold a zero byte; an empty optional is
// sent as NULL, which must stay distinct from the empty string.
struct Hostile {
  const char* what;
  std::optional<std::string> text;   // nullopt: NULL
  std::optional<std::string> bytes;  // nullopt: NULL
};

// Sizes above 256 repeat the sequence: 1 << 20 bytes hold it 4096 times. The string is created at
// full size, so the zero bytes count as content.
std::string EveryByte(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 256);
  return bytes;
}

// Appends whole pieces until the size is reached, then cuts the excess: "ab" with size 5 grows to
// "ababab" and ends as "ababa". The piece must not be empty, or the loop would not end.
std::string Repeated(const std::string& piece, std::size_t size) {
  std::string text;
  while (text.size() < size) text += piece;
  text.resize(size);
  return text;
}

std::vector<Hostile> HostileValues() {
  // Pasted into a quoted literal, the quote would close it, the drop would run as its own
  // statement and -- would hide the rest. The final checks on the table and its rows would then
  // fail.
  const std::string attack = "'; drop table param_inj; --";
  return {
      {"a quote", "'", "'"},
      {"doubled quotes", "''", "''"},
      {"a backslash", "\\", "\\"},
      {"a backslash and a quote", "\\'", "\\'"},
      {"the end of the statement", attack, attack},
      {"a dollar quote", "$$; drop table param_inj; $$", "$$"},
      {"markers", "? $1 ?::text", "?"},
      {"comments", "/* -- */ --\n*/", "--"},
      {"an escape literal", "E'\\x41' \\000", "E'\\\\'"},
      {"a quoted identifier", "\"param_inj\"\"", "\""},
      {"every byte", "every byte", EveryByte(256)},
      {"the empty value", "", ""},
      {"NULL", std::nullopt, std::nullopt},
      {"1 MB", Repeated(attack + " \\ $$ ? \" ", 1 << 20), EveryByte(1 << 20)},
  };
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // The unsigned type matters: where char is signed, bytes from 0x80 up would give a negative
  // index. Byte 0x0a gives digits 0 and 10, so "0a", the lowercase form that encode(..., 'hex')
  // returns.
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

TEST(ParameterInjection, HostileValuesAreStoredAndReadBackExactly) {
  auto conn = ConnectSuper();
  Execute(conn.get(),
          "drop table if exists param_inj; create table param_inj (id int primary key, t text, b "
          "bytea); insert into param_inj values (0, 'canary', '\\x00ff')");
  const std::vector<Hostile> values = HostileValues();

  Held<ISQLCommand> insert;
  ASSERT_EQ(conn->getSQLCommand(insert.Out()), SQL_SUCCESS);
  ASSERT_EQ(insert->prepare("insert into param_inj (id, t, b) values (?, ?, ?)", 0), SQL_SUCCESS);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Hostile& h = values[i];
    // Ids start at 1 because the canary row holds 0.
    SetParameters(insert.get(), {P::Int32(static_cast<std::int32_t>(i + 1)),
                                 h.text ? P::Text(*h.text) : P::Null(fldZSTRING),
                                 h.bytes ? P::Bytes(*h.bytes) : P::Null(fldVARBYTES)});
    Held<ISQLCursor> none;
    ASSERT_EQ(insert->execute(none.Out()), SQL_SUCCESS)
        << h.what << ": " << ErrorText(insert.get());
  }

  Held<ISQLCommand> select;
  ASSERT_EQ(conn->getSQLCommand(select.Out()), SQL_SUCCESS);
  ASSERT_EQ(select->prepare("select t, b from param_inj where id = ?", 0), SQL_SUCCESS);
  PgSide pg;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Hostile& h = values[i];
    const std::string id = std::to_string(i + 1);
    SetParameters(select.get(), {P::Int32(static_cast<std::int32_t>(i + 1))});
    Held<ISQLCursor> cursor;
    ASSERT_EQ(select->execute(cursor.Out()), SQL_SUCCESS)
        << h.what << ": " << ErrorText(select.get());
    ASSERT_EQ(cursor->next(), SQL_SUCCESS) << h.what;

    std::uint32_t length = 0;
    ASSERT_EQ(cursor->getColumnLength(1, &length), SQL_SUCCESS);
    // One byte more than the length leaves room for the terminating zero and keeps the buffer
    // non-empty for an empty value. The x fill keeps unwritten bytes from passing for zeros.
    std::vector<char> text(length + 1u, 'x');
    // Starts at -1, which counts as blank below, so a getter that leaves it alone fails for a
    // value that is present.
    std::int32_t blank = -1;
    ASSERT_EQ(cursor->getString(1, text.data(), &blank), SQL_SUCCESS);
    EXPECT_EQ(blank != 0, !h.text) << h.what;
    if (h.text) {
      // Compared inside EXPECT_TRUE, so a mismatch in the 1 MB value does not print both strings.
      EXPECT_TRUE(std::string(text.data()) == *h.text) << h.what << ": text differs";
    }

    ASSERT_EQ(cursor->getColumnLength(2, &length), SQL_SUCCESS);
    std::vector<char> bytes(length + 1u, 'x');
    ASSERT_EQ(cursor->getBytes(2, bytes.data(), &blank), SQL_SUCCESS);
    EXPECT_EQ(blank != 0, !h.bytes) << h.what;
    if (h.bytes) {
      // Built with the reported length, because the value may hold zero bytes that would end a C
      // string early.
      EXPECT_TRUE(std::string(bytes.data(), length) == *h.bytes) << h.what << ": bytes differ";
    }

    // The server's own reading of what it stored.
    EXPECT_TRUE(pg.Value("select coalesce(t, '<null>') from param_inj where id = " + id) ==
                h.text.value_or("<null>"))
        << h.what << ": stored text differs";
    // The marker <null> tells a stored NULL from an empty value, whose hex text is empty. Hex also
    // lets zero bytes travel as text.
    EXPECT_TRUE(pg.Value("select coalesce(encode(b, 'hex'), '<null>') from param_inj where id = " +
                         id) == (h.bytes ? Hex(*h.bytes) : "<null>"))
        << h.what << ": stored bytes differ";
  }

  // 14 values and the canary make 15 rows.
  EXPECT_EQ(pg.Value("select count(*) from param_inj"), std::to_string(values.size() + 1));
  EXPECT_EQ(pg.Value("select t || ' ' || encode(b, 'hex') from param_inj where id = 0"),
            "canary 00ff");
  EXPECT_EQ(pg.Value("select count(*) from pg_tables where tablename = 'param_inj'"), "1");
}

}  // namespace
}  // namespace bwk::test
