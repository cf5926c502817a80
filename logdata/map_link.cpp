#include "logdata/map_link.h"

#include <charconv>
#include <cstdint>

#include "logdata/fixed_text.h"

namespace zq37 {

namespace {

// An optional "-" and decimal digits, nothing before or after, within the
// range of a table cell's 32-bit value.
std::optional<int32_t> WholeNumber(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "%s%ld.%07ld": the sign, the whole degrees and seven decimals.
void AppendDegrees(FixedText& out, int32_t tenMillionths) {
  int64_t value = tenMillionths;
  if (value < 0) {
    out.Append('-');
    value = -value;
  }
  out.AppendDecimal(value / 10000000).Append('.').AppendDecimal(value % 10000000, 7, '0');
}

}  // namespace

std::optional<std::string> MapLinkUrl(std::string_view baseAddress, std::string_view latCellText,
                                      std::string_view lonCellText) {
  const std::optional<int32_t> lat = WholeNumber(latCellText);
  const std::optional<int32_t> lon = WholeNumber(lonCellText);
  if (!lat || !lon) return std::nullopt;
  FixedText query;
  query.Append("/maps?q=");
  AppendDegrees(query, *lat);
  query.Append(',');
  AppendDegrees(query, *lon);
  query.Append("&spn=0.05636,0.011996&t=k  ");
  return std::string(baseAddress) + query.Str();
}

}  // namespace zq37
