#pragma once

// What quarnix3-merge tells on standard output: a line for each finding of
// the vote, in image order, then a summary, in the model's words, which
// the explorer page shows too (model/vote_words.h).

#include "model/vote_words.h"
