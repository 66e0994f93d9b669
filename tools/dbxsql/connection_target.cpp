/*
 * Turns what the user said about a server, together with the environment, into one server name, a
 * user and a password. ResolveTarget drives the work: a name in dbxsql's own form passes through
 * whole, while other input goes by PartsOf to the URI or the connection string parser, and both
 * fill a ConnectionParts. Empty text means "not given" throughout, so FirstOf can choose between
 * sources by their order alone, and ServerNameOf writes out the result. No state is kept between
 * calls; a step that fails leaves its reason in `error`, which success does not touch.
 */
#include "tools/dbxsql/connection_target.h"

#include <cctype>

namespace bwk::dbxsql {
namespace {

// Takes either case of hex digit; -1 marks any other character, so callers must check the sign
// before combining digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The URI's %XX escapes decoded; nothing for a broken one or a zero byte.
std::optional<std::string> Decoded(const std::string& text, std::string& error) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text, so "%4" at its end gives -1 and fails. "%2F" gives 2
    // and 15, thus 2 * 16 + 15 = 47, a slash.
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      error = "invalid percent-encoded token in the URI: " + text;
      return std::nullopt;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Takes one setting into `parts`: the five the server name and the connect
// call carry go to their fields, any other to the keywords.
void Take(ConnectionParts& parts, const std::string& keyword, const std::string& value) {
  if (keyword == "host") {
    parts.host = value;
  } else if (keyword == "hostaddr") {
    parts.hostaddr = value;
  } else if (keyword == "port") {
    parts.port = value;
  } else if (keyword == "dbname") {
    parts.dbname = value;
  } else if (keyword == "user") {
    parts.user = value;
  } else if (keyword == "password") {
    parts.password = value;
  } else {
    // A keyword given twice stays here twice, in order, whereas for the fields above the later
    // value replaces the earlier.
    parts.keywords.emplace_back(keyword, value);
  }
}

// The hosts and ports of a URI's authority, "h1:1,[::1]:2,h3", into lists
// joined by commas.
bool TakeHosts(const std::string& list, ConnectionParts& parts, std::string& error) {
  std::string hosts, ports;
  bool anyPort = false;
  std::size_t start = 0;
  // The test is <= so that an empty list still gives one empty entry and a trailing comma gives a
  // last one. Hosts and ports get one place per entry, which keeps them paired: "h1:1,[::1]:2,h3"
  // becomes "h1,::1,h3" and "1,2,".
  for (bool first = true; start <= list.size(); first = false) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    std::string host = entry, port;
    if (entry.starts_with('[')) {
      const std::size_t close = entry.find(']');
      if (close == std::string::npos || (close + 1 < entry.size() && entry[close + 1] != ':')) {
        error = "invalid IPv6 host address in the URI: " + entry;
        return false;
      }
      host = entry.substr(1, close - 1);
      if (close + 1 < entry.size()) port = entry.substr(close + 2);
    } else if (const std::size_t colon = entry.rfind(':'); colon != std::string::npos) {
      host = entry.substr(0, colon);
      port = entry.substr(colon + 1);
    }
    // Decoding comes after the split, so an escaped colon (%3A) stays part of the host.
    const auto decodedHost = Decoded(host, error);
    const auto decodedPort = Decoded(port, error);
    if (!decodedHost || !decodedPort) return false;
    hosts += (first ? "" : ",") + *decodedHost;
    ports += (first ? "" : ",") + *decodedPort;
    anyPort = anyPort || !decodedPort->empty();
    start = end + 1;
  }
  // Lists with nothing but commas become empty, so that they count as not given and the options or
  // the environment can fill in.
  parts.host = hosts.find_first_not_of(',') == std::string::npos ? "" : hosts;
  parts.port = anyPort ? ports : "";
  return true;
}

// Settings here go through Take like those of a connection string, so "?host=h2" replaces the host
// read from the authority. Empty pieces, as in "a=1&&b=2", are skipped. The first "=" splits,
// which lets a value hold further ones.
bool TakeQuery(const std::string& query, ConnectionParts& parts, std::string& error) {
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string::npos || equals == 0) {
      error = "missing key/value separator \"=\" in the URI's query parameter: " + piece;
      return false;
    }
    const auto keyword = Decoded(piece.substr(0, equals), error);
    const auto value = Decoded(piece.substr(equals + 1), error);
    if (!keyword || !value) return false;
    Take(parts, *keyword, *value);
  }
  return true;
}

