/*
 * Joins an error's class, place and message into a report of two lines.
 */
#include "driver/error_report.h"

#include "text/hex_text.h"

std::string FormatErrorReport(const tErrorText& text,
                              const std::string& module_name,
                              std::uint32_t code_location) {
  std::string report = "Exception " + text.class_name + " in module " +
                       module_name + " at " + DWordToHex(code_location) +
                       ".\n" + text.message;
  // back() needs a non-empty string, so an empty message gets no full stop.
  if (!text.message.empty() && text.message.back() != '.') report += '.';
  return report;
}
