// Helpers shared by the fuzz targets: the fuzzer's bytes as a text, and a
// check that stops the run with a message when a property does not hold.
#ifndef BWK_TESTS_FUZZ_FUZZ_INPUT_H
#define BWK_TESTS_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace bwk::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Aborts, which libFuzzer records as a crash with the input that caused it.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace bwk::fuzz

#endif  // BWK_TESTS_FUZZ_FUZZ_INPUT_H
