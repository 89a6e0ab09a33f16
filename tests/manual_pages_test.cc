// The manual pages in doc/: each program's page ends with SEE ALSO naming
// every other program of the toolkit.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tool_runner.h"

namespace {

const std::set<std::string> Programs = {"quarnix3", "quarnix3-map", "quarnix3-diff",
                                        "quarnix3-rebuild"};

// The pages NAME(1) that `text`, a section of a page, refers to.
std::set<std::string> PagesNamed(const std::string& text) {
  static const std::regex reference(R"(([A-Za-z0-9-]+)(\\f[A-Z])?\s*\(1\))");
  std::set<std::string> names;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), reference);
       match != std::sregex_iterator(); ++match)
    names.insert((*match)[1]);
  return names;
}

TEST(ManualPages, EachEndsWithSeeAlsoNamingTheOtherPrograms) {
  std::set<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(QUARNIX3_SOURCE_DIR "/doc")) {
    if (entry.path().extension() != ".1") continue;
    const std::string program = entry.path().stem().string();
    SCOPED_TRACE(program);
    pages.insert(program);
    EXPECT_EQ(Programs.count(program), 1u) << "a page for no program of the toolkit";
    const std::string text = ReadFile(entry.path().string());
    const std::size_t last_section = text.rfind("\n.SH ");
    ASSERT_NE(last_section, std::string::npos);
    const std::size_t heading_end = text.find('\n', last_section + 1);
    EXPECT_EQ(text.substr(last_section + 1, heading_end - last_section - 1), ".SH SEE ALSO");
    std::set<std::string> others = Programs;
    others.erase(program);
    EXPECT_EQ(PagesNamed(text.substr(last_section)), others);
  }
  EXPECT_EQ(pages.count("quarnix3"), 1u);
  EXPECT_EQ(pages.count("quarnix3-map"), 1u);
}

}  // namespace
