// Prints the sizes of the scalar types and the size and field offsets of
// every record of include/dbxpress.h, one line each, as the C++ compiler of
// this build lays them out; record_layout.pas prints the same lines for the
// Pascal declaration, and record_layout.sh compares the two.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dbxpress.h"

#define FIELD(record, field)                                               \
  std::printf("%s.%s %zu %zu\n", #record, #field, offsetof(record, field), \
              sizeof(static_cast<record*>(nullptr)->field))

int main() {
  std::printf("SQLResult %zu\n", sizeof(SQLResult));
  std::printf("Bool32 %zu\n", sizeof(bool32));
  std::printf("OptionValue %zu\n", sizeof(std::intptr_t));
  std::printf("TranID %zu\n", sizeof(std::uintptr_t));
  std::printf("TSQLTimeStamp %zu\n", sizeof(TSQLTimeStamp));
  FIELD(TSQLTimeStamp, Year);
  FIELD(TSQLTimeStamp, Month);
  FIELD(TSQLTimeStamp, Day);
  FIELD(TSQLTimeStamp, Hour);
  FIELD(TSQLTimeStamp, Minute);
  FIELD(TSQLTimeStamp, Second);
  FIELD(TSQLTimeStamp, Fractions);
  std::printf("TBcd %zu\n", sizeof(TBcd));
  FIELD(TBcd, Precision);
  FIELD(TBcd, SignSpecialPlaces);
  FIELD(TBcd, Fraction);
}
