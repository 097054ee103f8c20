// A printer port as a character device, written line by line.
#pragma once
#include <memory>
#include <string>

#include "platform/console.h"

// Opens the device at `path` for writing; `name` ("LPT1") is what errors name.
// A device node that does not exist is an unavailable port.
std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, const std::string& name);
