#include "convert/server_name.h"

namespace bwk {

ServerAddress ParseServerName(std::string_view serverName) {
  ServerAddress a;
  auto slash = serverName.rfind('/');
  if (slash == std::string_view::npos) {
    a.Database = serverName;
    if (!a.Database.empty()) a.Host = "localhost";
    return a;
  }
  a.Database = serverName.substr(slash + 1);
  std::string_view part = serverName.substr(0, slash);
  if (auto colon = part.rfind(':'); colon != std::string_view::npos) {
    a.Port = part.substr(colon + 1);
    part = part.substr(0, colon);
  }
  a.Host = part;
  return a;
}

namespace {

// Appends the quoted form of `value` to `out`.
void AppendQuoted(std::string& out, std::string_view value) {
  out += '\'';
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += '\'';
}

}  // namespace

std::string QuoteConnectionValue(std::string_view value) {
  std::string out;
  out.reserve(value.size() * 2 + 2);
  AppendQuoted(out, value);
  return out;
}

std::string BuildConnectionText(const ServerAddress& address, std::string_view user,
                                std::string_view password, std::string_view options,
                                std::string_view clientEncoding) {
  // Sized once for the worst case, and built in place: the text holds the
  // password, and no temporary or outgrown buffer may keep a copy of it.
  std::string text;
  text.reserve(64 + 2 * (address.Host.size() + address.Port.size() + user.size() + password.size() +
                         address.Database.size() + options.size() + clientEncoding.size()));
  auto add = [&text](std::string_view keyword, std::string_view value, bool blank) {
    if (value.empty()) return;
    if (blank) text += ' ';
    text += keyword;
    text += '=';
    AppendQuoted(text, value);
  };
  add("host", address.Host, false);
  add("port", address.Port, true);
  add("user", user, true);
  add("password", password, true);
  add("dbname", address.Database, true);
  add("options", options, true);
  add("client_encoding", clientEncoding, true);
  return text;
}

}  // namespace bwk
