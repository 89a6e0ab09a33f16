/*
 * Builds each report whole as one string and writes nothing itself; the lines end in a bare "\n",
 * which RunSteps passes through WithLineEnds before output.
 */
#include "rebuild/rebuild_report.h"

#include "cli/failure_line.h"
#include "core/paths.h"
#include "text/hex_text.h"

std::string ChangeReport(const std::vector<tChangedBlock>& changed, std::string_view dump_name) {
  std::string text;
  for (const tChangedBlock& block : changed) {
    text += block.name.view();
    text += " at " + DWordToHex(block.offset) + "\n";
  }
  text += std::to_string(changed.size());
  // Only 1 takes the singular, so an unchanged image reads "0 blocks differ from".
  text += changed.size() == 1 ? " block differs from " : " blocks differ from ";
  text += PrintedPath(dump_name);
  text += "\n";
  return text;
}

std::string LeftOutNotes(std::string_view program, const std::vector<tLeftOutFile>& left_out) {
  std::string text;
  for (const tLeftOutFile& file : left_out)
    text += ProgramLine(program, file.path, "left out: " + file.reason);
  return text;
}
