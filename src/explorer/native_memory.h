#pragma once

// The native twin of the module's memory (model_slots.h), for the fuzz
// target that drives the page's exports natively: pages of an aligned
// allocation, of which those taken so far are the memory and the rest the
// room it may grow into. A run of the target takes the memory back to a
// mark between its inputs, so that each starts from the same memory; the
// regions that lay past the mark are forgotten by then.

#include <cstddef>

// The memory made, empty, with room to grow to `most` pages in all; once.
void StartNativeMemory(std::size_t most);
// The pages taken now.
std::size_t NativeMemoryPages();
// The memory back to its first `pages` pages, and the room it may grow
// into to `most` pages in all (no more than it was started with).
void ResetNativeMemory(std::size_t pages, std::size_t most);
