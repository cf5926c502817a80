#include "logdata/point_table_csv.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "logdata/csv_row.h"

namespace zq37 {

namespace {

// Lines are gathered into chunks of about this size before each write.
constexpr size_t kWriteChunkBytes = 1 << 20;
// Below this many rows a second thread costs more than it saves.
constexpr uint32_t kRowsWorthASecondCore = 20000;
// Rows formatted in one piece by one thread (about 700 KB of CSV).
constexpr uint32_t kRowsPerBlock = 4096;

// Rows [first, end) written in chunks; false when a write failed.
bool WriteRows(const PointTable& table, uint32_t first, uint32_t end, std::FILE* out) {
  std::string chunk;
  chunk.reserve(kWriteChunkBytes + 4096);
  auto flush = [&] {
    const bool written = std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size();
    chunk.clear();
    return written;
  };
  for (uint32_t row = first; row < end; ++row) {
    AppendPointTableCsvRow(table, row, chunk);
    if (chunk.size() >= kWriteChunkBytes && !flush()) return false;
  }
  return flush();
}

// Formatting is nearly all the work of a large table, so it is shared: the
// rows go in blocks, this thread formats the even blocks and writes every
// block in order, a worker formats the odd ones into two buffers that take
// turns (so neither thread waits for the other's write, and the buffers are
// reused rather than grown). Reading the table from two threads is safe:
// nothing changes it meanwhile, and a cell is formatted into the caller's
// own text.
bool WriteRowsOnTwoCores(const PointTable& table, std::FILE* out) {
  const uint32_t rows = table.RowCount();
  const uint32_t blocks = (rows + kRowsPerBlock - 1) / kRowsPerBlock;
  auto formatBlock = [&](uint32_t block, std::string& text) {
    text.clear();
    const uint32_t end = std::min(rows, (block + 1) * kRowsPerBlock);
    for (uint32_t row = block * kRowsPerBlock; row < end; ++row) {
      AppendPointTableCsvRow(table, row, text);
    }
  };
  struct Slot {
    std::string text;
    bool ready = false;
  };
  std::array<Slot, 2> slots;
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  std::thread worker([&] {
    for (uint32_t block = 1; block < blocks; block += 2) {
      Slot& slot = slots[(block / 2) % 2];
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || !slot.ready; });
        if (stop) return;
      }
      formatBlock(block, slot.text);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        slot.ready = true;
      }
      changed.notify_all();
    }
  });
  auto write = [&](const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  };
  std::string own;
  bool written = true;
  for (uint32_t block = 0; block < blocks && written; ++block) {
    if (block % 2 == 0) {
      formatBlock(block, own);
      written = write(own);
      continue;
    }
    Slot& slot = slots[(block / 2) % 2];
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return slot.ready; });
    }
    written = write(slot.text);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      slot.ready = false;
    }
    changed.notify_all();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  changed.notify_all();
  worker.join();
  return written;
}

}  // namespace

void AppendPointTableCsvRow(const PointTable& table, uint32_t row, std::string& out) {
  std::array<FixedText, kPointTableColumns> texts;
  table.RowTexts(row, texts);
  std::array<std::string_view, kPointTableColumns> cells;
  const int columns = table.ColumnCount();
  for (int c = 0; c < columns; ++c) cells[c] = texts[c].View();
  AppendCsvRow(std::span(cells.data(), static_cast<size_t>(columns)), out);
}

bool WritePointTableCsv(const PointTable& table, std::FILE* out) {
  const uint32_t rows = table.RowCount();
  if (rows < kRowsWorthASecondCore || std::thread::hardware_concurrency() < 2) {
    return WriteRows(table, 0, rows, out) && std::fflush(out) == 0;
  }
  return WriteRowsOnTwoCores(table, out) && std::fflush(out) == 0;
}

}  // namespace zq37
