#include "tools/dbxsql/server_name_form.h"

namespace bwk::dbxsql {
namespace {

constexpr const char* kForms[] = {
    "HOST:PORT/DATABASE", "HOST/DATABASE (the default port)", "[IPV6]:PORT/DATABASE",
    "[IPV6]/DATABASE",    "DATABASE (on localhost)",
};

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789,") == std::string::npos;
}

std::string Refused(const std::string& given, const std::string& why) {
  return "--server " + given + " " + why + "; the forms are " + ServerNameForms(", ");
}

}  // namespace

std::string ServerNameForms(const char* separator) {
  std::string text;
  for (const char* form : kForms) text += (text.empty() ? "" : separator) + std::string(form);
  return text;
}

std::optional<std::string> DriverServerName(const std::string& given, std::string& error) {
  const std::size_t slash = given.rfind('/');
  const std::string address = slash == std::string::npos ? given : given.substr(0, slash);
  if (slash == std::string::npos) {
    // Without "/" the driver takes it all as a database name: refuse what is
    // plainly an address.
    const std::size_t colon = given.rfind(':');
    if (given.starts_with('[') ||
        (colon != std::string::npos && AllDigits(given.substr(colon + 1)))) {
      error = Refused(given, "names no database (add /DATABASE)");
      return std::nullopt;
    }
    return given;
  }
  if (!address.starts_with('[')) return given;
  const std::size_t close = address.find(']');
  const std::string rest = close == std::string::npos ? "" : address.substr(close + 1);
  if (close == std::string::npos || (!rest.empty() && !rest.starts_with(':'))) {
    error = Refused(given, "has an address in brackets that is not [IPV6] or [IPV6]:PORT");
    return std::nullopt;
  }
  // The driver takes the last ":" as the port's start: an empty port keeps
  // the address whole.
  const std::string port = rest.empty() ? ":" : rest;
  return address.substr(1, close - 1) + port + given.substr(slash);
}

}  // namespace bwk::dbxsql
