// The catalogue queries a libpq program sends to learn what the driver's
// getTables, getColumns and getIndices report: the same rows and columns
// (record number, catalogue, owner, table, and for columns name, position,
// kind, type, subtype, precision, scale, length, nullable; for index keys
// index, primary key, column, position, kind, order, filter), written
// directly against the system catalogues.
#ifndef BWK_BENCH_CATALOGUE_SQL_H
#define BWK_BENCH_CATALOGUE_SQL_H

#include <string>
#include <string_view>

namespace bwk::bench {

// `pattern` is a LIKE pattern already escaped as literal content.
std::string TablesQuery(std::string_view pattern);
std::string ColumnsQuery(std::string_view pattern);
std::string IndicesQuery(std::string_view pattern);

// The result column that holds the table name, resp. the column name; for
// index keys the index name and the column name.
inline constexpr int kTableNameColumn = 3;
inline constexpr int kColumnNameColumn = 4;
inline constexpr int kIndexNameColumn = 4;
inline constexpr int kIndexColumnColumn = 6;

}  // namespace bwk::bench

#endif  // BWK_BENCH_CATALOGUE_SQL_H
