// Naming the tracks of a GPSBabel KML: the edit itself, the texts it
// refuses, and the program, which leaves a file it cannot name as it was.
#include "naming/kml_track_name.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "link/program_run.h"

namespace zq37 {
namespace {

// The frame of GPSBabel's KML around the folder "Tracks".
std::string Kml(const std::string& tracksFolder) {
  // Only the part between the frame's head and tail changes from case to case, so each input and
  // its expected output share the same frame.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n  <Document>\n"
         "    <name>GPS device</name>\n    <!-- Normal track style -->\n"
         "    <Style id=\"lineStyle\"><LineStyle><width>4</width></LineStyle></Style>\n" +
         tracksFolder + "  </Document>\n</kml>\n";
}

// A Tracks folder with one unnamed track folder. Its CDATA holds the text <Folder>, and the
// expected outputs show that this text is left alone rather than taken for a nested folder.
const std::string kOneTrack =
    "    <Folder>\n      <name>Tracks</name>\n      <Folder>\n        <snippet/>\n"
    "        <description>\n<![CDATA[<table><tr><td><Folder></td></tr></table>]]>\n"
    "</description>\n        <Placemark>\n          <name>Path</name>\n"
    "        </Placemark>\n      </Folder>\n    </Folder>\n";

TEST(KmlTrackName, TracksGetTheName) {
  struct Case {
    const char* what;
    std::string kml;
    std::string name;
    std::string expected;
  };
  // In each case the expected text is the input with only a <name> element added or replaced in
  // each folder directly under Tracks. A new name goes right after the track's opening tag. An
  // existing name is replaced in place and keeps its surrounding whitespace. Folders inside a
  // track, and an empty <Folder/>, get nothing. In the third case < & > " ' become entities, while
  // the control byte and the lone 0xFF each become '?'; the valid UTF-8 é (C3 A9) is kept.
  const Case cases[] = {
      {"a track read from NMEA has no name: one is put first",
       Kml(kOneTrack), "kim_000012345_TRK_0",
       Kml("    <Folder>\n      <name>Tracks</name>\n      <Folder><name>kim_000012345_TRK_0</name>\n"
           "        <snippet/>\n        <description>\n<![CDATA[<table><tr><td><Folder></td></tr>"
           "</table>]]>\n</description>\n        <Placemark>\n          <name>Path</name>\n"
           "        </Placemark>\n      </Folder>\n    </Folder>\n")},
      {"a named track and a second one; folders inside a track are left alone",
       Kml("<Folder><name>Tracks</name><Folder>\n <name>old</name><Folder><x/></Folder></Folder>"
           "<Folder/><Folder><snippet/></Folder></Folder>\n"),
       "kim",
       Kml("<Folder><name>Tracks</name><Folder>\n <name>kim</name><Folder><x/></Folder></Folder>"
           "<Folder/><Folder><name>kim</name><snippet/></Folder></Folder>\n")},
      {"XML's special characters, control characters and bytes that are not UTF-8",
       Kml(kOneTrack), std::string("<a&b>\"c'\x01\xff\xc3\xa9", 12),
       Kml("    <Folder>\n      <name>Tracks</name>\n      <Folder><name>&lt;a&amp;b&gt;&quot;c"
           "&apos;??\xc3\xa9</name>\n"
           "        <snippet/>\n        <description>\n<![CDATA[<table><tr><td><Folder></td></tr>"
           "</table>]]>\n</description>\n        <Placemark>\n          <name>Path</name>\n"
           "        </Placemark>\n      </Folder>\n    </Folder>\n")},
  };
  for (const Case& c : cases) {
    const KmlNaming named = NameKmlTracks(c.kml, c.name);
    // On refusal text is empty and error says why, so the reason is printed with the failing case.
    ASSERT_TRUE(named.text) << c.what << ": " << named.error;
    EXPECT_EQ(*named.text, c.expected) << c.what;
  }
}

TEST(KmlTrackName, TextsThatCannotBeNamedAreRefused) {
  struct Case {
    std::string kml;
    const char* error;
  };
  // A text ending in </kml> is still refused when it does not start as a KML document, as the
  // third case shows. A folder with another name does not count as Tracks. A Tracks folder needs
  // at least one inner Folder and a closing tag.
  const Case cases[] = {
      {"", "not a whole KML document"},
      {Kml(kOneTrack).substr(0, 300), "not a whole KML document"},
      {"<gpx></gpx>\n</kml>", "not a whole KML document"},
      {Kml(""), "no \"Tracks\" folder"},
      {Kml("<Folder><name>Waypoints</name><Folder></Folder></Folder>"), "no \"Tracks\" folder"},
      {Kml("<Folder><name>Tracks</name></Folder>"), "no track in the \"Tracks\" folder"},
      {Kml("<Folder><name>Tracks</name><Folder>"), "the \"Tracks\" folder does not end"},
  };
  for (const Case& c : cases) {
    const KmlNaming named = NameKmlTracks(c.kml, "kim");
    EXPECT_FALSE(named.text) << c.kml;
    EXPECT_EQ(named.error, c.error) << c.kml;
  }
}

// The program itself, run as the conversion runs it (POSIX: the Windows build
// runs its tests under wine, where the build tree's paths are not Windows paths).
#ifndef _WIN32
TEST(KmlTrackName, ProgramReplacesTheFileOnlyWhenItCouldNameIt) {
  char pattern[] = "/tmp/zq37-naming-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it made.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  };
  const auto read = [&](const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // ZQ37_NAMING_PROGRAM is put first as the program to run. The folder is the working directory,
  // so the bare file names in the arguments resolve inside it.
  const auto run = [&](std::vector<std::string> arguments) {
    ProgramRun program;
    program.arguments = std::move(arguments);
    program.arguments.insert(program.arguments.begin(), ZQ37_NAMING_PROGRAM);
    program.workingDirectory = folder.string();
    return RunProgram(program);
  };
  write("good.kml", Kml(kOneTrack));
  write("cut.kml", Kml(kOneTrack).substr(0, 200));

  // The name holds shell syntax. The test checks two things: the file must end up exactly as
  // NameKmlTracks names it, and no file "pwned" may appear. Both show the name arrives as one
  // argument and is never run by a shell.
  ProgramResult result = run({"kim $(touch pwned)", "good.kml"});
  EXPECT_TRUE(result.Succeeded()) << result.output;
  EXPECT_EQ(read("good.kml"), *NameKmlTracks(Kml(kOneTrack), "kim $(touch pwned)").text);

  // A cut file gives exit status 1 and one line on the output, and its bytes stay as they were.
  result = run({"kim", "cut.kml"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output,
            "sed_kml_gpsname: cut.kml: not a whole KML document; the file is left as it was\n");
  EXPECT_EQ(read("cut.kml"), Kml(kOneTrack).substr(0, 200));

  // A file that does not exist also gives status 1, while a call with no file name gives status 2.
  result = run({"kim", "missing.kml"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(run({"kim"}).exitStatus, 2);

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // Only the two inputs remain: no temporary file from the edit, and none made by the text in the
  // name.
  EXPECT_EQ(left, (std::vector<std::string>{"cut.kml", "good.kml"}));  // no temporary, no pwned
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace zq37
