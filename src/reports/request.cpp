/*
 * Maps names to report destinations, from which DestinationName gives the same name back, and
 * formats months.
 */
#include "reports/request.h"

std::string MonthDigits(int month) {
  // Month 7 gives "07".
  return {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10)};
}

ReportDestination DestinationNamed(const std::string& name) {
  // The match is exact: "LPT2" is port 2, but "lpt2", "LPT4" and "LPT1:" are files.
  if (name.size() == 4 && name.compare(0, 3, "LPT") == 0 && name[3] >= '1' && name[3] <= '3')
    return {ReportDestination::kPrinter, name[3] - '0', ""};
  return {ReportDestination::kFile, 0, name};
}

std::string DestinationName(const ReportDestination& destination) {
  if (destination.kind == ReportDestination::kPrinter) return "LPT" + std::to_string(destination.port);
  return destination.fileName;
}
