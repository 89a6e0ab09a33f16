#pragma once

// "None" where a 32-bit value stands for one that may be missing: an
// offset, a position or an index that is not there, in a table that holds
// one for each number and in what the explorer page reads from the model.
// No offset, position or index of a dump reaches it: the longest dump is
// below 2 GiB.

#include <cstdint>

inline constexpr std::uint32_t None = 0xFFFFFFFF;
