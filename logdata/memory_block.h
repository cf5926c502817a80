// Reading blocks of the watch's memory: request 4 (u32 address, u16 length,
// little-endian), answered by 132 whose length field is the block length + 1.
// The log download and the track memory download read this way, each with
// its own block size, wait and attempts.
//
// A block's answer carries no address, so an answer that comes after its
// wait gave up (or that the watch sent twice) looks like any other. The
// reader tells them apart by what it knows:
//   - its own requests: every request for an address may be answered, so
//     once a block is accepted, each other request for it leaves an answer
//     that may still come, with a known length and the block's bytes (a
//     "twin"); every block accepted also has one twin, for an answer sent
//     twice, until the next block is accepted and twice the wait has passed
//     (a later answer is taken to be lost, as for every request);
//   - lengths: an answer of a length not asked for at this address that
//     equals a twin is that twin, and is dropped while the wait goes on;
//   - bytes: an answer of the asked length that equals a twin may be the twin
//     or this block reading the same; the block is then asked for again with
//     a length that no twin has, so that the next answer tells. Dropping a
//     genuine block this way costs one request, never bytes.
// An answer of a length nobody asked for and no twin has is this block's,
// garbled: asked for again without costing an attempt, kMaxWrongLengthAnswers
// times in a row at most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq37 {

// Answers of the wrong length for one block before a transfer gives up.
inline constexpr int kMaxWrongLengthAnswers = 4;

enum class BlockRead {
  kBlock,        // block() and blockLength() hold the block
  kUnanswered,   // every attempt timed out
  kWrongLength,  // the block kept coming with a wrong length (stopReason says so)
};

class MemoryBlockReader {
 public:
  // attempts: unanswered requests for one block before giving up; waitCount:
  // the polls of each wait.
  MemoryBlockReader(int attempts, uint16_t waitCount);

  // Reads up to `length` bytes at `address`. On kBlock the block may be
  // shorter than asked (a multiple of 32 bytes less; see above): the caller
  // goes on from address + blockLength(). Every request left unanswered adds
  // "Timeout:No ack,retry..<frames seen>" to the memo, counts in timeouts(),
  // puts the gauge back at gaugePosition and drops what the receive side
  // holds before asking again.
  BlockRead Read(uint32_t address, uint16_t length, uint32_t gaugePosition);

  // The accepted block, valid until the next Read.
  const uint8_t* block() const { return block_; }
  uint16_t blockLength() const { return blockLength_; }
  // Unanswered requests in all, wrapping like the 8-bit counter it stands for.
  uint8_t timeouts() const { return timeouts_; }
  // Late or doubled answers recognised and dropped.
  uint32_t twinsDropped() const { return twinsDropped_; }
  const std::string& stopReason() const { return stopReason_; }

 private:
  struct Twin {
    uint16_t length = 0;         // the length of the answer still expected
    std::vector<uint8_t> bytes;  // its first bytes as far as known
    uint32_t count = 0;          // how many such answers may still come
    bool doubled = false;        // kept only in case an accepted block came twice
    uint64_t lostAfterUs = 0;    // a doubled answer's copy is not expected after this ...
    uint32_t acceptedAt = 0;     // ... once a block after this one was accepted
  };

  bool Lost(const Twin& twin, uint64_t now) const;

  // Forgets the twins that can no longer come.
  void DropSpentTwins();
  Twin* FindTwin(uint16_t length, const uint8_t* bytes);
  // A length below `asking` that no twin has, 0 when there is none.
  uint16_t UnusedLength(uint16_t asking) const;
  void Accept(const std::vector<uint16_t>& asked, uint16_t length);
  void AddTwin(uint16_t length, const uint8_t* bytes, uint16_t known, bool doubled);

  int attempts_;
  uint16_t waitCount_;
  std::vector<Twin> twins_;
  uint32_t acceptedBlocks_ = 0;
  std::vector<uint8_t> accepted_;  // the bytes of the last accepted block
  const uint8_t* block_ = nullptr;
  uint16_t blockLength_ = 0;
  uint8_t timeouts_ = 0;
  uint32_t twinsDropped_ = 0;
  int wrongLengthsInARow_ = 0;
  std::string stopReason_;
};

}  // namespace zq37
