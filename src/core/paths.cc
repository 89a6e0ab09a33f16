/*
 * Applies PrintedName to a path, giving it the platform's separator.
 */
#include "core/paths.h"

#include "model/printed_names.h"
#include "platform/platform_text.h"

std::string PrintedPath(std::string_view path) { return PrintedName(path, PathSeparator); }
