// Reading an option whose value is a text, as a host does.
#ifndef BWK_HOSTKIT_TEXT_OPTION_H
#define BWK_HOSTKIT_TEXT_OPTION_H

#include <cstdint>
#include <string>

#include "dbxpress.h"

namespace bwk::hostkit {

// The text of option `option` of an interface object (connServerVersion,
// connDatabaseName, metaDatabaseVersion, ...). The driver writes at most
// MaxLength characters and a NUL; a longer text is cut. False when the
// driver refuses the option.
template <class T>
bool TextOption(T* object, std::int32_t option, std::string& text) {
  char buffer[1024] = {};
  std::int16_t length = 0;
  if (object->GetOption(option, buffer, sizeof buffer - 1, &length) != SQL_SUCCESS) return false;
  text = buffer;
  return true;
}

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_TEXT_OPTION_H
