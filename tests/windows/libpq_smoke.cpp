// A Win32 console program that proves the cross-built libpq.dll works: it
// loads the library by file name at run time, as the driver does, connects
// with the connection string of argv[1], and prints
//
//   acp: <the ANSI code page, GetACP()>
//   libpq: <the path of the DLL that was loaded>
//   ProductName: ... FileDescription: ... InternalName: ... ProductVersion: ...
//   client_encoding: <what the connection negotiated>
//   ssl: yes|no
//   version: <select version()>
//
// Exit status: 0 when all of it worked, 1 when the library did not load or
// lacks a function, 2 when the connection or the query failed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// libpq's functions are cdecl; its handles are opaque here.
using ConnectFn = void*(__cdecl*)(const char*);
using StatusFn = int(__cdecl*)(const void*);
using ExecFn = void*(__cdecl*)(void*, const char*);
using ResultStatusFn = int(__cdecl*)(const void*);
using GetValueFn = char*(__cdecl*)(const void*, int, int);
using ClearFn = void(__cdecl*)(void*);
using FinishFn = void(__cdecl*)(void*);
using ErrorMessageFn = char*(__cdecl*)(const void*);
using ParameterStatusFn = const char*(__cdecl*)(const void*, const char*);
using SslInUseFn = int(__cdecl*)(const void*);

constexpr int kConnectionOk = 0;  // CONNECTION_OK
constexpr int kTuplesOk = 2;      // PGRES_TUPLES_OK

struct Libpq {
  ConnectFn connectdb;
  StatusFn status;
  ExecFn exec;
  ResultStatusFn result_status;
  GetValueFn getvalue;
  ClearFn clear;
  FinishFn finish;
  ErrorMessageFn error_message;
  ParameterStatusFn parameter_status;
  SslInUseFn ssl_in_use;
};

template <typename Fn>
bool resolve(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (fn == nullptr) std::printf("libpq.dll lacks %s\n", name);
  return fn != nullptr;
}

bool resolve_all(HMODULE module, Libpq& pq) {
  bool ok = resolve(module, "PQconnectdb", pq.connectdb);
  ok = resolve(module, "PQstatus", pq.status) && ok;
  ok = resolve(module, "PQexec", pq.exec) && ok;
  ok = resolve(module, "PQresultStatus", pq.result_status) && ok;
  ok = resolve(module, "PQgetvalue", pq.getvalue) && ok;
  ok = resolve(module, "PQclear", pq.clear) && ok;
  ok = resolve(module, "PQfinish", pq.finish) && ok;
  ok = resolve(module, "PQerrorMessage", pq.error_message) && ok;
  ok = resolve(module, "PQparameterStatus", pq.parameter_status) && ok;
  ok = resolve(module, "PQsslInUse", pq.ssl_in_use) && ok;
  return ok;
}

// Prints the strings of the file's version resource that the driver's
// loader checks.
void print_version_resource(const char* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) {
    std::printf("version resource: none\n");
    return;
  }
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(path, 0, size, info.data())) {
    std::printf("version resource: unreadable\n");
    return;
  }
  for (const char* name : {"ProductName", "FileDescription", "InternalName", "ProductVersion"}) {
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(info.data(), key.c_str(), &value, &length) && length > 0)
      std::printf("%s: %s\n", name, static_cast<const char*>(value));
    else
      std::printf("%s: <missing>\n", name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: libpq_smoke CONNINFO\n");
    return 1;
  }
  std::printf("acp: %u\n", GetACP());
  HMODULE module = LoadLibraryA("libpq.dll");
  if (module == nullptr) {
    std::printf("LoadLibrary(libpq.dll) failed: error %lu\n", GetLastError());
    return 1;
  }
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, sizeof path);
  std::printf("libpq: %s\n", path);
  print_version_resource(path);

  Libpq pq{};
  if (!resolve_all(module, pq)) return 1;

  void* conn = pq.connectdb(argv[1]);
  if (pq.status(conn) != kConnectionOk) {
    std::printf("connection failed: %s", pq.error_message(conn));
    pq.finish(conn);
    return 2;
  }
  const char* encoding = pq.parameter_status(conn, "client_encoding");
  std::printf("client_encoding: %s\n", encoding != nullptr ? encoding : "<unknown>");
  std::printf("ssl: %s\n", pq.ssl_in_use(conn) ? "yes" : "no");

  void* result = pq.exec(conn, "select version()");
  const bool ok = pq.result_status(result) == kTuplesOk;
  if (ok)
    std::printf("version: %s\n", pq.getvalue(result, 0, 0));
  else
    std::printf("query failed: %s", pq.error_message(conn));
  pq.clear(result);
  pq.finish(conn);
  return ok ? 0 : 2;
}
