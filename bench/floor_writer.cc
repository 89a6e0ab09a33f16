// floor_writer: the least that splitting a dump can cost on one thread.
// Reads the image whole, then for every used block does nothing but create,
// write and close its file under the tool's name for it. The benchmark
// measures the tool against this.
//
//   floor_writer <dump> <output directory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_writer <dump> <output directory>\n");
    return 2;
  }
  const int input = open(argv[1], O_RDONLY);
  struct stat status;
  if (input < 0 || fstat(input, &status) != 0) return 1;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(status.st_size));
  if (read(input, image.data(), image.size()) != static_cast<ssize_t>(image.size())) return 1;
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
      const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (file < 0 || write(file, &image[unit + index * 1024], 1024) != 1024 || close(file) != 0)
        return 1;
    }
  }
  return 0;
}
