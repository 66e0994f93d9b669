// The driver object: the factory of connections and the keeper of the BLOB
// size that new connections start with.
#ifndef BWK_DRIVER_DRIVER_H
#define BWK_DRIVER_DRIVER_H

#include <atomic>
#include <cstdint>

#include "dbxpress.h"
#include "driver/ref_counted.h"

namespace bwk {

class TBWKISQLDriver final : public RefCounted<ISQLDriver> {
 public:
  SQLResult DBX_CALL getSQLConnection(ISQLConnection** Conn) override;
  SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) override;
  SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                               std::int16_t* Length) override;

 private:
  // Kept only to be answered by GetOption: blobs are read whole whatever a
  // host sets here.
  std::atomic<std::int32_t> BlobSize_{0};
};

}  // namespace bwk

#endif  // BWK_DRIVER_DRIVER_H
