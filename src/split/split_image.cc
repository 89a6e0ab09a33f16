#include "split/split_image.h"

#include "platform/platform_text.h"
#include "split/image_layout.h"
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
  tBlockWriter(const tMem& image, std::uint32_t image_length,
               const std::string& output_directory, tFileSystem& files)
      : image_(image),
        image_length_(image_length),
        files_(files),
        path_(output_directory + PathSeparator),
        name_start_(path_.size()) {
    path_.reserve(name_start_ + 16);
  }

  void WriteBlock(std::uint32_t unit_offset, std::uint32_t index) {
    const std::uint32_t start = unit_offset + index * BlockSize;
    const std::uint32_t size = BlockBytesInImage(start, image_length_);
    if (size == 0) return;
    if (index == 0) {
      SetName("_", DWordToHex(unit_offset));
    } else {
      const std::uint16_t number = BlockNumberAt(image_, unit_offset, index);
      if (number == FreeBlockNumber) return;
      SetName("", WordToHex(number));
    }
    const tFileHandle file =
        files_.Create(path_, tCreateKind::Overwritten);
    files_.Write(file, {image_.data() + start, size});
    files_.Close(file);
  }

 private:
  void SetName(std::string_view prefix, const std::string& number) {
    path_.resize(name_start_);
    path_ += prefix;
    path_ += number;
  }

  const tMem& image_;
  const std::uint32_t image_length_;
  tFileSystem& files_;
  std::string path_;
  const std::size_t name_start_;
};

}  // namespace

void SplitImage(const tMem& image, std::uint32_t image_length,
                const std::string& input_name, tFileSystem& files,
                tConsole& console) {
  const tFileHandle log =
      files.Create(input_name + ".log", tCreateKind::Emptied);
  const std::string output_directory = "_" + input_name;
  files.MakeDirectory(output_directory);
  tBlockWriter writer(image, image_length, output_directory, files);
  tProgressBar progress(console);
  std::uint32_t unit_offset = 0;
  do {
    progress.BeginUnit(unit_offset, image_length);
    for (std::uint32_t index = 0; index < BlocksPerUnit; ++index) {
      writer.WriteBlock(unit_offset, index);
      progress.CountBlock();
    }
    unit_offset += UnitSize;
  } while (unit_offset < image_length);
  files.Close(log);
}
