#include "core/open_file.h"

tOpenFile::~tOpenFile() {
  if (files_ == nullptr) return;
  try {
    files_->Close(handle_);
  } catch (const tRunError&) {  // the first failure is the one to tell
  }
}
