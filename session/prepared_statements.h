// The statements one server connection keeps prepared for statement texts a
// host runs again: which text has which name, which were run once (and are
// prepared when run again), which names wait for a DEALLOCATE. Bookkeeping
// only: statement_reuse.* talks to the server.
#ifndef BWK_SESSION_PREPARED_STATEMENTS_H
#define BWK_SESSION_PREPARED_STATEMENTS_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bwk {

// A bounded list of keys, most recently used first.
class RecentKeys {
 public:
  struct Entry {
    std::string key;
    std::string name;
  };
  // The entry for `key`, moved to the front; null when there is none.
  Entry* Find(std::string_view key);
  // Adds `key` at the front (it must not be there). When that makes more
  // than `capacity` entries, the last one is taken out and returned in
  // `dropped` (true then).
  Entry& Add(std::string key, std::string name, std::size_t capacity, Entry& dropped,
             bool& wasDropped);
  void Remove(std::string_view key);
  std::size_t Size() const { return entries_.size(); }
  // Every entry, most recent first.
  const std::list<Entry>& Entries() const { return entries_; }
  void Clear();

 private:
  std::list<Entry> entries_;
  // Keys point into the entries, whose nodes never move.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

// The texts run once and not prepared, as hashes of their keys: at most a
// bound's number, the oldest forgotten first. A hash is all it takes to
// tell a text run again (two texts of the same 64-bit hash would only have
// the second prepared on its first run), and keeps a text run once, as most
// texts with their values written in are, from costing a copy and a node.
class SeenTexts {
 public:
  // Whether `key` is among them: it is taken out when it is, and added
  // when not (the oldest dropped beyond `capacity`), in one look.
  bool TakeOrAdd(std::string_view key, std::size_t capacity);
  // Adds `key` unless it is there.
  void Remember(std::string_view key, std::size_t capacity);
  void Clear();

 private:
  static std::uint64_t HashOf(std::string_view key);
  void Add(std::uint64_t hash, std::size_t capacity);

  std::vector<std::uint64_t> hashes_;  // 0 for a place taken out
  std::size_t oldest_ = 0;             // where the next one goes once full
};

// Whether anything stands between the driver and the server connection that
// could hand its statements to another one (a connection pooler).
enum class ServerPath { kUnknown, kDirect, kPooled };

class PreparedStatements {
 public:
  // Forgets everything, for a new server connection (or none): at most
  // `capacity` statements are kept, 0 keeping none. Names start with
  // `namePrefix`, which must differ from that of every other server
  // connection a pooler may share.
  void Reset(std::size_t capacity, std::string namePrefix);

  bool Enabled() const { return capacity_ > 0 && !off_; }
  // No statement is prepared on this server connection from now on; those
  // prepared are forgotten, without DEALLOCATE: this is for a pooler that
  // hands requests to server connections of its choosing, where a
  // DEALLOCATE would reach one at random.
  void TurnOff();

  ServerPath Path() const { return path_; }
  void SetPath(ServerPath path) { path_ = path; }

  // The name of the statement prepared for `key`, which becomes the most
  // recently used; null when none is.
  const std::string* Find(std::string_view key);
  // Whether `key` was run before without being prepared; remembers it when
  // not (a bounded list, the oldest forgotten first).
  bool SeenBefore(std::string_view key);
  // Whether a new statement may be prepared: fewer DEALLOCATEs wait than
  // statements may be kept.
  bool CanPrepare() const { return Enabled() && pending_.size() < capacity_; }
  // A name no statement of this server connection has had.
  std::string NewName();
  // Records `name` as prepared for `key`; the least recently used statement
  // beyond the capacity is forgotten and its DEALLOCATE queued.
  void Add(std::string key, std::string name);
  // Forgets the statement of `key`, whose text counts as run before; queues
  // its DEALLOCATE when `deallocate` (it may still exist on the server).
  void Forget(std::string_view key, bool deallocate);
  // Forgets every statement, queueing their DEALLOCATEs when `deallocate`;
  // their texts count as run before.
  void ForgetAll(bool deallocate);
  // A change of schema: every statement is forgotten (DEALLOCATEs queued),
  // and a rollback before the transaction ends forgets those prepared
  // since, whose columns may be the undone schema's.
  void NoteSchemaChange();
  // A rollback (of the transaction or to a savepoint): forgets every
  // statement when the schema changed since the server connection was last
  // seen outside a transaction block; else they all stand.
  void NoteRollback();
  // The server connection is outside a transaction block: no rollback can
  // undo a schema change any more.
  void NoteIdle() { schemaChanged_ = false; }
  // The names whose DEALLOCATE waits, handed over and forgotten.
  std::vector<std::string> TakePending();
  bool HasPending() const { return !pending_.empty(); }

  std::size_t Size() const { return prepared_.Size(); }

  // A buffer for the key of the statement being run, kept so that writing
  // it allocates nothing once it is large enough.
  std::string& KeyBuffer() { return keyBuffer_; }

  // The reading of statement texts the statements were prepared under (the
  // client encoding and standard_conforming_strings): the same text means
  // another statement under another reading. True when it differs from the
  // one recorded, which it then replaces.
  bool ReadingChanged(std::string_view encoding, std::string_view conformingStrings);

 private:
  std::size_t capacity_ = 0;
  bool off_ = false;
  bool schemaChanged_ = false;
  ServerPath path_ = ServerPath::kUnknown;
  std::string prefix_;
  std::uint64_t counter_ = 0;
  RecentKeys prepared_;
  SeenTexts seen_;
  std::vector<std::string> pending_;
  std::string reading_;
  std::string keyBuffer_;
};

// A name prefix for one server connection's statements ("bwk_" and 16
// random hexadecimal digits, then "_"): a pooler in transaction pooling
// shares server connections between clients, whose statements must never
// take each other's names.
std::string NewStatementPrefix();

}  // namespace bwk

#endif  // BWK_SESSION_PREPARED_STATEMENTS_H
