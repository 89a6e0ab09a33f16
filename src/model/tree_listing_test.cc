#include "model/tree_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tNotes = std::vector<std::pair<std::string, std::string>>;

std::vector<tFolderEntry> Entries() {
  return {{"notes"}, {"000a"}, {"000A"}, {"00ff"}, {"_000c0000"}, {"0010@00000400"}, {"0011", true}};
}

// What the diff compares and says of a folder, and the rebuild's refusal
// of it, where names match in other letters and where they do not: the
// programs' names in their order, each entry read under its own, and two
// entries of one name neither's.
TEST(TreeListing, TheComparisonsFilesNotesAndTheRebuildsRefusal) {
  const std::string ambiguous = " has the same name in other letters";
  const tTreeListing any_case = SortFolderEntries(Entries(), true);
  const tComparedFolder compared = ComparedFilesOf(any_case, "t/");
  EXPECT_EQ(compared.names, (std::vector<std::string>{"00FF", "_000C0000"}));
  EXPECT_EQ(compared.entries, (std::vector<std::string>{"00ff", "_000c0000"}));
  EXPECT_EQ(compared.notes, (tNotes{{"t/000A", "ambiguous: t/000a" + ambiguous},
                                    {"t/000a", "ambiguous: t/000A" + ambiguous},
                                    {"t/0010@00000400", "not a split file"},
                                    {"t/0011", "not a split file"},
                                    {"t/notes", "not a split file"}}));
  EXPECT_EQ(AmbiguityRefusal("t/", any_case), (tRefusal{"t/000a", "ambiguous: t/000A" + ambiguous}));

  const tTreeListing exact = SortFolderEntries(Entries(), false);
  const tComparedFolder exactly = ComparedFilesOf(exact, "t/");
  EXPECT_EQ(exactly.names, std::vector<std::string>{"000A"});
  EXPECT_TRUE(exactly.entries.empty());
  EXPECT_EQ(exactly.notes, (tNotes{{"t/000a", "not a split file"},
                                   {"t/0010@00000400", "not a split file"},
                                   {"t/0011", "not a split file"},
                                   {"t/00ff", "not a split file"},
                                   {"t/_000c0000", "not a split file"},
                                   {"t/notes", "not a split file"}}));
  EXPECT_EQ(AmbiguityRefusal("t/", exact), std::nullopt);
}

}  // namespace
