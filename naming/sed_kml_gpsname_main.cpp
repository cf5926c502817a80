// sed_kml_gpsname NAME FILE.kml: names the tracks of a KML file that
// GPSBabel wrote (see kml_track_name.h). The file is replaced only by its
// complete named version; a file that cannot be named is left as it was.
// Exit status: 0 named, 1 not named (the reason on standard error), 2 wrong
// usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "link/safe_file.h"
#include "naming/kml_track_name.h"

namespace {

constexpr const char* kProgram = "sed_kml_gpsname";
// GPSBabel's KML of a 1000-point track is about 100 KB; anything far larger
// is no track of the watch.
constexpr std::streamoff kMaxKmlBytes = 64 << 20;

int Fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "%s: %s: %s; the file is left as it was\n", kProgram, file.c_str(),
               why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: %s NAME FILE.kml\n", kProgram);
    return 2;
  }
  const std::string name = argv[1];
  const std::string file = argv[2];
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return Fail(file, "cannot be read");
  if (in.tellg() > kMaxKmlBytes) return Fail(file, "too large for a track");
  in.seekg(0);
  const std::string kml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  const zq37::KmlNaming named = zq37::NameKmlTracks(kml, name);
  if (!named.text) return Fail(file, named.error);
  std::string why;
  if (!zq37::WriteFileSafely(file, *named.text, &why)) return Fail(file, why);
  return 0;
}
