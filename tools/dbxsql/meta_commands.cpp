/*
 * Turns a backslash line into a call of the handler that a static table pairs with its name. The
 * line is first cut into the name and several readings of its arguments (as typed, with variables
 * put in, split for patterns, split as psql does), and a handler takes the reading that suits it.
 * The table is then searched in order, and the first entry that matches and has a handler runs.
 * The help text and the names for completion are built from the same table, so they follow when an
 * entry is added.
 */
#include "tools/dbxsql/meta_commands.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/dbxsql/variables.h"

namespace bwk::dbxsql {
namespace {

using Handler = MetaOutcome (*)(Session&, const MetaArgs&);

// One row of the command table. A `name` ending in "[S]" also answers to the name with an S added.
// `help` may hold line ends; MetaHelpText indents its lines one by one. A null `handler` keeps the
// row in the help and completion, but RunMetaCommand passes over it.
struct MetaCommand {
  const char* name;
  const char* arguments;
  const char* help;
  Handler handler;
};

MetaOutcome Quit(Session&, const MetaArgs&) {
  return MetaOutcome::kQuit;
}

MetaOutcome Help(Session& session, const MetaArgs&) {
  session.out() << MetaHelpText();
  return MetaOutcome::kDone;
}

// Without a word the setting flips; a word other than on or off fails and leaves it as it was.
// `timing` refers into the session's settings, so assigning to it changes the session.
MetaOutcome Timing(Session& session, const MetaArgs& args) {
  bool& timing = session.settings().timing;
  if (args.words.empty()) {
    timing = !timing;
  } else if (args.words[0] == "on" || args.words[0] == "off") {
    timing = args.words[0] == "on";
  } else {
    session.Fail("\\timing takes on or off");
    return MetaOutcome::kFailed;
  }
  session.Note(timing ? "Timing is on." : "Timing is off.");
  return MetaOutcome::kDone;
}

const MetaCommand kCommands[] = {
    {"\\dt[S]", "[PATTERN [MASK]]",
     "tables and views (S: also the server's own); PATTERN: [SCHEMA.]NAME\n"
     "with LIKE wildcards (% and _); MASK: a number or a list of\n"
     "table,view,system",
     ListTables},
    {"\\d[S]", "[TABLE [COLUMN-PATTERN [MASK]]]",
     "TABLE alone: its columns (type, collation, not-null, default),\n"
     "indexes, checks and foreign keys, as psql; with COLUMN-PATTERN: the\n"
     "driver's column rows (no TABLE: as \\dt); MASK: a number or a list of\n"
     "rowid,version,autoinc,default",
     ListColumns},
    {"\\di[S]", "[TABLE [MASK]]",
     "indices of the tables matching TABLE;\nMASK: a number or a list of nonunique,unique,primary",
     ListIndices},
    {"\\df[S]", "[PATTERN [MASK]]",
     "functions matching PATTERN;\n"
     "MASK: a number or a list of procedure,function,package,system",
     ListProcedures},
    {"\\dv[S]", "[PATTERN]", "views", ListViews},
    {"\\l", "[PATTERN]", "databases: name, owner, encoding, collate, ctype, privileges",
     ListDatabases},
    {"\\du", "[PATTERN]", "roles: name, attributes, member of", ListUsers},
    {"\\dg", "[PATTERN]", "the same as \\du", ListRoles},
    {"\\dT[S]", "[PATTERN]", "data types of their own (not a table's row type nor an array)",
     ListTypes},
    {"\\desc", "QUERY",
     "run QUERY and describe its columns as the driver does: logical type and\n"
     "subtype, length, precision, scale, nullable, auto-increment",
     DescribeQuery},
    {"\\begin", "", "begin a transaction (the connection's beginTransaction)", BeginTransaction},
    {"\\commit", "", "commit it", CommitTransaction},
    {"\\rollback", "", "roll it back", RollbackTransaction},
    {"\\isolation", "[read-committed|repeatable-read]",
     "show or set the isolation level of the next \\begin", IsolationLevel},
    {"\\version", "", "the server's version (connection option)", ServerVersion},
    {"\\conninfo", "", "the database (connection option), server and user", ConnectionInfo},
    {"\\export", "ROW COLUMN FILE",
     "write a BLOB or byte value of the last result to FILE;\n"
     "ROW counts from 1, COLUMN is a number or a name",
     ExportValue},
    {"\\bind", "[VALUE ...]",
     "text values for the ? markers of the next statement, in order;\n"
     "'...' holds blanks ('' for a quote); no VALUE: none",
     BindValues},
    {"\\timing", "[on|off]", "print how long each statement takes", Timing},
    {"\\pset", "[null [TEXT]|format [aligned|csv]|expanded [on|off|auto]|pager [on|off]]",
     "show or set how results print: the text of a null (default none),\n"
     "the format, the expanded display, the pager (PAGER, else less -SFX)",
     PrintSetting},
    {"\\x", "[on|off|auto]", "expanded display: a record a block of NAME | VALUE lines",
     ExpandedDisplay},
    {"\\echo", "[-n] [TEXT ...]", "print the words to standard output (-n: no line end)", Echo},
    {"\\o", "[FILE | |COMMAND]",
     "send results to FILE (replaced) or through the shell COMMAND;\n"
     "neither: to standard output",
     OutputTo},
    {"\\g", "[FILE | |COMMAND]",
     "run the statement typed so far (none: the last one again),\n"
     "its result into FILE or through COMMAND when given",
     nullptr},
    {"\\i", "FILE", "run the script FILE", nullptr},
    {"\\copy", "TABLE [(COLUMNS)] FROM|TO FILE|STDIN|STDOUT [CSV] [HEADER] ...",
     "load rows (one transaction) or write them; also (QUERY) TO ...;\n"
     "options also DELIMITER 'C', NULL 'TEXT', QUOTE 'C', FORMAT csv|text,\n"
     "WITH (...)",
     nullptr},
    {"\\ir", "FILE", "run the script FILE, relative to the script that runs this", nullptr},
    {"\\set", "[NAME [VALUE ...]]",
     "set NAME to the VALUEs joined; no NAME: list the variables;\n"
     ":NAME, :'NAME' (a literal), :\"NAME\" (an identifier) use them",
     SetVariable},
    {"\\unset", "NAME", "unset NAME", UnsetVariable},
    {"\\?", "", "this list", Help},
    {"\\q", "", "quit", Quit},
};

// The words of `text`, split at blanks and tabs outside quotes; the quotes
// stay in the word: the driver reads double quotes in a pattern
// ("My Schema".%), UnquotedWord reads single quotes.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The quote character now open, or 0 outside quotes.
  char quote = 0;
  for (char c : text) {
    if (!quote && (c == ' ' || c == '\t')) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
      continue;
    }
    // Only the same character closes an open quote; the other kind inside it is plain text. In
    // "it's" x the first double quote opens, the single one changes nothing and the last double
    // quote closes, so the blank after it splits.
    if (c == '"' || c == '\'') quote = quote == c ? 0 : quote ? quote : c;
    word += c;
  }
  // A quote left open is no error here: the rest of the line, blanks included, is the last word.
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

// `line` must hold a character other than a blank or tab, since substr throws when there is no
// start. For "\dt pub.% view" the name is "\dt" and the words are "pub.%" and "view". A line with
// nothing after the name returns with the arguments empty.
MetaArgs ParseMetaLine(const Session& session, const std::string& line, std::string& name) {
  std::size_t i = line.find_first_not_of(" \t");
  const std::size_t end = line.find_first_of(" \t", i);
  name = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
  MetaArgs args;
  if (end == std::string::npos) return args;
  i = line.find_first_not_of(" \t", end);
  if (i == std::string::npos) return args;
  const auto& variables = session.variables;
  // Gives a pointer into the session's own map, null for a variable that is not set, so the map
  // must not change while the lookup is in use.
  const VariableLookup lookup = [&variables](const std::string& key) {
    const auto found = variables.find(key);
    return found == variables.end() ? nullptr : &found->second;
  };
  args.raw = line.substr(i);
  args.rest = SubstituteMetaVariables(args.raw, lookup);
  // The split comes after the variables are put in, so a blank that a value brings in outside
  // quotes separates words too.
  args.words = Words(args.rest);
  // MetaWords starts from the typed text and does its own lookups; given `rest` it would see text
  // already substituted.
  args.plain = MetaWords(line.substr(i), lookup);
  return args;
}

// The "|" stays in the result and tells a command from a file name. An empty string means that no
// target was given.
std::string OutputTarget(const MetaArgs& args) {
  if (args.raw.starts_with("|")) return args.raw;
  return args.plain.empty() ? "" : args.plain[0];
}

std::string MetaHelpText() {
  std::string text = "Statements end with \";\" and may span lines. Meta commands:\n";
  for (const MetaCommand& c : kCommands) {
    std::string head = std::string("  ") + c.name + (*c.arguments ? " " : "") + c.arguments;
    std::istringstream lines(c.help);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
      // The help column starts at 30, and a head must be shorter than that to leave a blank before
      // it. The \dt[S] head is 25 characters and gets 5 blanks; the \d[S] head is 39 and stands on
      // a line of its own.
      if (first && head.size() < 30) {
        text += head + std::string(30 - head.size(), ' ') + line + "\n";
      } else {
        if (first) text += head + "\n";
        text += std::string(30, ' ') + line + "\n";
      }
      first = false;
    }
  }
  return text;
}

