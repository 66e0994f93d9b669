/*
 * Turns a cursor's rows into Value objects, one reusable slot a column. Open must succeed first,
 * since it describes the columns and sizes the slots; then Next steps to a row and Read picks a
 * getter by the column's logical type. The Read helpers share one pattern: call the getter, hand a
 * bad result to Fail, else record null and the value. A failure stays in its slot and does not
 * stop the reader.
 */
#include "hostkit/cursor_reader.h"

#include <cstring>

#include "hostkit/error_text.h"

namespace bwk::hostkit {

bool CursorReader::Open(ISQLCursor* cursor, std::string& error) {
  cursor_ = cursor;
  // Dropped before the description, so a failed Open leaves no slots, and Read must not be called
  // then.
  slots_.clear();
  if (!DescribeColumns(cursor, columns_, error)) return false;
  slots_.resize(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // The helpers get the slot without its Column, so ReadInteger and ReadFixed branch on this
    // copy of the type.
    slots_[i].value.type = columns_[i].type;
    slots_[i].value.subtype = columns_[i].subtype;
  }
  return true;
}

CursorReader::Step CursorReader::Next(std::string& error) {
  const SQLResult rc = cursor_->next();
  if (rc == SQL_SUCCESS) return Step::kRow;
  // The end of the rows is no failure, and `error` stays as it was.
  if (rc == DBXERR_EOF) return Step::kEnd;
  error = ErrorText(cursor_);
  if (error.empty()) error = FailureText("next", rc, "");
  return Step::kFailed;
}

void CursorReader::Fail(Slot& slot, SQLResult rc) {
  slot.value.rc = rc;
  slot.value.error = ErrorText(cursor_);
}

const Value& CursorReader::Read(std::size_t index) {
  Slot& slot = slots_[index];
  const Column& column = columns_[index];
  const auto number = static_cast<std::uint16_t>(index + 1);
  // The slot still holds the previous row's outcome. The numeric and date fields are not cleared
  // here, so a caller looks at rc and isNull before using them.
  slot.value.rc = SQL_SUCCESS;
  slot.value.error.clear();
  slot.value.isNull = false;
  slot.value.bytes = {};
  switch (column.type) {
    case fldBOOL:
    case fldINT16:
    case fldUINT16:
    case fldINT32:
    case fldUINT32:
      ReadInteger(number, slot);
      break;
    // 64-bit integers travel with the decimals: ReadFixed fetches both through getBcd into `bcd`,
    // not `integer`.
    case fldINT64:
    case fldBCD:
    case fldFLOAT:
    case fldDATETIME:
    case fldDATE:
    case fldTIME:
      ReadFixed(number, slot);
      break;
    case fldBYTES:
    case fldVARBYTES:
      ReadBytes(number, column.length, slot);
      break;
    case fldBLOB:
      ReadBlob(number, slot);
      break;
    default:
      ReadString(number, column.length, slot);
      break;
  }
  return slot.value;
}

void CursorReader::ReadInteger(std::uint16_t number, Slot& slot) {
  Value& v = slot.value;
  std::int32_t blank = 0;
  SQLResult rc;
  if (v.type == fldINT32 || v.type == fldUINT32) {
    std::int32_t word = 0;
    rc = cursor_->getLong(number, &word, &blank);
    // The getter delivers a signed word. Going through uint32_t keeps large unsigned values
    // positive: a word of -1 becomes 4294967295 for fldUINT32 and stays -1 for fldINT32.
    v.integer =
        v.type == fldINT32 ? std::int64_t{word} : std::int64_t{static_cast<std::uint32_t>(word)};
  } else {
    // The boolean getter writes one byte, the others two.
    std::uint8_t half[2] = {};
    rc = cursor_->getShort(number, half, &blank);
    std::int16_t word = 0;
    std::memcpy(&word, half, sizeof word);
    // A boolean looks at the first byte alone. Bytes FF FF give -1 for fldINT16 and 65535 for
    // fldUINT16.
    v.integer = v.type == fldBOOL    ? std::int64_t{half[0] != 0}
                : v.type == fldINT16 ? std::int64_t{word}
                                     : std::int64_t{static_cast<std::uint16_t>(word)};
  }
  if (rc != SQL_SUCCESS) return Fail(slot, rc);
  v.isNull = blank != 0;
}

void CursorReader::ReadFixed(std::uint16_t number, Slot& slot) {
  Value& v = slot.value;
  std::int32_t blank = 0;
  std::int32_t words[2] = {};  // getDate and getTime clear 8 bytes
  SQLResult rc;
  switch (v.type) {
    case fldFLOAT:
      rc = cursor_->getDouble(number, &v.real, &blank);
      break;
    case fldDATETIME:
      rc = cursor_->getTimeStamp(number, &v.timeStamp, &blank);
      break;
    case fldDATE:
      rc = cursor_->getDate(number, words, &blank);
      v.dayOrTime = words[0];
      break;
    case fldTIME:
      rc = cursor_->getTime(number, words, &blank);
      v.dayOrTime = words[0];
      break;
    default:  // fldBCD, fldINT64
      rc = cursor_->getBcd(number, &v.bcd, &blank);
      break;
  }
  if (rc != SQL_SUCCESS) return Fail(slot, rc);
  v.isNull = blank != 0;
}

// getBytes reports no count: it writes the value's bytes and nothing else.
// Reading into two buffers prefilled differently shows where writing
// stopped, since a written byte is the same in both.
void CursorReader::ReadBytes(std::uint16_t number, std::uint32_t length, Slot& slot) {
  // Both buffers are refilled on each read, because bytes left from an earlier row could match and
  // lengthen the value.
  slot.buffer.assign(length + 1u, 0x00);
  slot.probe.assign(length + 1u, 0xFF);
  std::int32_t blank = 0;
  SQLResult rc = cursor_->getBytes(number, slot.buffer.data(), &blank);
  if (rc == SQL_SUCCESS && !blank) rc = cursor_->getBytes(number, slot.probe.data(), &blank);
  if (rc != SQL_SUCCESS) return Fail(slot, rc);
  slot.value.isNull = blank != 0;
  // With length 4 and a value of 41 42, the buffers hold 41 42 00 00 and 41 42 FF FF, so the count
  // stops at 2. The bound keeps the spare last byte out.
  std::size_t n = 0;
  while (n < length && slot.buffer[n] == slot.probe[n]) ++n;
  slot.value.bytes = {reinterpret_cast<const char*>(slot.buffer.data()), n};
}

void CursorReader::ReadBlob(std::uint16_t number, Slot& slot) {
  std::uint32_t size = 0;
  std::int32_t blank = 0;
  SQLResult rc = cursor_->getBlobSize(number, &size, &blank);
  if (rc == SQL_SUCCESS && !blank) {
    // The extra byte gives getBlob a real address even when the size is 0.
    slot.buffer.resize(size + 1u);
    rc = cursor_->getBlob(number, slot.buffer.data(), &blank, size);
  }
  if (rc != SQL_SUCCESS) return Fail(slot, rc);
  slot.value.isNull = blank != 0;
  if (!blank) slot.value.bytes = {reinterpret_cast<const char*>(slot.buffer.data()), size};
}

void CursorReader::ReadString(std::uint16_t number, std::uint32_t length, Slot& slot) {
  // getString writes at most the described length and a NUL.
  if (slot.buffer.size() < length + 1u) slot.buffer.resize(length + 1u);
  // If the getter writes no text, the value reads as empty instead of showing the previous row's.
  slot.buffer[0] = 0;
  std::int32_t blank = 0;
  const SQLResult rc = cursor_->getString(number, slot.buffer.data(), &blank);
  if (rc != SQL_SUCCESS) return Fail(slot, rc);
  slot.value.isNull = blank != 0;
  const char* text = reinterpret_cast<const char*>(slot.buffer.data());
  slot.value.bytes = {text, strnlen(text, length + 1u)};
}

}  // namespace bwk::hostkit
