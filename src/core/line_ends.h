#pragma once

// Text for the standard streams: the programs build it with "\n" and give
// it the platform's line end on its way out.

#include <string>
#include <string_view>

// `text` with the platform's line end in place of each "\n".
std::string WithLineEnds(std::string_view text);
