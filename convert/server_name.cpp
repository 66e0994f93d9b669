#include "convert/server_name.h"

#include "common/messages.h"

namespace bwk {

Result<ServerAddress> ParseServerName(std::string_view serverName) {
  ServerAddress a;
  const std::size_t question = serverName.find('?');
  if (question != std::string_view::npos) {
    Result<std::vector<ConnectionKeyword>> keywords =
        ParseKeywordPart(serverName.substr(question + 1));
    if (!keywords.Ok()) return std::move(keywords).Failure();
    a.Keywords = std::move(*keywords);
    serverName = serverName.substr(0, question);
  }
  const std::size_t slash = serverName.rfind('/');
  const std::string_view database =
      slash == std::string_view::npos ? serverName : serverName.substr(slash + 1);
  std::optional<std::string> decoded = DecodeServerNameEscapes(database);
  if (!decoded) return Status::Error(FormatMessage(kMsgServerNameMalformed, database));
  a.Database = std::move(*decoded);
  if (slash == std::string_view::npos) {
    if (!a.Database.empty()) a.Host = "localhost";
    return a;
  }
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
  // 128 covers the fixed settings' keywords, quotes and blanks (76); each
  // value may double with its backslashes.
  std::size_t size =
      128 + 2 * (address.Host.size() + address.Port.size() + user.size() + password.size() +
                 address.Database.size() + options.size() + clientEncoding.size());
  for (const ConnectionKeyword& k : address.Keywords)
    size += 4 + k.Name.size() + 2 * k.Value.size();
  std::string text;
  text.reserve(size);
  auto setting = [&text](std::string_view keyword, std::string_view value, bool blank) {
    if (blank) text += ' ';
    text += keyword;
    text += '=';
    AppendQuoted(text, value);
  };
  auto add = [&setting](std::string_view keyword, std::string_view value, bool blank) {
    if (!value.empty()) setting(keyword, value, blank);
  };
  add("host", address.Host, false);
  add("port", address.Port, true);
  add("user", user, true);
  add("password", password, true);
  add("dbname", address.Database, true);
  add("options", options, true);
  add("client_encoding", clientEncoding, true);
  // The host's own keywords come last, so that they win over the settings
  // above; the names are letters, digits and "_" (ParseKeywordPart).
  for (const ConnectionKeyword& k : address.Keywords) setting(k.Name, k.Value, !text.empty());
  return text;
}

}  // namespace bwk
