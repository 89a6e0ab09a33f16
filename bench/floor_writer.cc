// floor_writer: the least that splitting a dump can cost on one thread.
// Reads the image whole, then for every used block does nothing but the
// cheapest known sequence that leaves its file, and nothing else, holding
// exactly the block, under the tool's name for it: open relative to the
// output directory without emptying or following a link (creating it when
// missing), a size query, an emptying only where the old file was longer,
// one write at offset 0, close. The benchmark measures the tool against
// this.
//
//   floor_writer <dump> <output directory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

bool WriteWholeFile(int directory, const char* name, const std::uint8_t* bytes, std::size_t size) {
  const int file = openat(directory, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file < 0) return false;
  struct stat status;
  const bool ok = fstat(file, &status) == 0 &&
                  (status.st_size <= static_cast<off_t>(size) || ftruncate(file, 0) == 0) &&
                  write(file, bytes, size) == static_cast<ssize_t>(size);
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
  const int directory = open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return 1;

  char name[16];
  for (std::size_t unit = 0; unit + 0x40000 <= image.size(); unit += 0x40000) {
    for (std::size_t index = 0; index < 256; ++index) {
      const std::uint8_t* entry = &image[unit + 4 * index];
      const unsigned number = entry[0] | entry[1] << 8;
      if (index == 0)
        std::snprintf(name, sizeof name, "_%08zX", unit);
      else if (number == 0xFFFF)
        continue;
      else
        std::snprintf(name, sizeof name, "%04X", number);
      if (!WriteWholeFile(directory, name, &image[unit + index * 1024], 1024)) return 1;
    }
  }
  return 0;
}
