#include "companion/codes.h"

#include "globals/globals.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "store/entries.h"

const CategoryRecord* MatchCategory(const std::vector<CategoryRecord>& categories, const std::string& given,
                                    std::string& why) {
  const std::string code = Cp437(given);
  auto none = [&] {  // made only when needed: an import asks once a row
    why = "is not a category of " + pw.categoryFileName;
    return nullptr;
  };
  if (code.size() > kCodeSize) return none();
  const std::string stored = Fit(code, kCodeSize);
  for (const CategoryRecord& c : categories)
    if (c.code == stored) return &c;
  const CategoryRecord* found = nullptr;
  std::string codes;
  for (const CategoryRecord& c : categories) {
    if (!EqualIgnoringCase(c.code, stored)) continue;
    // two codes of one spelling count as one: lookups take the first
    if (found != nullptr && found->code != c.code) {
      why = "matches the categories " + Cp437ToUtf8(found->code) + " and " + Cp437ToUtf8(c.code) +
            " of " + pw.categoryFileName + ": give it as stored";
      return nullptr;
    }
    if (found == nullptr) found = &c;
  }
  return found != nullptr ? found : none();
}
