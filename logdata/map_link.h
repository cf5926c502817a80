// The web-map link of a point of the table: the map service's base address
// (a setting, e.g. "https://maps.example.com") followed by a query that asks
// for the point, a view span of 0.05636 by 0.011996 degree and map type k.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zq37 {

// The link for the table's Lat and Lon cells (whole numbers of 1e-7 degree),
// or nothing when either text is not a whole decimal number. The link ends
// in two spaces, as the window has always made it.
std::optional<std::string> MapLinkUrl(std::string_view baseAddress, std::string_view latCellText,
                                      std::string_view lonCellText);

}  // namespace zq37
