/*
 * Joins call name and result code; an empty reason leaves out the colon as well.
 */
#include "hostkit/error_text.h"

namespace bwk::hostkit {

std::string FailureText(std::string_view what, SQLResult rc, const std::string& reason) {
  std::string text = std::string(what) + " returned " + std::to_string(rc);
  return reason.empty() ? text : text + ": " + reason;
}

}  // namespace bwk::hostkit