// The cast is needed because isspace is undefined for negative values, which a plain char above
// 127 may have.
bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The value of a connection string at `i`: quoted, or up to a blank;
// a backslash takes the next character as it is.
bool ReadValue(const std::string& text, std::size_t& i, std::string& value, std::string& error) {
  // On success `i` stands past the closing quote, or on the blank or end that stopped an unquoted
  // value, ready for the next keyword. A lone backslash at the very end is kept as a character.
  const bool quoted = i < text.size() && text[i] == '\'';
  if (quoted) ++i;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (!quoted && IsBlank(c)) return true;
    if (quoted && c == '\'') {
      ++i;
      return true;
    }
    if (c == '\\' && i + 1 < text.size()) {
      value += text[++i];
    } else {
      value += c;
    }
  }
  if (quoted) error = "unterminated quoted string in the connection string";
  return !quoted;
}

// `special` must include "%" itself, or a literal "%2F" in the text would read back as a slash.
// The unsigned byte keeps the index into kHex between 0 and 15.
std::string Escaped(const std::string& text, const char* special) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (std::string_view(special).find(c) != std::string_view::npos) {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// An unset variable, an empty one and a missing lookup function all give null, so an empty PGHOST
// does not hide the later choices.
const char* Lookup(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment ? environment(name) : nullptr;
  return value && *value ? value : nullptr;
}

// The first of `values` that is not empty.
std::string FirstOf(std::initializer_list<std::string> values) {
  for (const std::string& value : values) {
    if (!value.empty()) return value;
  }
  return "";
}

// The parts a URI or connection string in `text` gives; none for a plain name.
std::optional<ConnectionParts> PartsOf(const std::string& text, bool& parsed, std::string& error) {
  // Set even when parsing then fails. For a plain name the result is empty parts, not nothing, so
  // nothing always means an error.
  parsed = IsConnectionUri(text) || IsConnectionString(text);
  if (IsConnectionUri(text)) return ParseConnectionUri(text, error);
  if (IsConnectionString(text)) return ParseConnectionString(text, error);
  return ConnectionParts{};
}

}  // namespace

bool IsConnectionUri(const std::string& text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

bool IsConnectionString(const std::string& text) {
  // The URI test comes first because a URI's query holds "=" too.
  return !IsConnectionUri(text) && text.find('=') != std::string::npos;
}

// IsConnectionUri must hold for `uri`, as the scheme is skipped without another check. The cuts go
// from the outside in: the query first, so a slash in it does not start the path, then the path,
// then the user part.
std::optional<ConnectionParts> ParseConnectionUri(const std::string& uri, std::string& error) {
  std::string rest = uri.substr(uri.find("://") + 3);
  ConnectionParts parts;
  const std::size_t question = rest.find('?');
  const std::string query = question == std::string::npos ? "" : rest.substr(question + 1);
  rest = rest.substr(0, question);
  const std::size_t slash = rest.find('/');
  const std::string path = slash == std::string::npos ? "" : rest.substr(slash + 1);
  std::string authority = rest.substr(0, slash);
  // The last "@" ends the user part and the first colon in it ends the user, so "ann:p@q:r@db1"
  // gives user "ann", password "p@q:r" and host "db1".
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
    const std::string userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    const std::size_t colon = userInfo.find(':');
    const auto user = Decoded(userInfo.substr(0, colon), error);
    if (!user) return std::nullopt;
    parts.user = *user;
    if (colon != std::string::npos) {
      const auto password = Decoded(userInfo.substr(colon + 1), error);
      if (!password) return std::nullopt;
      parts.password = *password;
    }
  }
  if (!TakeHosts(authority, parts, error)) return std::nullopt;
  const auto dbname = Decoded(path, error);
  if (!dbname) return std::nullopt;
  parts.dbname = *dbname;
  // Runs last, so that the query's settings override those before it.
  if (!TakeQuery(query, parts, error)) return std::nullopt;
  return parts;
}

