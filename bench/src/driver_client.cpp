// The driver as a host uses it: loaded with dlopen, the export, then the
// five interfaces. Each cursor is described as a host describes it (types,
// and the lengths that size its string buffers), and each value is read with
// the getter of its column's logical type.
#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/src/client.h"
#include "bench/src/decimal.h"
#include "bench/src/settings.h"
#include "bench/src/workloads.h"
#include "dbxpress.h"

namespace bwk::bench {
namespace {

// One reference to an interface, released on drop.
template <class T>
class Owned {
 public:
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (p_) p_->_Release();
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** Out() { return &p_; }

 private:
  T* p_ = nullptr;
};

template <class T>
std::string ErrorText(T* object) {
  std::uint16_t length = 0;
  object->getErrorMessageLen(&length);
  std::string text(length + 1u, '\0');
  object->getErrorMessage(text.data());
  text.resize(length);
  return text;
}

template <class T>
void Check(SQLResult rc, T* object, const char* what) {
  if (rc != SQL_SUCCESS) {
    throw std::runtime_error(std::string("driver: ") + what + " returned " + std::to_string(rc) +
                             ": " + ErrorText(object));
  }
}

// The bench table's logical types, column by column.
constexpr std::uint16_t kRowTypes[kColumnCount] = {fldINT32, fldINT32,    fldINT64,   fldBCD,
                                                   fldFLOAT, fldDATETIME, fldZSTRING, fldZSTRING};

GetSQLDriverFunc LoadEntry(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error("driver: dlopen: " + std::string(dlerror()));
  void* entry = dlsym(library, "getSQLDriverPOSTGRESQL");
  if (!entry) throw std::runtime_error("driver: no getSQLDriverPOSTGRESQL in " + path);
  return reinterpret_cast<GetSQLDriverFunc>(entry);
}

// Command option 64: rows per chunk of a streamed read.
constexpr std::int32_t kFetchChunkRows = 64;

class DriverClient final : public Client {
 public:
  explicit DriverClient(int chunkRows) {
    const Settings& s = CurrentSettings();
    static const GetSQLDriverFunc entry = LoadEntry(s.driverPath);
    if (entry("libpq.so.5", "", driver_.Out()) != SQL_SUCCESS) {
      throw std::runtime_error("driver: getSQLDriverPOSTGRESQL failed");
    }
    if (driver_->getSQLConnection(connection_.Out()) != SQL_SUCCESS) {
      throw std::runtime_error("driver: getSQLConnection failed");
    }
    Check(connection_->connect(s.ServerName().c_str(), s.user.c_str(), ""), connection_.get(),
          "connect");
    Check(connection_->getSQLCommand(command_.Out()), connection_.get(), "getSQLCommand");
    Check(connection_->getSQLCommand(reader_.Out()), connection_.get(), "getSQLCommand");
    Check(reader_->SetOption(kFetchChunkRows, chunkRows), reader_.get(), "SetOption");
    streaming_ = chunkRows > 0;
    Check(connection_->getSQLMetaData(metadata_.Out()), connection_.get(), "getSQLMetaData");
  }
  ~DriverClient() override {
    if (connection_.get()) connection_->disconnect();
  }

  void ReadRows(const char* sql, Digest& digest) override {
    Owned<ISQLCursor> cursor;
    Check(reader_->executeImmediate(sql, cursor.Out()), reader_.get(), "executeImmediate");
    ReadCursor(cursor.get(), streaming_, digest);
  }

  // As a query component re-runs its query: the same text prepared again
  // (which keeps nothing but the text), the new key set, executed.
  void ReadRowByKey(std::int32_t key, Digest& digest) override {
    Owned<ISQLCursor> cursor;
    Check(command_->prepare(kKeyQuery, 1), command_.get(), "prepare");
    Check(command_->setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, sizeof key, &key, 0),
          command_.get(), "setParameter");
    Check(command_->execute(cursor.Out()), command_.get(), "execute");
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
      Check(failed, c, "a getter");
      row.noteIsNull = noteBlank != 0;
      row.big = BcdToInt64(big);
      digest.Add(row);
    }
    if (rc != DBXERR_EOF) Check(rc, c, "next");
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
    constexpr std::uint32_t kTablesOnly = 1;
    Owned<ISQLCursor> cursor;
    Check(metadata_->getTables(pattern, kTablesOnly, cursor.Out()), metadata_.get(), "getTables");
    ReadCatalogue(cursor.get(), 4, digest);  // TABLE_NAME
  }

  void ListColumns(const char* pattern, Digest& digest) override {
    Owned<ISQLCursor> cursor;
    Check(metadata_->getColumns(pattern, nullptr, 0, cursor.Out()), metadata_.get(), "getColumns");
    ReadCatalogue(cursor.get(), 5, digest);  // COLUMN_NAME
  }

