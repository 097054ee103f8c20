// The printer ports LPT1 to LPT3: each a character device written line by
// line, or a command (CUPS's lp by default) that gets the text on its
// standard input.
#pragma once
#include <memory>
#include <string>

#include "platform/console.h"

// Opens the device at `path` for writing; `name` ("LPT1") is what errors name.
// A device node that does not exist is an unavailable port.
std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, const std::string& name);

// Starts `command` through /bin/sh with what is written as its standard input
// (its output is dropped, the screen being the program's). A command that
// cannot take the text or ends with a status other than 0 is an unavailable
// port named `name`, reported when the job ends if not before.
std::unique_ptr<PrinterPort> OpenCommandPrinter(const std::string& command, const std::string& name);

// Printer port 1 to 3 (LPT1 to LPT3), as the environment variable
// PURSEWORTH_LPT1 to PURSEWORTH_LPT3 says: a device path, or "|" and a
// command. Without it the device /dev/lp0 to /dev/lp2 when it exists, else
// CUPS: `lp` (the default printer) for LPT1, `lp -d` with the second and
// third printer that `lpstat -e` lists for LPT2 and LPT3.
std::unique_ptr<PrinterPort> OpenPrinterPort(int port);

// Today in local time as "MM-DD-YYYY".
std::string LocalDate();
