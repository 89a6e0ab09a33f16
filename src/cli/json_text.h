#pragma once

// The companions' JSON: a value's text, and the documents they write. A
// name or path need not be UTF-8: each byte of a string that is not part
// of a UTF-8 character becomes U+FFFD, as in the map's picture
// (model/utf8_text.h), not a failure.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The compact text of `value`, on one line.
std::string JsonText(const nlohmann::ordered_json& value);

// The text of the document `value`, each level indented by two spaces, and
// a line end.
std::string JsonDocumentText(const nlohmann::ordered_json& value);

// A document of one key a line, the last of them a list of one entry a
// line, so that a reader's eye, or grep, finds an entry by its line:
//   {
//     "format": 1,
//     "differences": [
//       {"name":"01A7","kind":"only_in_a"},
//       {"name":"01A8","kind":"only_in_a"}
//     ]
//   }
// with an empty list as "differences": []. The text comes piece by piece,
// so that a program can write out what it has before the list ends.
class tJsonListDocument {
 public:
  // The document's start: each key of the object `head`, then `list_key`.
  std::string Start(const nlohmann::ordered_json& head, std::string_view list_key) const;
  // The next entry of the list.
  std::string Entry(const nlohmann::ordered_json& entry);
  // The document's end, after the last entry.
  std::string End() const;

 private:
  bool any_ = false;
};