  int BackendPid() override {
    Owned<ISQLCursor> cursor;
    Check(command_->executeImmediate("select pg_backend_pid()", cursor.Out()), command_.get(),
          "executeImmediate");
    std::int32_t pid = 0, blank = 0;
    Check(cursor->next(), cursor.get(), "next");
    Check(cursor->getLong(1, &pid, &blank), cursor.get(), "getLong");
    return pid;
  }

 private:
  // What a host learns before reading: the column types, and that the
  // string columns fit the row's buffers.
  static void DescribeRow(ISQLCursor* cursor, bool streaming) {
    std::uint16_t count = 0;
    Check(cursor->getColumnCount(&count), cursor, "getColumnCount");
    if (count != kColumnCount) throw std::runtime_error("driver: not the bench table");
    for (std::uint16_t c = 1; c <= count; ++c) {
      std::uint16_t type = 0, subtype = 0;
      Check(cursor->getColumnType(c, &type, &subtype), cursor, "getColumnType");
      // A streamed text column is a memo BLOB.
      std::uint16_t expected = streaming && c == 8 ? fldBLOB : kRowTypes[c - 1];
      if (type != expected) {
        throw std::runtime_error("driver: column " + std::to_string(c) + " has logical type " +
                                 std::to_string(type));
      }
    }
    std::uint32_t name = 0, note = 0;
    Check(cursor->getColumnLength(7, &name), cursor, "getColumnLength");
    if (!streaming) Check(cursor->getColumnLength(8, &note), cursor, "getColumnLength");
    if (name >= kNameCapacity || note >= kNoteCapacity) {
      throw std::runtime_error("driver: string columns wider than the row's buffers");
    }
  }

  struct Column {
    std::uint16_t type = 0;
    std::vector<char> buffer;  // strings: the described length and a NUL
  };

  static std::vector<Column> Describe(ISQLCursor* cursor) {
    std::uint16_t count = 0;
    Check(cursor->getColumnCount(&count), cursor, "getColumnCount");
    std::vector<Column> columns(count);
    for (std::uint16_t c = 1; c <= count; ++c) {
      std::uint16_t subtype = 0;
      std::uint32_t length = 0;
      Check(cursor->getColumnType(c, &columns[c - 1].type, &subtype), cursor, "getColumnType");
      Check(cursor->getColumnLength(c, &length), cursor, "getColumnLength");
      columns[c - 1].buffer.resize(std::max<std::size_t>(length + 1u, sizeof(TBcd)));
    }
    return columns;
  }

  // Every value through the getter of its logical type.
  static SQLResult ReadValue(ISQLCursor* cursor, std::uint16_t number, Column& column) {
    std::int32_t blank = 0;
    void* out = column.buffer.data();
    switch (column.type) {
      case fldINT16:
      case fldBOOL:
        return cursor->getShort(number, out, &blank);
      case fldINT32:
        return cursor->getLong(number, out, &blank);
      case fldFLOAT:
        return cursor->getDouble(number, out, &blank);
      case fldINT64:
      case fldBCD:
        return cursor->getBcd(number, out, &blank);
      case fldZSTRING:
        return cursor->getString(number, out, &blank);
      default:
        throw std::runtime_error("driver: catalogue column of logical type " +
                                 std::to_string(column.type));
    }
  }

  static void ReadCatalogue(ISQLCursor* cursor, std::uint16_t nameColumn, Digest& digest) {
    if (!cursor) throw std::runtime_error("driver: no catalogue cursor");
    std::vector<Column> columns = Describe(cursor);
    SQLResult rc;
    while ((rc = cursor->next()) == SQL_SUCCESS) {
      for (std::uint16_t c = 1; c <= columns.size(); ++c) {
        Check(ReadValue(cursor, c, columns[c - 1]), cursor, "a getter");
        Consume(columns[c - 1].buffer.data());
      }
      digest.AddText(columns[nameColumn - 1].buffer.data());
    }
    if (rc != DBXERR_EOF) Check(rc, cursor, "next");
  }

  Owned<ISQLDriver> driver_;
  Owned<ISQLConnection> connection_;
  Owned<ISQLCommand> command_;
  Owned<ISQLCommand> reader_;  // the bulk read's, with its chunk option
  bool streaming_ = false;
  Owned<ISQLMetaData> metadata_;
};

}  // namespace

std::unique_ptr<Client> ConnectDriver(int chunkRows) {
  return std::make_unique<DriverClient>(chunkRows);
}

}  // namespace bwk::bench
