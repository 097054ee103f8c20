// The number reader and the amount formats, on any text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "store/money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  double value = ReadNumber(text);
  Money m = 0;
  try {
    m = ToMoney(value);
  } catch (const FileError& e) {
    if (e.code() != kErrOverflow) std::abort();
    return 0;
  }
  std::string field = FormatAmount(m);
  if (field.size() < 14 || (field.size() > 14 && field[1] != '%')) std::abort();
  std::string plain = PlainMoney(m);
  // the plain form reads back as the same amount while a double holds it exactly
  if ((m < 0 ? -m : m) < (int64_t{1} << 50) && MoneyFromText(plain) != m) std::abort();
  FormatPlaces(" (###.## %)", m);
  FormatPlaces("= #,###,###.##", m);
  return 0;
}
