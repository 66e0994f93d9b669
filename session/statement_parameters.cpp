#include "session/statement_parameters.h"

#include <cstring>

namespace bwk {

MarkerSyntax MarkerSyntaxOf(PGconn* handle) {
  MarkerSyntax syntax;
  const char* setting =
      handle ? Libpq.PQparameterStatus(handle, "standard_conforming_strings") : nullptr;
  if (setting && std::strcmp(setting, "off") == 0) syntax.standardConformingStrings = false;
  // The server reports the encoding at connection and at each change.
  const char* encoding = handle ? Libpq.PQparameterStatus(handle, "client_encoding") : nullptr;
  if (encoding) syntax.characters = CharacterRuleOf(encoding);
  return syntax;
}

ParameterArrays::ParameterArrays(const std::vector<const ParameterValue*>& values)
    : types(values.size(), 0),
      data(values.size(), nullptr),
      lengths(values.size(), 0),
      formats(values.size(), 0) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const ParameterValue& v = *values[i];
    if (v.isNull) continue;
    data[i] = v.data.c_str();
    lengths[i] = static_cast<int>(v.data.size());
    if (v.binary) {
      types[i] = kByteaOid;
      formats[i] = 1;
    }
  }
}

PGresult* ExecWithParameters(PGconn* handle, const std::string& sql,
                             const std::vector<const ParameterValue*>& values) {
  ParameterArrays a(values);
  return Libpq.PQexecParams(handle, sql.c_str(), a.Count(), a.types.data(), a.data.data(),
                            a.lengths.data(), a.formats.data(), 0);
}

bool SendWithParameters(PGconn* handle, const std::string& sql,
                        const std::vector<const ParameterValue*>& values) {
  ParameterArrays a(values);
  return Libpq.PQsendQueryParams(handle, sql.c_str(), a.Count(), a.types.data(), a.data.data(),
                                 a.lengths.data(), a.formats.data(), 0) == 1;
}

PGresult* PrepareWithParameters(PGconn* handle, const std::string& sql,
                                const std::vector<const ParameterValue*>& values) {
  ParameterArrays a(values);
  return Libpq.PQprepare(handle, "", sql.c_str(), a.Count(), a.types.data());
}

}  // namespace bwk
