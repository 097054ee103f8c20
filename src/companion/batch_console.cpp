/*
 * Gives the command-line tool a console without a keyboard or commands: those two calls throw
 * logic_error, while the date and the printer work.
 */
#include "companion/batch_console.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/printer.h"

Key BatchConsole::ReadKey() { throw std::logic_error("the command-line tool has no keyboard"); }

std::string BatchConsole::SystemDate() {
  std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

int BatchConsole::RunCommand(const std::string&) { throw std::logic_error("the command-line tool runs no commands"); }

// DOS counts printer ports from 1 and Linux from 0, so port 1 opens /dev/lp0 as LPT1.
std::unique_ptr<PrinterPort> BatchConsole::OpenPrinter(int port) {
  return OpenDevicePrinter("/dev/lp" + std::to_string(port - 1), "LPT" + std::to_string(port));
}
