// The Windows command line carries each argument whole, and the program to
// start is the one meant: found on PATH's absolute folders only, never a
// batch file.
#include "link/windows_command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zq37 {
namespace {

TEST(QuoteWindowsArgument, QuotesOnlyWhatTheRuntimeWouldSplit) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  for (const Case& c : {
           Case{"plain", "plain"},
           Case{"", "\"\""},
           Case{"a b", "\"a b\""},
           Case{"tab\there", "\"tab\there\""},
           Case{"a\"b", "\"a\\\"b\""},
           // backslashes before a quote are doubled, others stay single
           Case{"a\\\"b", "\"a\\\\\\\"b\""},
           Case{"C:\\dir\\file.nmea", "C:\\dir\\file.nmea"},
           Case{"C:\\my dir\\", "\"C:\\my dir\\\\\""},
           Case{"\\\\server\\share\\", "\\\\server\\share\\"},
           Case{"a&b|c^d<e>f%PATH%", "a&b|c^d<e>f%PATH%"},
       }) {
    EXPECT_EQ(QuoteWindowsArgument(c.argument), c.quoted) << c.argument;
  }
  EXPECT_EQ(WindowsCommandLine({"C:\\Program Files\\x.exe", "-f", "my run.nmea", "a\\b"}),
            "\"C:\\Program Files\\x.exe\" -f \"my run.nmea\" a\\b");
}

TEST(FindWindowsProgram, AbsolutePathFoldersOnlyAndNoBatchFiles) {
  const std::set<std::string> files = {
      "C:\\Program Files\\GPSBabel\\gpsbabel.exe",
      "C:\\Tools\\tool.com",
      "C:\\Tools\\helper.cmd",
      "\\\\server\\share\\net.exe",
      "relative\\evil.exe",
      "lonely.exe",  // in the current folder
  };
  const auto isFile = [&files](const std::string& path) { return files.count(path) > 0; };
  const std::string path =
      "relative;;\"C:\\Program Files\\GPSBabel\";C:\\Tools\\;\\\\server\\share";
  struct Case {
    const char* name;
    const char* found;  // empty: not found, `error` holds this text
    const char* error;
  };
  for (const Case& c : {
           Case{"gpsbabel", "C:\\Program Files\\GPSBabel\\gpsbabel.exe", ""},
           Case{"tool", "C:\\Tools\\tool.com", ""},
           Case{"net", "\\\\server\\share\\net.exe", ""},
           Case{"evil", "", "evil not found on PATH"},
           Case{"lonely", "", "lonely not found on PATH"},
           Case{"helper", "", "helper not found on PATH"},
           Case{"helper.cmd", "", "helper.cmd is a batch file"},
           Case{"C:\\Tools\\run.BAT", "", "C:\\Tools\\run.BAT is a batch file"},
           Case{"C:\\Program Files\\GPSBabel\\gpsbabel", "C:\\Program Files\\GPSBabel\\gpsbabel.exe",
                ""},
           Case{"lonely.exe", "", "lonely.exe not found on PATH"},
           Case{"a\"b", "", "a program name cannot hold a quote"},
           Case{"", "", "no program named"},
       }) {
    const WindowsProgram program = FindWindowsProgram(c.name, path, isFile);
    EXPECT_EQ(program.path, c.found) << c.name;
    EXPECT_EQ(program.error.substr(0, std::string(c.error).size()), c.error) << c.name;
    EXPECT_EQ(program.error.empty(), *c.error == '\0') << c.name;
  }
  // A name not found says every folder it was looked in, the relative
  // entry (never searched) left out.
  EXPECT_EQ(FindWindowsProgram("evil", path, isFile).searched,
            (std::vector<std::string>{"C:\\Program Files\\GPSBabel", "C:\\Tools\\",
                                      "\\\\server\\share"}));
}

TEST(ProgramSearchPath, GpsBabelIsAlsoLookedForWhereItsInstallerPutsIt) {
  const std::vector<std::string> programFiles = {"C:\\Program Files", "",
                                                 "C:\\Program Files (x86)\\"};
  EXPECT_EQ(ProgramSearchPath("GPSBabel.exe", "C:\\Tools", programFiles),
            "C:\\Tools;C:\\Program Files\\GPSBabel;C:\\Program Files (x86)\\GPSBabel");
  EXPECT_EQ(ProgramSearchPath("gpsbabel", "", {"C:\\Program Files"}),
            "C:\\Program Files\\GPSBabel");
  // Other programs are looked for on PATH alone.
  EXPECT_EQ(ProgramSearchPath("sed_kml_gpsname", "C:\\Tools", programFiles), "C:\\Tools");
  // Found there by the search that PATH alone would fail.
  const auto isFile = [](const std::string& f) {
    return f == "C:\\Program Files (x86)\\GPSBabel\\gpsbabel.exe";
  };
  EXPECT_EQ(FindWindowsProgram("gpsbabel", ProgramSearchPath("gpsbabel", "C:\\Tools", programFiles),
                               isFile)
                .path,
            "C:\\Program Files (x86)\\GPSBabel\\gpsbabel.exe");
}

}  // namespace
}  // namespace zq37
