// What screen tests share: a fresh folder per test, the headless console, and
// small builders of year files.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "store/categories.h"
#include "store/entries.h"

// Runs each test in a new empty folder with the program-wide variables reset
// and a headless console dated `date`.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program with the keys given so far; returns when it ends or
  // waits for a key the script does not have (then `waiting` is true, and
  // the scratch files are as they were while it waited).
  int RunProgram(const std::string& commandLine = "");
  // Runs any part of the program the same way.
  void RunUntilWaiting(const std::function<void()>& body);

  std::string Row(int row) const { return HeadlessConsole::RowText(row); }
  // Text of columns from..to of a row.
  std::string Cols(int row, int from, int to) const;
  // A text of the screen at its row and column, and the colours of its first
  // cell when they are given.
  struct Shown {
    int row, column;
    std::string text;
    int fg = -1, bg = -1;
  };
  // Each text of the table stands where it says.
  void ExpectShown(const std::vector<Shown>& texts) const;

  std::unique_ptr<HeadlessConsole> console;
  std::string folder;
  bool waiting = false;

 private:
  std::string previousFolder_;
};

// A ledger entry from its parts, for fixtures: Entry("03-15-96", "AB", -2550000, "rent").
LedgerEntry Entry(const std::string& date, const std::string& code, Money amount, const std::string& note);

// Writes files of records.
void WriteEntries(const std::string& fileName, const std::vector<LedgerEntry>& entries);
void WriteCategories(const std::string& fileName, const std::vector<CategoryRecord>& records);
std::vector<LedgerEntry> ReadAllEntries(const std::string& fileName);

// Whether a name is one of the folder's lock files, which stay once made and
// hold no data, or its history folder, which keeps data files of before:
// folder listings of tests leave them out.
bool IsFolderMachinery(const std::string& name);

// The current folder's files by name, with their bytes, its lock files and
// its history left out (or the history's files too, as
// "purseworth.history/1.step"); and the folder emptied.
using FolderContents = std::map<std::string, std::string>;
FolderContents FolderBytes(bool withHistory = false);
void EmptyFolder();

// Whole files as bytes.
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes);
