// Changes of a year's two files at once (a recode: the category file, then
// its entries; the entries of a category removed; a new year's pair; an
// undo), made so that a cut at any moment (a kill, a full disk, a power
// loss) never leaves the pair disagreeing. Before the first file changes, an
// intent record saying what the change is, and which step of history it is,
// gets written and flushed; once both files are done it is removed. The
// next start finds a record left behind and completes (rolls forward) its
// change, both steps again (each gives the same file done twice as once),
// in its step.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The intent record: one at a time in the folder, as its lock lets one change at a time.
inline constexpr const char* kIntentFileName = "purseworth.intent";

struct TwoFileChange {
  // What the change does to the entry file.
  enum class EntryStep : uint8_t { kRecode = 1, kRemoveCode = 2, kCreate = 3, kRestore = 4, kLeave = 5 };
  std::string categoryFile;               // the year's category file
  std::optional<std::string> categories;  // its new bytes; nothing: it stays as it is (or goes: removeCategories)
  bool removeCategories = false;
  std::string entryFile;                  // the year's entry file
  EntryStep entryStep = EntryStep::kCreate;
  // kRecode: every entry with `code` gets `newCode`; kRemoveCode: those with `code` go
  std::string code = "", newCode = "";
  int64_t restoreFrom = 0;    // kRestore: the step of history whose kept entry file it gets back; 0: it goes
};

// Makes the change, holding the folder lock throughout: afterwards both files
// are changed or, when it is cut off, the next start changes both.
void ChangeTwoFiles(const TwoFileChange& change);

// Completes a change that a program left half-done, when there is one, and
// removes its record; the program and the companion call it at start. (Every
// change does it too, once it holds the folder lock, so that none starts
// from a half-done pair.)
void CompleteUnfinishedChange();

// CompleteUnfinishedChange for the holder of the folder lock.
void CompleteUnfinishedChangeLocked();
