#include "driver/run_sequence.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image_load.h"
#include "core/open_file.h"
#include "core/owned_bytes.h"
#include "core/program_entry.h"
#include "driver/error_report.h"
#include "model/dump_format.h"
#include "platform/run_error.h"
#include "split/console.h"
#include "split/split_image.h"
#include "text/hex_text.h"

namespace {

constexpr std::size_t ProbeSize = 4096;

constexpr std::string_view HelpLines[] = {
    "(#)quarnix v3.0 by Kestrow, May, 2006",
    "(#)Parsing tool for SonyEricsson phones File System",
    "(#)Supported phones: k300, k500, k700, s700 and other with AFM FS",
    "",
    "   Usage: quarnix3.exe <filename.raw>",
    "   Hints: now we breaking entry file to FSBlocks only. Parsing will not "
    "perform.",
};

// Empty arguments do not count; the first other one is the input name.
const std::string* InputName(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (!argument.empty()) return &argument;
  return nullptr;
}

void ShowHelp(tConsole& console) {
  for (std::string_view line : HelpLines) console.WriteLine(line);
  console.ReadLine();
}

// The probe: false when the input is in the BEBE form, which the tool
// refuses.
bool ProbeInput(const std::string& name, tFileSystem& files, tConsole& console) {
  console.Write("Loading " + name + " header...");
  tOwnedBytes probe(ProbeSize);
  tOpenFile input(files, files.OpenForReading(name), name);
  // Refused before anything is read.
  CheckedImageSize(files.SizeOf(input.handle()), name);
  files.Read(input.handle(), probe.span());
  const bool refused = IsBebeForm(probe.span());
  console.WriteLine(refused ? BebeRefusal : "OK!");
  probe.Release();
  input.Close();
  return !refused;
}

// The load: the whole input into memory, as far as it can be read. The
// input may have changed since the probe, so the load checks on its own
// opening what the probe checked; the image is what this opening read.
std::optional<tLoadedImage> LoadImage(const std::string& name, tFileSystem& files,
                                      tConsole& console) {
  console.Write("Loading entry file " + name + " to memory...");
  tLoadedImage loaded = LoadImageFile(files, name);
  if (IsBebeForm(loaded.bytes())) {
    console.WriteLine(BebeRefusal);
    return std::nullopt;
  }
  console.WriteLine("OK! Read " + DWordToHex(loaded.length) + " bytes");
  return loaded;
}

// The finish: ends the last row of dots, then the closing prompt and its
// wait.
void Finish(tLoadedImage& loaded, tConsole& console) {
  console.WriteLine("");
  if (const auto notice = CutUnitNotice(loaded.length)) console.WriteLine(*notice);
  console.WriteLine("Task finished! Press ENTER to quit.");
  loaded.image.Release();
  console.ReadLine();
}

int RunStages(const std::vector<std::string>& arguments, tFileSystem& files,
              tConsole& console) {
  const std::string* name = InputName(arguments);
  if (name == nullptr) {
    ShowHelp(console);
    return 0;
  }
  if (!ProbeInput(*name, files, console)) return 1;
  std::optional<tLoadedImage> loaded = LoadImage(*name, files, console);
  if (!loaded) return 1;
  console.WriteLine("Building FS blocks array...");
  SplitImage(loaded->bytes(), *name, files, console);
  Finish(*loaded, console);
  return 0;
}

// Writes the report as the run's last text. If that fails too, there is
// nowhere left to say so; the exit status still tells.
void WriteErrorReport(const tRunError& error, std::string& module_name,
                      tInvocation& invocation, tConsole& console) noexcept {
  try {
    // Memory may have run out before the name was had.
    if (module_name.empty()) module_name = invocation.ProgramName();
    console.WriteLine(FormatErrorReport(DescribeError(error), module_name,
                                        invocation.CodeLocation(error.where)));
    console.Flush();
  } catch (...) {
  }
}

}  // namespace

int RunSequence(tSystem& system) {
  tConsole console(system.streams);
  std::string module_name;
  return RunProgram(
      [&] {
        module_name = system.invocation.ProgramName();
        const int status = RunStages(system.invocation.Arguments(), system.files, console);
        console.Flush();
        system.streams.CloseOutput();
        return status;
      },
      [&](const tRunError& error) {
        WriteErrorReport(error, module_name, system.invocation, console);
      });
}
