// floor_writer: the least that splitting a dump can cost on one thread.
// Reads the image whole, then for every used block does nothing but the
// cheapest known sequence that leaves its file holding exactly the block,
// under the tool's name for it: open without emptying (creating it when
// missing), one write at offset 0, a size query, a cut only where the old
// file was longer, close. The benchmark measures the tool against this.
//
//   floor_writer <dump> <output directory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

bool WriteWholeFile(const char* path, const std::uint8_t* bytes, std::size_t size) {
  const int file = open(path, O_RDWR | O_CREAT, 0666);
  if (file < 0) return false;
  struct stat status;
  const bool ok = write(file, bytes, size) == static_cast<ssize_t>(size) &&
                  fstat(file, &status) == 0 &&
                  (status.st_size <= static_cast<off_t>(size) ||
                   ftruncate(file, static_cast<off_t>(size)) == 0);
  return close(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_writer <dump> <output directory>\n");
    return 2;
  }
  const int input = open(argv[1], O_RDONLY);
  struct stat status;
  if (input < 0 || fstat(input, &status) != 0) return 1;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(status.st_size));
  for (std::size_t got = 0; got < image.size();) {
    const ssize_t part = read(input, image.data() + got, image.size() - got);
    if (part <= 0) return 1;
    got += static_cast<std::size_t>(part);
  }
  close(input);
  mkdir(argv[2], 0777);

  char path[4096];
  for (std::size_t unit = 0; unit + 0x40000 <= image.size(); unit += 0x40000) {
    for (std::size_t index = 0; index < 256; ++index) {
      const std::uint8_t* entry = &image[unit + 4 * index];
      const unsigned number = entry[0] | entry[1] << 8;
      if (index == 0)
        std::snprintf(path, sizeof path, "%s/_%08zX", argv[2], unit);
      else if (number == 0xFFFF)
        continue;
      else
        std::snprintf(path, sizeof path, "%s/%04X", argv[2], number);
      if (!WriteWholeFile(path, &image[unit + index * 1024], 1024)) return 1;
    }
  }
  return 0;
}