std::vector<std::string> MetaCommandNames() {
  std::vector<std::string> names;
  for (const MetaCommand& c : kCommands) {
    std::string_view name = c.name;
    // An entry such as "\dt[S]" yields two names, "\dt" and "\dtS"; the marker itself is never
    // offered.
    if (name.ends_with("[S]")) {
      names.emplace_back(name.substr(0, name.size() - 3));
      names.push_back(names.back() + "S");
    } else {
      names.emplace_back(name);
    }
  }
  return names;
}

// Whether `name` calls command `c`: its name, or for a name that ends in
// "[S]" also that name with the S.
bool Calls(const MetaCommand& c, const std::string& name, bool& system) {
  // The match is exact and keeps case, so \dt and \dT stay apart and \d does not catch \dt.
  // `system` is written even when the answer is no: RunMetaCommand may pass the same flag for
  // entry after entry, because it stops at the match that set it last.
  const std::string_view full = c.name;
  const bool takesS = full.ends_with("[S]");
  const std::string_view base = takesS ? full.substr(0, full.size() - 3) : full;
  system = takesS && name.size() == base.size() + 1 && name.back() == 'S';
  return name == base || (system && std::string_view(name).substr(0, base.size()) == base);
}

MetaOutcome RunMetaCommand(Session& session, const std::string& line) {
  std::string name;
  MetaArgs args = ParseMetaLine(session, line, name);
  for (const MetaCommand& c : kCommands) {
    // Commands without a handler end in the "unknown meta command" failure below if their line
    // gets this far.
    if (!c.handler || !Calls(c, name, args.system)) continue;
    // The listings (\d..., \l) go through the pager as a result does.
    const std::string_view listed = c.name;
    // The scope must outlive the handler's output, so it sits in the loop body and ends only after
    // the handler has returned. The test is on the prefix, so \desc is paged as well.
    std::optional<PagedScope> paged;
    if (listed.starts_with("\\d") || listed.starts_with("\\l")) paged.emplace(session);
    return c.handler(session, args);
  }
  session.Fail("unknown meta command " + name + " (\\? lists them)");
  return MetaOutcome::kFailed;
}

}  // namespace bwk::dbxsql
