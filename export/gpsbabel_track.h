// GPX and KML files of one ZQ19 track, made by GPSBabel from the track's
// NMEA file N (e.g. TRK0_142530.NMEA), then the KML track named after the
// watch by our naming helper. The command texts are fixed:
//
//   gpsbabel -t -i nmea -f  "N"   -o gpx -F   "N.gpx"
//   gpsbabel -t -i nmea -f  "N"  -o kml,lines=1,points=0,line_width=4,
//            line_color=A000A000,floating=0 -F   "N.kml"
//   sed_kml_gpsname <user>_<serial, 9 digits>_TRK_<t> N.kml
//
// Like the log's conversions, each text becomes an argument vector that no
// shell sees, each run is waited for and checked, and a file that was not
// made is reported with the reason. The naming helper is looked for beside
// the running program, then on PATH; the track name reaches it as one
// argument, made of the user name from the watch with its control
// characters, bytes beyond ASCII and path separators replaced by "_".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_report.h"
#include "link/ui.h"

namespace zq37 {

enum class GpsBabelTrackOutput { kGpx, kKml };

inline constexpr const char* kKmlNamingProgram = "sed_kml_gpsname";

// Who the track belongs to, as the connection last read it from the watch.
struct TrackOwner {
  std::string userName = "username";
  uint32_t serialNo = 0;
};

// The owner as the connection holds it: a watch not yet identified (no
// user name) is "username".
TrackOwner TrackOwnerOf(const std::string& deviceUserName, uint32_t deviceSerialNo);

// The command text with the file name in place, as a user would type it.
std::string GpsBabelTrackCommand(GpsBabelTrackOutput output, const std::string& nmeaFile);
// The argument vector that is run for that text.
std::vector<std::string> GpsBabelTrackArguments(GpsBabelTrackOutput output,
                                                const std::string& nmeaFile);

// "kim_000012345_TRK_2": the name the KML track gets.
std::string KmlTrackName(const TrackOwner& owner, int track);

// "sed_kml_gpsname kim_000012345_TRK_2 N.kml ": the naming helper's
// command text for `name` and the KML file `kmlFile`, as a user would type it.
std::string KmlNamingCommand(const std::string& name, const std::string& kmlFile);
// Runs the naming helper on `kmlFile` in the current working directory;
// empty when it named the file, else why it did not.
std::string NameKmlTrack(const std::string& name, const std::string& kmlFile, Ui& ui);

// Runs both conversions of the track file `nmeaFile` (in the current working
// directory) and names the KML track; `track` is 0 to 3. The files made go
// to the report; a KML whose track could not be named counts as not made.
void RunGpsBabelForTrack(const std::string& nmeaFile, int track, const TrackOwner& owner, Ui& ui,
                         ExportReport& report);

}  // namespace zq37
