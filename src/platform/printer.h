// A printer port as a character device, written line by line.
#pragma once
#include <memory>
#include <string>

#include "platform/console.h"

// Opens the device at `path` for writing; `name` ("LPT1") is what errors name.
// A device node that does not exist is an unavailable port.
std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, const std::string& name);

// Printer port 1 to 3 (LPT1 to LPT3): the devices /dev/lp0 to /dev/lp2.
std::unique_ptr<PrinterPort> OpenPrinterPort(int port);

// Today in local time as "MM-DD-YYYY".
std::string LocalDate();
