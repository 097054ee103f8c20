// A bank's CSV file as the import reads it: its rows, amounts and dates, on any bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "companion/bank_files.h"
#include "companion/csv_file.h"
#include "store/money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int64_t line = 0;
  for (const CsvRow& row : ParseCsv(text, size > 0 && data[0] == ';' ? ';' : ',')) {
    if (row.line <= line || row.fields.empty()) std::abort();  // rows in order of their lines
    line = row.line;
    for (const std::string& field : row.fields) {
      for (bool decimalComma : {false, true}) {
        Money amount = 0;
        // an amount read reads the same from its plain form
        if (ReadBankAmount(field, decimalComma, amount)) {
          Money again = 0;
          if (!decimalComma && (!ReadBankAmount(PlainMoney(amount), false, again) || again != amount)) std::abort();
        }
      }
      int year = 0, month = 0, day = 0;
      if (ReadBankDate("MM/DD/YYYY", field, year, month, day) && (month > 99 || day > 99 || year > 9999)) std::abort();
    }
  }
  return 0;
}
