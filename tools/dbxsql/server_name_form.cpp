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

// The driver's text for the part before the keywords; `given` is the whole
// name, for the refusals.
std::optional<std::string> DriverAddress(const std::string& address, const std::string& given,
                                         std::string& error) {
  const std::size_t slash = address.rfind('/');
  const std::string host = slash == std::string::npos ? address : address.substr(0, slash);
  if (slash == std::string::npos) {
    // Without "/" the driver takes it all as a database name: refuse what is
    // plainly an address.
    const std::size_t colon = address.rfind(':');
    if (address.starts_with('[') ||
        (colon != std::string::npos && AllDigits(address.substr(colon + 1)))) {
      error = Refused(given, "names no database (add /DATABASE)");
      return std::nullopt;
    }
    return address;
  }
  if (!host.starts_with('[')) return address;
  const std::size_t close = host.find(']');
  const std::string rest = close == std::string::npos ? "" : host.substr(close + 1);
  if (close == std::string::npos || (!rest.empty() && !rest.starts_with(':'))) {
    error = Refused(given, "has an address in brackets that is not [IPV6] or [IPV6]:PORT");
    return std::nullopt;
  }
  // The driver takes the last ":" as the port's start: an empty port keeps
  // the address whole.
  const std::string port = rest.empty() ? ":" : rest;
  return host.substr(1, close - 1) + port + address.substr(slash);
}

}  // namespace

std::string ServerNameForms(const char* separator) {
  std::string text;
  for (const char* form : kForms) text += (text.empty() ? "" : separator) + std::string(form);
  return text;
}

std::optional<std::string> DriverServerName(const std::string& given, std::string& error) {
  // The driver reads the keyword part, from the first "?" on, and judges it;
  // it goes through unchanged.
  const std::size_t question = given.find('?');
  const std::string keywords = question == std::string::npos ? "" : given.substr(question);
  std::optional<std::string> address = DriverAddress(given.substr(0, question), given, error);
  if (!address) return std::nullopt;
  return *address + keywords;
}

std::string ServerAddressText(const std::string& given) {
  const std::string address = given.substr(0, given.find('?'));
  const std::size_t slash = address.rfind('/');
  return slash == std::string::npos ? "localhost" : address.substr(0, slash);
}

}  // namespace bwk::dbxsql
