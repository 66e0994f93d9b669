#include "session/schema_cache.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/parameter_markers.h"
#include "session/run_query.h"

namespace bwk {
namespace {

// One row per live column of the given tables. Identity columns exist from
// release 10 on; the regular expression is written with a bracket so that it
// means "begins with nextval(" whether or not backslashes escape in literals.
// Every catalogue object is named with its schema, so that objects of the
// same names in the user's search path cannot stand in for them.
constexpr std::string_view kColumnFactsQuery =
    "select a.attrelid, a.attnum, a.attnotnull, "
    "(a.attidentity <> '' or coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid) "
    "operator(pg_catalog.~) '^nextval[(]', false)), "
    "case when t.typtype = 'd' then t.typname else '' end "
    "from pg_catalog.pg_attribute a join pg_catalog.pg_type t on t.oid = a.atttypid "
    "left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
    "where a.attnum > 0 and not a.attisdropped and a.attrelid in (";

constexpr std::string_view kSchemaTags[] = {"CREATE", "ALTER",    "DROP",          "COMMENT",
                                            "IMPORT", "ROLLBACK", "SECURITY LABEL"};

// Runs the column facts query. Inside a transaction it runs under a
// savepoint (set in the same round trip), so that its failure does not
// abort the work the host did in that transaction.
Result<ResultPtr> RunFactsQuery(PGconn* conn, const std::string& sql) {
  if (Libpq.PQtransactionStatus(conn) != PQTRANS_INTRANS) {
    return RunQuery(conn, sql, kAcceptTuplesOk);
  }
  Result<ResultPtr> read = RunQuery(conn, "savepoint bwk_column_facts; " + sql, kAcceptTuplesOk);
  // The query's own outcome is what counts; the savepoint only keeps the
  // host's transaction whole.
  RunStatement(conn,
               read.Ok()
                   ? "release savepoint bwk_column_facts"
                   : "rollback to savepoint bwk_column_facts; release savepoint bwk_column_facts",
               kAcceptCommandOk)
      .IgnoreError();
  return read;
}

}  // namespace

bool IsSchemaChangingTag(const char* commandTag) {
  if (!commandTag) return false;
  std::string_view tag(commandTag);
  return std::any_of(std::begin(kSchemaTags), std::end(kSchemaTags),
                     [tag](std::string_view t) { return tag.substr(0, t.size()) == t; });
}

Status SchemaCache::LoadTypes(PGconn* conn) {
  recent_.fill({});
  // Every row is kept, so that a miss always means a type created since.
  Status loaded = LoadTypeMappings(conn, types_, /*textAsMemo=*/false, /*keepUnlistedTypes=*/true);
  if (loaded.Ok()) typesLoaded_ = true;
  return loaded;
}

Result<const TBWKTypeMapping*> SchemaCache::FindType(PGconn* conn, Oid type) {
  if (!typesLoaded_) {
    if (Status loaded = LoadTypes(conn); !loaded.Ok()) return loaded;
  }
  RecentType& recent = recent_[type % kRecentTypes];
  if (recent.mapping && recent.oid == type) return recent.mapping;
  if (const TBWKTypeMapping* m = FindTypeMapping(type, types_)) {
    recent = {type, m};
    return m;
  }
  // A new type may stand for a changed schema: start over.
  tables_.clear();
  if (Status loaded = LoadTypes(conn); !loaded.Ok()) return loaded;
  return FindTypeMapping(type, types_);
}

Status SchemaCache::LoadTables(PGconn* conn, const std::vector<Oid>& tables) {
  // Most statements read tables already cached: no query text is built for
  // them.
  if (std::all_of(tables.begin(), tables.end(), [this](Oid t) { return tables_.count(t) != 0; })) {
    return {};
  }
  std::string sql(kColumnFactsQuery);
  bool any = false;
  for (Oid t : tables) {
    if (tables_.count(t)) continue;
    if (any) sql += ',';
    sql += std::to_string(t);
    any = true;
  }
  sql += ')';
  Result<ResultPtr> read = RunFactsQuery(conn, sql);
  if (!read.Ok()) return std::move(read).Failure();
  const ResultPtr& result = *read;
  for (Oid t : tables) tables_.try_emplace(t);
  int rows = Libpq.PQntuples(result.get());
  for (int r = 0; r < rows; ++r) {
    auto value = [&](int c) { return Libpq.PQgetvalue(result.get(), r, c); };
    Oid table = static_cast<Oid>(std::strtoul(value(0), nullptr, 10));
    int column = std::atoi(value(1));
    if (column <= 0) continue;
    auto& facts = tables_[table];
    if (facts.size() < static_cast<std::size_t>(column)) facts.resize(column);
    ColumnFacts& f = facts[column - 1];
    f.Known = true;
    f.NotNull = value(2)[0] == 't';
    f.AutoIncrement = value(3)[0] == 't';
    f.DomainName = value(4);
  }
  return {};
}

const ColumnFacts* SchemaCache::FindColumn(Oid table, int column) const {
  auto it = tables_.find(table);
  if (it == tables_.end() || column <= 0 || static_cast<std::size_t>(column) > it->second.size()) {
    return nullptr;
  }
  const ColumnFacts& f = it->second[column - 1];
  return f.Known ? &f : nullptr;
}

void SchemaCache::Clear() {
  recent_.fill({});
  types_.clear();
  typesLoaded_ = false;
  tables_.clear();
}

void SchemaCache::NoteStatement(const char* commandTag, const std::string& sql,
                                MarkerSyntax syntax) {
  // A text without a ";" holds one statement: no need to read it as the
  // server's lexer does.
  if (IsSchemaChangingTag(commandTag) ||
      (sql.find(';') != std::string::npos && HoldsSeveralStatements(sql, syntax))) {
    // The client library reports the tag of the last statement only.
    tables_.clear();
  }
}

}  // namespace bwk
