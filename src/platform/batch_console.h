// The console of the command-line tool: no screen to show and no keyboard to
// read, only the system date and the printer ports the report may name.
#pragma once
#include "platform/console.h"

class BatchConsole : public Console {
 public:
  BatchConsole() { InstallConsole(this); }
  ~BatchConsole() override { InstallConsole(nullptr); }

  void Flush() override {}
  void Tick() override {}
  bool FrameDue() override { return false; }
  bool KeyPressed() override { return false; }
  // Nothing of the tool waits for a key.
  Key ReadKey() override;
  void Beep() override {}
  void Pause(int) override {}
  std::string SystemDate() override;
  int RunCommand(const std::string& commandLine) override;
  std::unique_ptr<PrinterPort> OpenPrinter(int port) override;
};
