#include "session/statement_parameters.h"

#include <cstring>

namespace bwk {

MarkerSyntax MarkerSyntaxOf(PGconn* handle) {
  MarkerSyntax syntax;
  const char* setting =
      handle ? Libpq.PQparameterStatus(handle, "standard_conforming_strings") : nullptr;
  if (setting && std::strcmp(setting, "off") == 0) syntax.standardConformingStrings = false;
  return syntax;
}

PGresult* ExecWithParameters(PGconn* handle, const std::string& sql,
                             const std::vector<const ParameterValue*>& values) {
  std::size_t n = values.size();
  std::vector<Oid> types(n, 0);
  std::vector<const char*> data(n, nullptr);
  std::vector<int> lengths(n, 0);
  std::vector<int> formats(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const ParameterValue& v = *values[i];
    if (v.isNull) continue;
    data[i] = v.data.c_str();
    lengths[i] = static_cast<int>(v.data.size());
    if (v.binary) {
      types[i] = kByteaOid;
      formats[i] = 1;
    }
  }
  return Libpq.PQexecParams(handle, sql.c_str(), static_cast<int>(n), types.data(), data.data(),
                            lengths.data(), formats.data(), 0);
}

}  // namespace bwk
