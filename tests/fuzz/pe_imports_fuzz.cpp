// PE images as the loader reads a client library that would not load, to
// name the DLL it lacks: any bytes give names from inside the image, without
// reading outside it.
#include "libpq/load_failure.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view image = bwk::fuzz::AsText(data, size);
  for (const std::string& name : bwk::PeImportNames(image)) {
    Require(name.size() < 256, "a name is bounded");
    Require(image.find(name) != std::string_view::npos, "a name is in the image");
  }
  return 0;
}