std::optional<ConnectionParts> ParseConnectionString(const std::string& text, std::string& error) {
  ConnectionParts parts;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) return parts;
    const std::size_t start = i;
    while (i < text.size() && text[i] != '=' && !IsBlank(text[i])) ++i;
    const std::string keyword = text.substr(start, i - start);
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size() || text[i] != '=') {
      error = "missing \"=\" after \"" + keyword + "\" in the connection string";
      return std::nullopt;
    }
    ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string value;
    if (!ReadValue(text, i, value, error)) return std::nullopt;
    Take(parts, keyword, value);
  }
}

std::string ServerNameOf(const std::string& host, const std::string& port,
                         const std::string& dbname,
                         const std::vector<std::pair<std::string, std::string>>& keywords) {
  // Only a single address gets brackets; a list of hosts is written as it is. "::1", "5433" and
  // "a/b" give "[::1]:5433/a%2Fb".
  const bool ipv6 = host.find(':') != std::string::npos && host.find(',') == std::string::npos;
  std::string name = ipv6 ? "[" + host + "]" : host;
  if (!port.empty()) name += ":" + port;
  name += "/" + Escaped(dbname, "%?/");
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    name += (i ? "&" : "?") + keywords[i].first + "=" + Escaped(keywords[i].second, "%&");
  }
  return name;
}

std::optional<ConnectionTarget> ResolveTarget(const TargetRequest& request,
                                              const EnvironmentLookup& environment,
                                              const std::string& loginName, std::string& error) {
  ConnectionTarget target;
  // Only the part before "?" is tested for "=", since the keywords of a plain server name, as in
  // "db1/shop?sslmode=require", would otherwise make it look like a connection string.
  const bool serverIsName = !request.server.empty() && !IsConnectionUri(request.server) &&
                            !IsConnectionString(request.server.substr(0, request.server.find('?')));
  const auto env = [&](const char* name) {
    const char* value = Lookup(environment, name);
    return std::string(value ? value : "");
  };
  if (serverIsName) {
    if (!request.host.empty() || !request.port.empty() || !request.dbname.empty()) {
      error =
          "--server " + request.server + " names the server whole: -h, -p and -d cannot go with it";
      return std::nullopt;
    }
    target.named = true;
    target.serverName = request.server;
    target.user = FirstOf({request.user, env("PGUSER"), loginName});
    return target;
  }
  // A URI or connection string in --server or -d (--server wins).
  bool parsed = false;
  const std::string& conninfo = request.server.empty() ? request.dbname : request.server;
  const std::optional<ConnectionParts> given = PartsOf(conninfo, parsed, error);
  if (!given) return std::nullopt;
  // A -d that was itself parsed must not serve as a database name as well; beside a parsed
  // --server, -d is dropped.
  const std::string plainDatabase = parsed ? "" : request.dbname;
  // A user alone, from -U or PGUSER, does not name a server. The result then carries the user but
  // an empty serverName.
  target.named = parsed || !request.host.empty() || !request.port.empty() ||
                 !plainDatabase.empty() || !env("PGHOST").empty() || !env("PGHOSTADDR").empty() ||
                 !env("PGPORT").empty() || !env("PGDATABASE").empty();
  target.user = FirstOf({given->user, request.user, env("PGUSER"), loginName});
  target.password = given->password;
  target.hasPassword = !given->password.empty();
  if (!target.named) return target;
  std::string host = FirstOf({given->host, request.host, env("PGHOST")});
  // The driver takes no host address of its own: without a host name, the
  // address is the host; with one, the client library reads PGHOSTADDR
  // itself, as it does for psql.
  if (!given->hostaddr.empty() && !host.empty()) {
    error = "hostaddr goes with no host name here: give the address as the host, or set PGHOSTADDR";
    return std::nullopt;
  }
  // Follows the check above, which needs `host` still empty when no host name was given.
  host = FirstOf({host, given->hostaddr, env("PGHOSTADDR"), "localhost"});
  const std::string port = FirstOf({given->port, request.port, env("PGPORT")});
  // libpq's default database is the user's name.
  const std::string dbname =
      FirstOf({given->dbname, plainDatabase, env("PGDATABASE"), target.user});
  // Reached only when the login name is empty too, as target.user already falls back to it.
  if (dbname.empty()) {
    error = "no database named (-d, PGDATABASE) and no user name to take as one";
    return std::nullopt;
  }
  target.serverName = ServerNameOf(host, port, dbname, given->keywords);
  return target;
}

}  // namespace bwk::dbxsql
