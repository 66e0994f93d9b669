#include "session/statement_parameters.h"

#include <cstring>

namespace bwk {

StatementReading ReadingOf(PGconn* handle) {
  StatementReading reading;
  if (!handle) return reading;
  const char* setting = Libpq.PQparameterStatus(handle, "standard_conforming_strings");
  if (setting) {
    reading.conformingStrings = setting;
    if (std::strcmp(setting, "off") == 0) reading.syntax.standardConformingStrings = false;
  }
  // The server reports the encoding at connection and at each change.
  if (const char* encoding = Libpq.PQparameterStatus(handle, "client_encoding")) {
    reading.encoding = encoding;
    reading.syntax.characters = CharacterRuleOf(encoding);
  }
  return reading;
}

MarkerSyntax MarkerSyntaxOf(PGconn* handle) {
  return ReadingOf(handle).syntax;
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

namespace {

bool HasPipelineMode() {
  return Libpq.PQsendPrepare && Libpq.PQsendDescribePrepared && Libpq.PQenterPipelineMode &&
         Libpq.PQexitPipelineMode && Libpq.PQpipelineSync;
}

// Reads the results of one request of a pipeline, up to the null that ends
// them; keeps the first in `kept` when nothing is kept yet and `keep` says
// so, and clears the others.
void TakeResults(PGconn* handle, PGresult*& kept, bool (*keep)(PGresult*)) {
  while (PGresult* result = Libpq.PQgetResult(handle)) {
    if (!kept && keep(result)) {
      kept = result;
    } else {
      Libpq.PQclear(result);
    }
  }
}

bool Failed(PGresult* result) {
  return Libpq.PQresultStatus(result) != PGRES_COMMAND_OK;
}

bool Always(PGresult*) {
  return true;
}

}  // namespace

PGresult* DescribeWithParameters(PGconn* handle, const std::string& sql,
                                 const std::vector<const ParameterValue*>& values) {
  ParameterArrays a(values);
  if (!HasPipelineMode() || Libpq.PQenterPipelineMode(handle) != 1) {
    PGresult* prepared = Libpq.PQprepare(handle, "", sql.c_str(), a.Count(), a.types.data());
    if (!prepared || Failed(prepared)) return prepared;
    Libpq.PQclear(prepared);
    return Libpq.PQdescribePrepared(handle, "");
  }
  const bool sent = Libpq.PQsendPrepare(handle, "", sql.c_str(), a.Count(), a.types.data()) == 1 &&
                    Libpq.PQsendDescribePrepared(handle, "") == 1;
  PGresult* answer = nullptr;
  if (Libpq.PQpipelineSync(handle) == 1) {
    if (sent) {
      // The prepare's failure, if any, else the description (a request
      // after a failed one is answered as aborted).
      TakeResults(handle, answer, Failed);
      TakeResults(handle, answer, Always);
    }
    // Up to the sync's own result, after which the pipeline is idle: at
    // most the two requests' results (when they were not read above) and
    // the sync's, each request's ended by a null.
    bool synced = false;
    for (int request = 0; request < 3 && !synced; ++request) {
      while (PGresult* result = Libpq.PQgetResult(handle)) {
        synced = Libpq.PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        Libpq.PQclear(result);
        if (synced) break;
      }
    }
  }
  if (Libpq.PQexitPipelineMode(handle) != 1 && answer) {
    // Still busy: the connection failed on the way, and says why.
    Libpq.PQclear(answer);
    answer = nullptr;
  }
  return answer;
}

}  // namespace bwk
