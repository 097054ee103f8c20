// Category codes as the user names them on the command line or in a rules
// file: matched as the category file stores them, so that a category stored
// as "au" is found by "au", and one stored as "AU" by "au" too when no other
// category has that code in another letter case.
#pragma once
#include <string>
#include <vector>

#include "store/categories.h"

// The category `given` (UTF-8, at most two characters) stands for: the first
// whose code is exactly `given` blank-padded, else the only one whose code
// equals it ignoring letter case; nullptr when there is none or more than
// one, `why` then saying which ("is not a category of 2026CATS.DAT").
const CategoryRecord* MatchCategory(const std::vector<CategoryRecord>& categories, const std::string& given,
                                    std::string& why);
