// Naming the tracks of a KML file that GPSBabel wrote from a track's NMEA
// sentences. GPSBabel puts each track in a folder of its own inside the
// folder "Tracks", and gives a track read from NMEA no name:
//
//   <Folder>
//     <name>Tracks</name>
//     <Folder>                      <- a track: it gets <name>NAME</name>
//       <snippet/>
//       ...
//       <Placemark> ... </Placemark>
//     </Folder>
//   </Folder>
//
// A track folder that has a name already (its first element) gets the new
// one in its place. The name is written as XML text: the five special
// characters become entities, and control characters and bytes that are not
// UTF-8 become "?", so that no name can make the file unreadable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zq37 {

struct KmlNaming {
  std::optional<std::string> text;  // the named file; unset when it cannot be named
  std::string error;                // why not
  int tracksNamed = 0;
};

// The KML text with every track named `name`. A text that is not a whole
// KML document, or has no "Tracks" folder with a track in it, is refused.
KmlNaming NameKmlTracks(std::string_view kml, std::string_view name);

// The name as XML character data.
std::string XmlText(std::string_view name);

}  // namespace zq37
