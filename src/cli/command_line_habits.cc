#include "cli/command_line_habits.h"

#include <algorithm>

#include "cli/failure_line.h"
#include "core/line_ends.h"
#include "core/paths.h"
#include "platform/platform_text.h"
#include "platform/run_error.h"

namespace {

constexpr std::string_view EndOfOptions = "--";

bool IsShortOptionWord(const std::string& word) { return word[1] != '-'; }

// The option's name in a word that names one: "--svg=x" names --svg,
// "-ofile" and "-o=file" name -o.
std::string OptionName(const std::string& word) {
  return IsShortOptionWord(word) ? word.substr(0, 2) : word.substr(0, word.find('='));
}

// The option a word names, or null when it names none.
const CLI::Option* OptionNamedBy(const CLI::App& app, const std::string& word) {
  return app.get_option_no_throw(OptionName(word));
}

// Whether the word holds the option's value too. As getopt has it, a short
// option's value is everything after its letter ("-o=x" names "=x", "-o="
// names "="), a long option's everything after its "=".
bool HoldsValue(const std::string& word) {
  return IsShortOptionWord(word) ? word.size() > 2 : word.find('=') != std::string::npos;
}

// A flag's type has a size too; only the count of values it expects tells.
bool TakesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// The words as the parser is to see them, or the reason they are wrong:
// empty words dropped, "/?" made --help where it asks for help.
std::vector<std::string> Prepared(const CLI::App& app, const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  bool options_ended = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    if (word.empty()) continue;
    if (SlashQuestionMarkAsksForHelp && word == "/?" && !options_ended) {
      words.push_back("--help");
      continue;
    }
    words.push_back(word);
    if (options_ended || !IsOptionWord(word)) continue;
    if (word == EndOfOptions) {
      options_ended = true;
      continue;
    }
    const CLI::Option* const option = OptionNamedBy(app, word);
    const std::string name = OptionName(word);
    if (option == nullptr) FailUsage("unknown option: " + name);
    // The parser would read a flag's value as a truth, numbers the C way
    // ("--json=0x1" as no JSON): a flag takes none.
    if (!TakesValue(*option)) {
      if (!IsShortOptionWord(word) && HoldsValue(word)) FailUsage(name + ": takes no value");
      continue;
    }
    if (HoldsValue(word)) {
      if (!IsShortOptionWord(word) && word.back() == '=') FailUsage(name + ": the value is empty");
      continue;
    }
    if (at + 1 < arguments.size() && arguments[at + 1].empty())
      FailUsage(name + ": the value is empty");
    if (at + 1 < arguments.size()) words.push_back(arguments[++at]);  // the value, whatever it is
  }
  return words;
}

// The words left over, in the order they were given: the parser's own
// message lists them backwards.
std::string ExtraWordsReason(const CLI::App& app) {
  const std::vector<std::string> extras = app.remaining();
  std::string reason = extras.size() > 1 ? "The following arguments were not expected:"
                                         : "The following argument was not expected:";
  for (const std::string& word : extras) reason += " " + word;
  return reason;
}

// Tells wrong usage on standard error: the reason, the usage line and
// where the help is; returns the status to exit with.
int ReportWrongUsage(const std::string& reason, const tProgramUsage& usage,
                     tStandardStreams& streams) {
  streams.WriteErrorOutput(WithLineEnds(ProgramLine(usage.program, "", reason) +
                                        std::string(usage.usage_line) + "\n" +
                                        "Run with --help for more information.\n"));
  return usage.status;
}

}  // namespace

void SetUpApp(CLI::App& app, const tProgramUsage& usage, const std::string& description) {
  app.name(std::string(usage.program));
  app.description(description);
  // A word that begins with "/" is a path, as on POSIX.
  app.allow_windows_style_options(false);
}

void RefuseOutputToStandardOutput(const std::string& output) {
  if (output == StandardStreamOperand)
    FailUsage(
        "-o -: the output is renamed into place, so it cannot be standard output "
        "(name a file \"-\" as ./-)");
}

std::uint64_t DecimalValue(std::string_view name, const std::string& value) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (value.empty() || !std::all_of(value.begin(), value.end(), digit))
    FailUsage(std::string(name) + " " + value + ": not a number in decimal digits");
  constexpr std::uint64_t Largest = UINT64_MAX;
  std::uint64_t number = 0;
  for (const char c : value) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    number = number > (Largest - d) / 10 ? Largest : number * 10 + d;
  }
  return number;
}

void CheckForcedOutputPlace(const tOutputFile& output) {
  output.CheckPlace();
  if (output.Exists() && !output.replaces())
    ThrowDescribed(output.path(), "the file exists; --force replaces it");
}

void FailUsage(const std::string& reason) {
  throw CLI::ValidationError(reason);
}

std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<std::string>& arguments,
                                    const tProgramUsage& usage, tStandardStreams& streams) {
  // Last, so that the help lists it after the program's own options.
  app.set_version_flag("--version", std::string(usage.program) + " " + QUARNIX3_VERSION,
                       "Show the version and exit");
  try {
    std::vector<std::string> words = Prepared(app, arguments);
    std::reverse(words.begin(), words.end());  // the order CLI11 takes them in
    app.parse(words);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    streams.WriteOutput(WithLineEnds(app.help()));
  } catch (const CLI::CallForVersion& version) {
    streams.WriteOutput(WithLineEnds(std::string(version.what()) + "\n"));
  } catch (const CLI::ExtrasError&) {
    return ReportWrongUsage(ExtraWordsReason(app), usage, streams);
  } catch (const CLI::ParseError& error) {
    return ReportWrongUsage(error.what(), usage, streams);
  }
  return 0;
}
