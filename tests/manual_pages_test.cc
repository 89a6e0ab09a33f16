// The manual pages in doc/: one for each program that src/programs.txt
// lists and for no other, each ending with SEE ALSO naming every other
// program of the toolkit; and in section 7 the explorer page's alone, whose
// SEE ALSO names every program.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "tool_runner.h"

namespace {

std::set<std::string> ListedNames() {
  std::set<std::string> names;
  for (const tListedProgram& program : ListedPrograms()) names.insert(program.name);
  return names;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// The pages NAME(1) that `text`, a section of a page, refers to, with or
// without a font change or a space before "(1)".
std::set<std::string> PagesNamed(const std::string& text) {
  std::set<std::string> names;
  for (std::size_t at = text.find("(1)"); at != std::string::npos; at = text.find("(1)", at + 1)) {
    std::size_t end = at;
    while (end > 0 && text[end - 1] == ' ') --end;
    if (end >= 3 && text.compare(end - 3, 2, "\\f") == 0) end -= 3;
    std::size_t start = end;
    while (start > 0 && IsNameCharacter(text[start - 1])) --start;
    // A font change before the name: "\fB", its letter taken for the name's.
    if (start >= 1 && text[start - 1] == '\\' && text[start] == 'f') start += 2;
    if (start < end) names.insert(text.substr(start, end - start));
  }
  return names;
}

// The pages NAME(1) that the last section of `text` names, which must be
// SEE ALSO.
std::set<std::string> SeeAlso(const std::string& text) {
  const std::size_t last_section = text.rfind("\n.SH ");
  EXPECT_NE(last_section, std::string::npos);
  if (last_section == std::string::npos) return {};
  const std::size_t heading_end = text.find('\n', last_section + 1);
  EXPECT_EQ(text.substr(last_section + 1, heading_end - last_section - 1), ".SH SEE ALSO");
  return PagesNamed(text.substr(last_section));
}

TEST(ManualPages, SectionSevenHoldsTheExplorerPageNamingEveryProgram) {
  std::set<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(QUARNIX3_SOURCE_DIR "/doc")) {
    if (entry.path().extension() != ".7") continue;
    pages.insert(entry.path().stem().string());
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(SeeAlso(ReadFile(entry.path().string())), ListedNames());
  }
  EXPECT_EQ(pages, std::set<std::string>{"quarnix3-explorer"});
}

TEST(ManualPages, OneForEachListedProgramEndingWithSeeAlsoNamingTheOthers) {
  const std::set<std::string> programs = ListedNames();
  std::set<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(QUARNIX3_SOURCE_DIR "/doc")) {
    if (entry.path().extension() != ".1") continue;
    const std::string program = entry.path().stem().string();
    SCOPED_TRACE(program);
    pages.insert(program);
    EXPECT_EQ(programs.count(program), 1u) << "a page for no program of the toolkit";
    std::set<std::string> others = programs;
    others.erase(program);
    EXPECT_EQ(SeeAlso(ReadFile(entry.path().string())), others);
  }
  EXPECT_EQ(pages, programs);
}

}  // namespace
