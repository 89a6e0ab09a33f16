#include "cli/json_text.h"

#include "model/utf8_text.h"

using json = nlohmann::ordered_json;

namespace {

bool HoldsOnlyUtf8(const json& value) {
  if (value.is_string()) return IsUtf8(value.get_ref<const std::string&>());
  if (!value.is_structured()) return true;
  for (auto element = value.begin(); element != value.end(); ++element)
    if ((value.is_object() && !IsUtf8(element.key())) || !HoldsOnlyUtf8(*element)) return false;
  return true;
}

json WithValidUtf8(const json& value) {
  if (value.is_string()) return ValidUtf8(value.get_ref<const std::string&>());
  if (!value.is_structured()) return value;
  json valid = value.is_array() ? json::array() : json::object();
  for (auto element = value.begin(); element != value.end(); ++element) {
    if (value.is_array())
      valid.push_back(WithValidUtf8(*element));
    else
      valid[ValidUtf8(element.key())] = WithValidUtf8(*element);
  }
  return valid;
}

// The text of `value` with `indent` (-1 for none); a copy is made only of
// a value that holds a string that is not UTF-8.
std::string Dumped(const json& value, int indent) {
  return HoldsOnlyUtf8(value) ? value.dump(indent) : WithValidUtf8(value).dump(indent);
}

}  // namespace

std::string JsonText(const json& value) { return Dumped(value, -1); }

std::string JsonDocumentText(const json& value) { return Dumped(value, 2) + "\n"; }

std::string tJsonListDocument::Start(const json& head, std::string_view list_key) const {
  std::string text = "{\n";
  for (auto key = head.begin(); key != head.end(); ++key)
    text += "  " + JsonText(key.key()) + ": " + JsonText(*key) + ",\n";
  return text + "  " + JsonText(list_key) + ": [";
}

std::string tJsonListDocument::Entry(const json& entry) {
  const char* const before = any_ ? ",\n    " : "\n    ";
  any_ = true;
  return before + JsonText(entry);
}

std::string tJsonListDocument::End() const { return any_ ? "\n  ]\n}\n" : "]\n}\n"; }
