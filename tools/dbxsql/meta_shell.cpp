// The shell's own settings: how results print (\pset, \x), where they go
// (\o), \echo, and the variables (\set, \unset).
#include <string>
#include <vector>

#include "tools/dbxsql/meta_commands.h"
#include "tools/dbxsql/variables.h"

namespace bwk::dbxsql {
namespace {

// Both \pset expanded and \x report through this text, so the two commands answer alike. kOff
// takes the default branch.
const char* ExpandedText(Expanded expanded) {
  switch (expanded) {
    case Expanded::kOn:
      return "Expanded display is on.";
    case Expanded::kAuto:
      return "Expanded display is used automatically.";
    default:
      return "Expanded display is off.";
  }
}

// Sets `expanded` from on|off|auto (psql also takes true, false, 1, 0);
// none toggles between on and off.
bool TakeExpanded(const std::vector<std::string>& words, std::size_t at, Expanded& expanded) {
  // `at` is where the value would stand: 1 for \pset, whose word 0 is the option name, and 0 for
  // \x. Without a value, kOff becomes kOn, while kOn and kAuto both become kOff, so toggling never
  // leads to auto.
  if (words.size() <= at) {
    expanded = expanded == Expanded::kOff ? Expanded::kOn : Expanded::kOff;
    return true;
  }
  const std::string& word = words[at];
  if (word == "on" || word == "true" || word == "1") {
    expanded = Expanded::kOn;
  } else if (word == "off" || word == "false" || word == "0") {
    expanded = Expanded::kOff;
  } else if (word == "auto") {
    expanded = Expanded::kAuto;
  } else {
    // An unknown word leaves `expanded` as it was; the caller words the message, since it knows
    // which command was typed.
    return false;
  }
  return true;
}

// Reports the failure and yields the outcome in one expression, so a handler can leave with a
// single return.
MetaOutcome Failed(Session& session, const std::string& text) {
  session.Fail(text);
  return MetaOutcome::kFailed;
}

}  // namespace

MetaOutcome PrintSetting(Session& session, const MetaArgs& args) {
  const std::vector<std::string> words = PlainWords(args);
  SessionSettings& settings = session.settings();
  if (words.empty()) {
    session.Note(std::string("format  ") + (settings.csv ? "csv" : "aligned"));
    session.Note(std::string("expanded  ") + (settings.expanded == Expanded::kOn     ? "on"
                                              : settings.expanded == Expanded::kAuto ? "auto"
                                                                                     : "off"));
    session.Note("null  '" + settings.nullText + "'");
    session.Note(std::string("pager  ") + (settings.pager ? "on" : "off"));
    return MetaOutcome::kDone;
  }
  const std::string& option = words[0];
  if (option == "null") {
    if (words.size() > 1) settings.nullText = words[1];
    session.Note("Null display is \"" + settings.nullText + "\".");
  } else if (option == "format") {
    // The word is checked before anything is assigned, so a rejected format leaves the current one
    // in force. Without a word, \pset format only shows the setting.
    if (words.size() > 1 && words[1] != "csv" && words[1] != "aligned") {
      return Failed(session, "\\pset: allowed formats are aligned, csv");
    }
    if (words.size() > 1) settings.csv = words[1] == "csv";
    session.Note(std::string("Output format is ") + (settings.csv ? "csv." : "aligned."));
  } else if (option == "pager") {
    if (words.size() > 1 && words[1] != "on" && words[1] != "off") {
      return Failed(session, "\\pset: pager takes on or off");
    }
    // Unlike format and null, pager without a word flips the setting. A word that gets here is
    // "on" or "off", so comparing with "on" settles both.
    settings.pager = words.size() > 1 ? words[1] == "on" : !settings.pager;
    session.Note(settings.pager ? "Pager is used for long output." : "Pager usage is off.");
  } else if (option == "expanded" || option == "x") {
    if (!TakeExpanded(words, 1, settings.expanded)) {
      return Failed(session, "\\pset: expanded takes on, off or auto");
    }
    session.Note(ExpandedText(settings.expanded));
  } else {
    return Failed(session,
                  "\\pset: unknown option: " + option + " (null, format, expanded, pager)");
  }
  return MetaOutcome::kDone;
}

MetaOutcome ExpandedDisplay(Session& session, const MetaArgs& args) {
  // TakeExpanded writes straight into the session's settings, and only when it accepts the word.
  if (!TakeExpanded(PlainWords(args), 0, session.settings().expanded)) {
    return Failed(session, "\\x takes on, off or auto");
  }
  session.Note(ExpandedText(session.settings().expanded));
  return MetaOutcome::kDone;
}

MetaOutcome Echo(Session& session, const MetaArgs& args) {
  std::vector<std::string> words = PlainWords(args);
  // -n counts only as the first word: "\echo -n a b" prints "a b" without a line end, while "\echo
  // a -n" prints "a -n".
  const bool newline = words.empty() || words[0] != "-n";
  std::string text;
  for (std::size_t i = newline ? 0 : 1; i < words.size(); ++i) {
    text += (text.empty() ? "" : " ") + words[i];
  }
  std::ostream& out = session.standardOut();
  out << text << (newline ? "\n" : "");
  // Text without a line end could otherwise wait in the stream's buffer, so a prompt written with
  // -n would show late.
  out.flush();
  return MetaOutcome::kDone;
}

MetaOutcome OutputTo(Session& session, const MetaArgs& args) {
  std::string error;
  // The target comes from OutputTarget on the raw arguments, not from PlainWords as in the other
  // handlers here.
  if (!session.SetOutput(OutputTarget(args), error)) return Failed(session, error);
  return MetaOutcome::kDone;
}

MetaOutcome SetVariable(Session& session, const MetaArgs& args) {
  const std::vector<std::string> words = PlainWords(args);
  if (words.empty()) {
    for (const auto& [name, value] : session.variables) {
      session.Say(name + " = '" + value + "'");
    }
    return MetaOutcome::kDone;
  }
  // The name is checked before the map is touched, so a bad name creates no entry.
  if (!IsVariableName(words[0]))
    return Failed(session, "\\set: invalid variable name: " + words[0]);
  std::string value;
  for (std::size_t i = 1; i < words.size(); ++i) value += words[i];
  session.variables[words[0]] = value;
  return MetaOutcome::kDone;
}

MetaOutcome UnsetVariable(Session& session, const MetaArgs& args) {
  const std::vector<std::string> words = PlainWords(args);
  if (words.size() != 1) return Failed(session, "\\unset takes one NAME");
  // Erasing a name that is not set does nothing, so that case also ends as done.
  session.variables.erase(words[0]);
  return MetaOutcome::kDone;
}

}  // namespace bwk::dbxsql
