#include "split/split_image.h"

#include "core/open_file.h"
#include "core/paths.h"
#include "core/whole_file.h"
#include "model/dump_walk.h"
#include "model/split_names.h"
#include "platform/platform_text.h"
#include "platform/run_error.h"
#include "text/hex_text.h"

namespace {

constexpr std::uint32_t BarWidth = 50;
constexpr std::int32_t DotInterval = BlocksPerUnit / BarWidth;

// The dots under each unit's ruler. The counter runs on across units, so
// rows are 52, 52, 52, 52, 53 dots long, over and over.
class tProgressBar {
 public:
  explicit tProgressBar(tConsole& console) : console_(console) {}

  void BeginUnit(std::uint32_t unit_offset, std::uint32_t image_length) {
    console_.WriteLine("");
    console_.WriteLine("Processing: $" + DWordToHex(unit_offset) + " from $" +
                       DWordToHex(image_length));
    console_.WriteLine("0%                                             100%");
    console_.WriteLine("|        |         |         |         |         |");
    console_.Write(".");
  }

  void CountBlock() {
    ++dot_counter_;
    if (dot_counter_ % DotInterval == 0) console_.Write(".");
  }

 private:
  tConsole& console_;
  std::int32_t dot_counter_ = 0;
};

// Writes blocks straight from the image. The path is kept in one buffer
// whose tail is rewritten for each block, so the loop allocates nothing.
class tBlockWriter {
 public:
  tBlockWriter(tImage image, const std::string& output_directory, tFileSystem& files)
      : image_(image), files_(files), path_(PathInFolder(output_directory, "")),
        name_start_(path_.size()) {
    path_.reserve(name_start_ + 16);
  }

  void WriteBlock(const tBlockPosition& position) {
    if (!position.IsWritten()) return;
    path_.resize(name_start_);
    path_ += position.name.view();
    WriteWholeFile(files_, path_, position.BytesIn(image_));
  }

 private:
  const tImage image_;
  tFileSystem& files_;
  std::string path_;
  const std::size_t name_start_;
};

// A dump whose name is one the split writes would be written over by its
// own block where the output folder is the dump's own (a link "_0001"
// leading to "."), a link the running user may have made: that folder is
// kept out, checked once, when it is opened.
void KeepTheDumpsFolderOut(const std::string& input_name, tFileSystem& files) {
  const std::size_t name_start = NameStart(input_name);
  const std::optional<tTreeName> parsed =
      ParseTreeName(std::string_view(input_name).substr(name_start), FileNamesIgnoreCase);
  if (!parsed || parsed->kind == tTreeName::tKind::Placed) return;
  const std::string folder = name_start == 0 ? "." : input_name.substr(0, name_start);
  if (const std::optional<tFileIdentity> identity = files.IdentityOfTarget(folder))
    files.KeepOutputsOutOf(*identity);
}

}  // namespace

void SplitImage(tImage image, const std::string& input_name, tFileSystem& files,
                tConsole& console) {
  const std::string log_name = input_name + ".log";
  tOpenFile log(files, files.Create(log_name, tCreateKind::Emptied), log_name);
  const std::string output_directory = SplitFolderName(input_name);
  KeepTheDumpsFolderOut(input_name, files);
  files.MakeDirectory(output_directory);
  tBlockWriter writer(image, output_directory, files);
  tProgressBar progress(console);
  for (tDumpWalk walk(image); walk.Next();) {
    const tBlockPosition& position = walk.position();
    if (position.IsHeader()) progress.BeginUnit(position.unit_offset, ImageLength(image));
    writer.WriteBlock(position);
    progress.CountBlock();
  }
  log.Close();
}

std::optional<std::string> CutUnitNotice(std::uint32_t image_length) {
  const std::uint32_t present = image_length % UnitSize;
  if (present == 0 && image_length != 0) return std::nullopt;
  return "The dump ends inside the unit at " +
         DWordToHex(image_length - present) + ": " + DWordToHex(present) +
         " of its " + DWordToHex(UnitSize) +
         " bytes are present; blocks past the end are not written.";
}
