// The driver as a host uses it: loaded with dlopen, the export, then the
// five interfaces. Each cursor is described as a host describes it (types,
// and the lengths that size its string buffers), and each value is read with
// the getter of its column's logical type.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/src/client.h"
#include "bench/src/decimal.h"
#include "bench/src/driver_connection.h"
#include "bench/src/settings.h"
#include "bench/src/workloads.h"
#include "dbxpress.h"
#include "hostkit/cursor_reader.h"
#include "hostkit/error_text.h"
#include "hostkit/held.h"

namespace bwk::bench {
namespace {

using hostkit::Held;

// The bench table's logical types, column by column.
constexpr std::uint16_t kRowTypes[kColumnCount] = {fldINT32, fldINT32,    fldINT64,   fldBCD,
                                                   fldFLOAT, fldDATETIME, fldZSTRING, fldZSTRING};

class DriverClient final : public Client {
 public:
  explicit DriverClient(int chunkRows) : opened_(ConnectToServer()) {
    CheckDriver(opened_.connection->getSQLCommand(command_.Out()), opened_.connection.get(),
                "getSQLCommand");
    CheckDriver(opened_.connection->getSQLCommand(reader_.Out()), opened_.connection.get(),
                "getSQLCommand");
    CheckDriver(reader_->SetOption(commFetchChunkRows, chunkRows), reader_.get(), "SetOption");
    streaming_ = chunkRows > 0;
    CheckDriver(opened_.connection->getSQLMetaData(metadata_.Out()), opened_.connection.get(),
                "getSQLMetaData");
  }
  ~DriverClient() override {
    if (opened_.connection.get()) opened_.connection->disconnect();
  }

  void ReadRows(const char* sql, Digest& digest) override {
    Held<ISQLCursor> cursor;
    CheckDriver(reader_->executeImmediate(sql, cursor.Out()), reader_.get(), "executeImmediate");
    ReadCursor(cursor.get(), streaming_, digest);
  }

  // As a query component re-runs its query: the same text prepared again
  // (which keeps nothing but the text), the new key set, executed.
  void ReadRowByKey(std::int32_t key, Digest& digest) override {
    Held<ISQLCursor> cursor;
    CheckDriver(command_->prepare(kKeyQuery, 1), command_.get(), "prepare");
    CheckDriver(command_->setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, sizeof key, &key, 0),
                command_.get(), "setParameter");
    CheckDriver(command_->execute(cursor.Out()), command_.get(), "execute");
    ReadCursor(cursor.get(), false, digest);
  }

  void ReadCursor(ISQLCursor* cursor, bool streaming, Digest& digest) {
    if (!cursor) throw std::runtime_error("driver: no cursor");
    DescribeRow(cursor, streaming);
    Row row;
    TBcd big;
    std::int32_t blank = 0;
    std::int32_t noteBlank = 0;
    SQLResult rc;
    ISQLCursor* c = cursor;
    while ((rc = c->next()) == SQL_SUCCESS) {
      SQLResult failed = SQL_SUCCESS;
      failed |= c->getLong(1, &row.id, &blank);
      failed |= c->getLong(2, &row.qty, &blank);
      failed |= c->getBcd(3, &big, &blank);
      failed |= c->getBcd(4, &row.price, &blank);
      failed |= c->getDouble(5, &row.score, &blank);
      failed |= c->getTimeStamp(6, &row.created, &blank);
      failed |= c->getString(7, row.name, &blank);
      if (streaming) {
        failed |= ReadMemo(c, 8, row.note, kNoteCapacity, noteBlank);
      } else {
        failed |= c->getString(8, row.note, &noteBlank);
      }
      CheckDriver(failed, c, "a getter");
      row.noteIsNull = noteBlank != 0;
      row.big = BcdToInt64(big);
      digest.Add(row);
    }
    if (rc != DBXERR_EOF) CheckDriver(rc, c, "next");
  }

  // A streamed text column is a memo BLOB: its size, then its bytes.
  static SQLResult ReadMemo(ISQLCursor* c, std::uint16_t column, char* out, std::size_t capacity,
                            std::int32_t& blank) {
    std::uint32_t size = 0;
    SQLResult rc = c->getBlobSize(column, &size, &blank);
    if (rc != SQL_SUCCESS || blank) return rc;
    if (size >= capacity) throw std::runtime_error("driver: a note longer than the row's buffer");
    rc = c->getBlob(column, out, &blank, size);
    out[size] = '\0';
    return rc;
  }

