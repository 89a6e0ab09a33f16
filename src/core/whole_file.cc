/*
 * Replaces a file's content in place, and refuses an output that is an input by identity; the
 * refusal has to come before the write, which leaves nothing of the old content.
 */
#include "core/whole_file.h"

#include "platform/run_error.h"

void WriteWholeFile(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes) {
  // Create knows the path itself; the steps after it know only the handle, so OnFile adds the path
  // to their failures.
  const tFileHandle file = files.Create(path, tCreateKind::Overwritten);
  OnFile(path, [&] {
    files.ReplaceContents(file, bytes);
    files.Close(file);
  });
}

tOutputName LookUpOutput(tFileSystem& files, const std::string& path) {
  return {path, files.IdentityAt(path), files.IdentityOfTarget(path)};
}

void RefuseToOverwrite(const tOutputName& output, const tFileIdentity& input,
                       const std::string& reason) {
  if (output.StandsFor(input)) ThrowDescribed(output.path, reason);
}

void RefuseToOverwrite(tFileSystem& files, const std::string& path, const tFileIdentity& input,
                       const std::string& reason) {
  RefuseToOverwrite(LookUpOutput(files, path), input, reason);
}
