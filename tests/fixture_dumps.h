#pragma once

// The dumps and folders that the golden transcripts (tests/golden/) and the
// manual pages' examples run on, described by lines of text, so that the
// files that hold them hold no binary dump.

#include <cstdint>
#include <string>
#include <vector>

#include "tool_runner.h"

// The dump of that name:
//   two-units  two units, block 1 of each named 0001 and 0002;
//   recurring  three units: numbers that recur in one unit (0010) and
//              across units (0010, 0011, 0020, 0040, 0777), a header entry
//              with high bits set, free blocks that hold data and one
//              erased (unit 1, block 6), and 01A7 at 0004A400;
//   changed    recurring after a change on the phone: bytes 0100-010F of
//              0011's kept block rewritten, 0050 dropped from its header,
//              0099 written to a free block;
//   bebe       4 bytes in the BEBE form.
// Throws std::invalid_argument for another name. Defined in
// fixture_images.cc, which needs the dump builder alone.
std::vector<std::uint8_t> FixtureDump(const std::string& kind);

// Lays out in the scratch's work folder what `description` names, one
// thing a line (an empty line or one starting with "#" names nothing):
//   dump KIND PATH [LENGTH]    the first LENGTH bytes (hex; all when left
//                              out) of FixtureDump(KIND)
//   tree KIND FOLDER [LENGTH]  the files the split writes for that dump
//   file PATH SIZE XX          SIZE (decimal) bytes, each XX (hex)
//   patch PATH OFFSET XX...    the bytes XX... (hex) written over those of
//                              the file PATH from OFFSET (hex) on, as a read
//                              with flipped bits holds them
// A path's folders are made as needed. Throws std::invalid_argument for a
// line of another form.
void MakeFixture(const tScratch& scratch, const std::string& description);
