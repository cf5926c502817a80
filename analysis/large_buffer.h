// Buffers of a long log are tens of megabytes that are written once, in
// order. Touching them page by page costs a fault per 4 KiB, which on a
// virtual machine is the larger part of analysing a day of 10 Hz logging;
// where the system offers it, such a buffer is asked for in huge pages.
#pragma once

#include <cstddef>
#include <vector>

namespace zq37::analysis {

// Advises the system that [data, data + bytes) will be written through soon.
// It changes nothing the program can see: without the advice, or where the
// system has no such thing, the buffer is simply faulted in page by page.
void AdviseLargeBuffer(const void* data, size_t bytes);

// Reserves room for `count` elements and gives the advice for all of it.
template <typename T>
void ReserveLarge(std::vector<T>& v, size_t count) {
  v.reserve(count);
  AdviseLargeBuffer(v.data(), v.capacity() * sizeof(T));
}

}  // namespace zq37::analysis
