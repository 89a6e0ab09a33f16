// drop_cached_data: drops the cached data of every file in a directory
// from memory, so that the next run over them meets them as after a
// reboot. The directory and the files' metadata stay cached. Only clean
// pages can be dropped: sync first.
//
//   drop_cached_data <directory>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: drop_cached_data <directory>\n");
    return 2;
  }
  DIR* directory = opendir(argv[1]);
  if (directory == nullptr) return 1;
  int failed = 0;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string(argv[1]) + "/" + entry->d_name;
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0 || posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED) != 0)
      failed = 1;
    if (file >= 0) close(file);
  }
  closedir(directory);
  return failed;
}
