// What a connection learns from the server's catalogue about the results it
// reads: the type catalogue, and the not-null, auto-increment and declared
// type facts of table columns. Both are kept per connection, so that a small
// query costs one round trip once they are warm; a schema change made through
// the connection drops them.
#ifndef BWK_SESSION_SCHEMA_CACHE_H
#define BWK_SESSION_SCHEMA_CACHE_H

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/status.h"
#include "convert/parameter_markers.h"
#include "libpq/libpq_entries.h"
#include "session/type_catalogue.h"

namespace bwk {

struct ColumnFacts {
  bool Known = false;  // the column exists (not dropped)
  bool NotNull = false;
  bool AutoIncrement = false;  // default begins with nextval( or identity column
  std::string DomainName;      // the declared type's name when it is a domain
};

class SchemaCache {
 public:
  // The mapping of a type oid, loading the catalogue on first use and
  // reloading it once when the oid is missing (a type created since); null
  // when the catalogue has no such type. Fails when the catalogue cannot be
  // read.
  Result<const TBWKTypeMapping*> FindType(PGconn* conn, Oid type);

  // Makes sure the facts of every table in `tables` are cached, with one
  // catalogue query for those that are not. Fails when the query fails: the
  // facts of those tables stay unknown, and a transaction open on the
  // connection is left as it was (the query runs under a savepoint there).
  Status LoadTables(PGconn* conn, const std::vector<Oid>& tables);

  // The facts of one column, or null when unknown.
  const ColumnFacts* FindColumn(Oid table, int column) const;

  // Forgets everything; the next use reloads.
  void Clear();

  // Looks at the outcome of a statement the host ran (its text read with
  // `syntax`) and drops the cache when it may have changed the schema.
  void NoteStatement(const char* commandTag, const std::string& sql, MarkerSyntax syntax);

  // Drops what a rollback may have undone.
  void NoteRollback() { NoteStatement("ROLLBACK", {}, {}); }

 private:
  Status LoadTypes(PGconn* conn);

  TBWKTypeMappings types_;
  bool typesLoaded_ = false;
  // The types found last, one slot for each oid modulo the size: a result's
  // columns are of a few types, found again without searching the whole
  // catalogue. Emptied whenever the catalogue is loaded or dropped, as its
  // records move.
  struct RecentType {
    Oid oid = InvalidOid;
    const TBWKTypeMapping* mapping = nullptr;
  };
  static constexpr std::size_t kRecentTypes = 64;
  std::array<RecentType, kRecentTypes> recent_{};
  std::unordered_map<Oid, std::vector<ColumnFacts>> tables_;
};

// True when a command tag names a statement that can change what the cache
// holds (CREATE, ALTER, DROP, COMMENT, ROLLBACK and the like).
bool IsSchemaChangingTag(const char* commandTag);

}  // namespace bwk

#endif  // BWK_SESSION_SCHEMA_CACHE_H
