/*
 * Gets the date from LocalDate and printer ports from OpenPrinterPort; reading a key or running a
 * command throws std::logic_error, so callers must avoid both.
 */
#include "platform/batch_console.h"

#include <stdexcept>

#include "platform/printer.h"

Key BatchConsole::ReadKey() { throw std::logic_error("the command-line tool has no keyboard"); }

std::string BatchConsole::SystemDate() { return LocalDate(); }

int BatchConsole::RunCommand(const std::string&) { throw std::logic_error("the command-line tool runs no commands"); }

std::unique_ptr<PrinterPort> BatchConsole::OpenPrinter(int port) { return OpenPrinterPort(port); }
