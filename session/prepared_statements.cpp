/*
 * Tracks which statement texts have run, which are prepared and under what name, and which names
 * still await a DEALLOCATE. SeenBefore stores a hash of a key on its first run; when the key comes
 * again and its hash is still held, it takes the hash out and answers true, after which a name
 * from NewName can be recorded with Add. Names pushed out by Add, or forgotten with deallocate
 * set, gather in pending_ until TakePending hands them over. Reset must come first, as capacity_
 * starts at 0.
 */
#include "session/prepared_statements.h"

#include <functional>
#include <random>
#include <utility>

namespace bwk {

RecentKeys::Entry* RecentKeys::Find(std::string_view key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  // splice relinks the node without copying it, so the iterators and key views in index_ stay
  // valid.
  if (found->second != entries_.begin()) {
    entries_.splice(entries_.begin(), entries_, found->second);
  }
  return &*found->second;
}

RecentKeys::Entry& RecentKeys::Add(std::string key, std::string name, std::size_t capacity,
                                   Entry& dropped, bool& wasDropped) {
  entries_.push_front({std::move(key), std::move(name)});
  // The index key must view the string inside the list node, as the parameter has already been
  // moved from.
  index_.emplace(entries_.front().key, entries_.begin());
  wasDropped = entries_.size() > capacity;
  if (wasDropped) {
    // The index entry goes first: its key is a view of this entry's string, which the move below
    // takes away.
    index_.erase(entries_.back().key);
    dropped = std::move(entries_.back());
    entries_.pop_back();
  }
  return entries_.front();
}

void RecentKeys::Remove(std::string_view key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return;
  const auto entry = found->second;
  index_.erase(found);
  entries_.erase(entry);
}

void RecentKeys::Clear() {
  index_.clear();
  entries_.clear();
}

std::uint64_t SeenTexts::HashOf(std::string_view key) {
  const std::uint64_t hash = std::hash<std::string_view>{}(key);
  return hash == 0 ? 1 : hash;  // 0 marks a free place
}

bool SeenTexts::TakeOrAdd(std::string_view key, std::size_t capacity) {
  const std::uint64_t hash = HashOf(key);
  for (std::uint64_t& seen : hashes_) {
    if (seen == hash) {
      // No key hashes to 0, so this place matches nothing until Add writes over it.
      seen = 0;
      return true;
    }
  }
  Add(hash, capacity);
  return false;
}

void SeenTexts::Remember(std::string_view key, std::size_t capacity) {
  const std::uint64_t hash = HashOf(key);
  for (std::uint64_t seen : hashes_) {
    if (seen == hash) return;
  }
  Add(hash, capacity);
}

// Appends until capacity hashes are held, then overwrites in a ring. With capacity 3 and a, b, c
// held, the fourth hash replaces a and leaves oldest_ at 1; the sixth leaves it at 3, which the
// seventh call wraps to 0.
void SeenTexts::Add(std::uint64_t hash, std::size_t capacity) {
  if (capacity == 0) return;
  if (hashes_.size() > capacity) hashes_.resize(capacity);
  if (hashes_.size() < capacity) {
    hashes_.push_back(hash);
    return;
  }
  if (oldest_ >= hashes_.size()) oldest_ = 0;
  hashes_[oldest_++] = hash;
}

void SeenTexts::Clear() {
  hashes_.clear();
  oldest_ = 0;
}

void PreparedStatements::Reset(std::size_t capacity, std::string namePrefix) {
  capacity_ = capacity;
  off_ = false;
  schemaChanged_ = false;
  path_ = ServerPath::kUnknown;
  prefix_ = std::move(namePrefix);
  counter_ = 0;
  prepared_.Clear();
  seen_.Clear();
  pending_.clear();
  reading_.clear();
}

void PreparedStatements::TurnOff() {
  prepared_.Clear();
  seen_.Clear();
  pending_.clear();
  off_ = true;
}

const std::string* PreparedStatements::Find(std::string_view key) {
  RecentKeys::Entry* entry = prepared_.Find(key);
  return entry ? &entry->name : nullptr;
}

bool PreparedStatements::SeenBefore(std::string_view key) {
  return seen_.TakeOrAdd(key, capacity_);
}

std::string PreparedStatements::NewName() {
  return prefix_ + std::to_string(++counter_);
}

void PreparedStatements::Add(std::string key, std::string name) {
  RecentKeys::Entry dropped;
  bool wasDropped = false;
  prepared_.Add(std::move(key), std::move(name), capacity_, dropped, wasDropped);
  if (wasDropped) pending_.push_back(std::move(dropped.name));
}

void PreparedStatements::Forget(std::string_view key, bool deallocate) {
  RecentKeys::Entry* entry = prepared_.Find(key);
  if (!entry) return;
  if (deallocate) pending_.push_back(std::move(entry->name));
  // Copied because Remove destroys the entry, and Remember still needs its text.
  const std::string text = entry->key;
  prepared_.Remove(text);
  seen_.Remember(text, capacity_);
}

void PreparedStatements::ForgetAll(bool deallocate) {
  // Their texts count as run before, so that the next run prepares again.
  for (const RecentKeys::Entry& entry : prepared_.Entries()) {
    if (deallocate) pending_.push_back(entry.name);
    seen_.Remember(entry.key, capacity_);
  }
  prepared_.Clear();
}

void PreparedStatements::NoteSchemaChange() {
  ForgetAll(/*deallocate=*/true);
  schemaChanged_ = true;
}

void PreparedStatements::NoteRollback() {
  // schemaChanged_ stays set, so another rollback before NoteIdle also forgets what was prepared
  // in between.
  if (schemaChanged_) ForgetAll(/*deallocate=*/true);
}

std::vector<std::string> PreparedStatements::TakePending() {
  return std::exchange(pending_, {});
}

bool PreparedStatements::ReadingChanged(std::string_view encoding,
                                        std::string_view conformingStrings) {
  // Compared without building a text on every call.
  const std::size_t split = reading_.find('\n');
  if (split != std::string::npos && std::string_view(reading_).substr(0, split) == encoding &&
      std::string_view(reading_).substr(split + 1) == conformingStrings) {
    return false;
  }
  // reading_ is empty until the first call after a Reset, so that call records the reading without
  // reporting a change.
  const bool hadOne = split != std::string::npos;
  reading_.assign(encoding);
  reading_ += '\n';
  reading_.append(conformingStrings);
  return hadOne;
}

std::string NewStatementPrefix() {
  std::random_device random;
  std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string prefix = "bwk_";
  // Shifts 60, 56 and so on down to 0 give 16 digits, leading zeros included.
  for (int shift = 60; shift >= 0; shift -= 4) prefix += kHex[(bits >> shift) & 0xF];
  prefix += '_';
  return prefix;
}

}  // namespace bwk