  void ListTables(const char* pattern, Digest& digest) override {
    Held<ISQLCursor> cursor;
    CheckDriver(metadata_->getTables(pattern, tblTable, cursor.Out()), metadata_.get(),
                "getTables");
    ReadCatalogue(cursor.get(), 4, digest);  // TABLE_NAME
  }

  void ListColumns(const char* pattern, Digest& digest) override {
    Held<ISQLCursor> cursor;
    CheckDriver(metadata_->getColumns(pattern, nullptr, maskAny, cursor.Out()), metadata_.get(),
                "getColumns");
    ReadCatalogue(cursor.get(), 5, digest);  // COLUMN_NAME
  }

  void ListIndices(const char* pattern, Digest& digest) override {
    Held<ISQLCursor> cursor;
    CheckDriver(metadata_->getIndices(pattern, maskAny, cursor.Out()), metadata_.get(),
                "getIndices");
    ReadCatalogue(cursor.get(), 5, digest, 7);  // INDEX_NAME, COLUMN_NAME
  }

  int BackendPid() override { return DriverBackendPid(command_.get()); }

 private:
  // What a host learns before reading: the column types, and that the
  // string columns fit the row's buffers.
  static void DescribeRow(ISQLCursor* cursor, bool streaming) {
    std::uint16_t count = 0;
    CheckDriver(cursor->getColumnCount(&count), cursor, "getColumnCount");
    if (count != kColumnCount) throw std::runtime_error("driver: not the bench table");
    for (std::uint16_t c = 1; c <= count; ++c) {
      std::uint16_t type = 0, subtype = 0;
      CheckDriver(cursor->getColumnType(c, &type, &subtype), cursor, "getColumnType");
      // A streamed text column is a memo BLOB.
      std::uint16_t expected = streaming && c == 8 ? fldBLOB : kRowTypes[c - 1];
      if (type != expected) {
        throw std::runtime_error("driver: column " + std::to_string(c) + " has logical type " +
                                 std::to_string(type));
      }
    }
    std::uint32_t name = 0, note = 0;
    CheckDriver(cursor->getColumnLength(7, &name), cursor, "getColumnLength");
    if (!streaming) CheckDriver(cursor->getColumnLength(8, &note), cursor, "getColumnLength");
    if (name >= kNameCapacity || note >= kNoteCapacity) {
      throw std::runtime_error("driver: string columns wider than the row's buffers");
    }
  }

  // Every value through the getter of its logical type, as the host kit
  // reads it.
  static void ReadCatalogue(ISQLCursor* cursor, std::size_t nameColumn, Digest& digest,
                            std::size_t secondNameColumn = 0) {
    if (!cursor) throw std::runtime_error("driver: no catalogue cursor");
    hostkit::CursorReader reader;
    std::string error;
    if (!reader.Open(cursor, error)) throw std::runtime_error("driver: " + error);
    hostkit::CursorReader::Step step;
    while ((step = reader.Next(error)) == hostkit::CursorReader::Step::kRow) {
      std::string_view name, secondName;
      for (std::size_t c = 0; c < reader.columns().size(); ++c) {
        const hostkit::Value& value = reader.Read(c);
        if (value.Failed()) {
          throw std::runtime_error(hostkit::FailureText("driver: a getter", value.rc, value.error));
        }
        Consume(&value);
        if (c + 1 == nameColumn) name = value.bytes;
        if (c + 1 == secondNameColumn) secondName = value.bytes;
      }
      digest.AddText(name);
      if (secondNameColumn) digest.AddText(secondName);
    }
    if (step == hostkit::CursorReader::Step::kFailed) throw std::runtime_error("driver: " + error);
  }

  DriverConnection opened_;
  Held<ISQLCommand> command_;
  Held<ISQLCommand> reader_;  // the bulk read's, with its chunk option
  bool streaming_ = false;
  Held<ISQLMetaData> metadata_;
};

}  // namespace

std::unique_ptr<Client> ConnectDriver(int chunkRows) {
  return std::make_unique<DriverClient>(chunkRows);
}

}  // namespace bwk::bench
