/*
 * Turns zq37-sim's arguments into a SimOptions on top of the defaults. Switches without a value
 * are matched by hand. Every option that takes a value is looked up in a table of setters, each of
 * which stores the value into the WatchConfig and returns an empty string or the reason it is
 * wrong. The GPS version is held back until every argument is read and then written into the third
 * field of versionsText, so the last --gps-version given wins.
 */
#include "sim/sim_options.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>

namespace zq37::sim {

namespace {

// The user names and firmware texts the watch has room for.
constexpr size_t kMaxUserName = 15;
constexpr size_t kMaxFirmware = 32;

// Accepts only a non-empty run of decimal digits, so signs, spaces and hex are refused. ERANGE
// catches runs too long for 64 bits and the bound check catches the rest, so 4294967295 passes and
// 4294967296 fails; out is written only on success.
bool ParseU32(const std::string& text, uint32_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0 || v > UINT32_MAX) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

// Splits on every comma, keeping empty fields, pads with empty fields to at least three and
// rejoins. For example "a,b" becomes "a,b,G" and "" becomes ",,G", and fields past the third are
// kept.
std::string WithGpsVersion(const std::string& versionsText, const std::string& gpsVersion) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    const size_t comma = versionsText.find(',', at);
    // With no comma left, npos as the length takes the rest of the text.
    fields.push_back(versionsText.substr(at, comma == std::string::npos ? comma : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  fields.resize(std::max<size_t>(fields.size(), 3));
  fields[2] = gpsVersion;
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
  return out;
}

SimOptions DefaultSimOptions() {
  SimOptions o;
  o.config = DemoWatchConfig();
  // A rate of 0 bytes per second leaves answers unpaced; --bps can set it again.
  o.config.bytesPerSecond = 0;
  return o;
}

std::string SimUsage() {
  return "Usage: zq37-sim [OPTIONS]\n"
         "Serves a simulated ZQ37 watch on a pseudo-terminal. The first line on standard\n"
         "output is the device path to open; the watch is served until SIGINT or SIGTERM\n"
         "(or until a fault unplugs it).\n"
         "\n"
         "Watch:\n"
         "  --link PATH            also make PATH a symbolic link to the device\n"
         "  --user NAME            user name, 1 to 15 characters (default kim)\n"
         "  --serial N             serial number (default 12345)\n"
         "  --firmware TEXT        firmware version text (default V1.52G); a capital G\n"
         "                         means the 7-byte settings record\n"
         "  --gps-version TEXT     GPS version, the third field of the versions answer\n"
         "                         (default GN_3.84_3187)\n"
         "  --gps-nil N            the first N version answers report the GPS as NIL\n"
         "  --points N             records in the log (default 1234)\n"
         "  --wrapped              the log runs over the end of its area\n"
         "  --real-session         the log holds what real sessions do: smart-logging\n"
         "                         pauses while the board lies still, fixes lost for\n"
         "                         2 to 6 s, and a spike behind four fixes of 4 satellites\n"
         "  --msec-of-minute       the records' msec counts the milliseconds of the minute\n"
         "                         (second x 1000 + ms), as some loggers write it\n"
         "  --small-track-writes   older firmware: no answer to the 240-byte probe (53),\n"
         "                         track writes of at most 48 bytes\n"
         "  --seed N               the logged session is built from N (default 37)\n"
         "  --battery N            battery voltage in 0.01 V (default 423)\n"
         "  --selftest-fail MASK   the self-test reports the items of this bit mask\n"
         "                         (decimal) as failed, e.g. 8 for the flash id\n"
         "\n"
         "Timing:\n"
         "  --bps N                answer bytes per second; 0 (the default) sends each\n"
         "                         answer as fast as the pseudo-terminal takes it, which\n"
         "                         is what the benchmark's ceiling (instant arrival)\n"
         "                         assumes; 46080 is a real watch at 460800 bps\n"
         "  --latency-us N         from a request's last byte to its answer (default 2000)\n"
         "  --erase-ms N           a log erase takes this long (default 3000)\n"
         "\n"
         "Faults (answers are counted from 1):\n"
         "  --drop-answer N        the N-th answer is never sent\n"
         "  --corrupt-checksum N   the N-th answer carries a wrong checksum\n"
         "  --wrong-length N       the N-th answer is one payload byte off\n"
         "  --wrong-length-count N ... and so are the N-1 answers after it (default 1)\n"
         "  --noise N              N stray bytes (never A0h) before every answer\n"
         "  --false-starts N       N pairs of A0h and a byte other than A2h before every\n"
         "                         answer\n"
         "  --stall-after N        after the N-th answer the watch stays silent\n"
         "  --vanish-after N       after the N-th answer the watch is unplugged\n"
         "  --unplug-mid-answer N  the N-th answer stops halfway: the watch is unplugged\n"
         "Faults of requests (counted from 1, whatever their id):\n"
         "  --late-request N       the N-th request is answered late: the answer still\n"
         "                         comes, after the client's wait has run out\n"
         "  --late-ms MS           ... that many milliseconds late (default 1500); the\n"
         "                         answers of later requests may overtake it\n"
         "  --double-request N     the N-th request is answered twice\n"
         "  --double-ms MS         ... the copy that many milliseconds after the first\n"
         "                         (default 0: back to back)\n"
         "\n"
         "  --help                 this text\n"
         "  --version              the utility's version\n"
         "Exit status: 0 when stopped, 1 when the pseudo-terminal failed, 2 for wrong usage.\n";
}

std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& out) {
  WatchConfig& c = out.config;
  std::string gpsVersion;
  bool haveGpsVersion = false;

  using Setter = std::function<std::string(const std::string&)>;
  // Parsed as 32 bits first, so 70000 is refused instead of wrapping into the 16-bit field.
  auto centivolts = [&](const std::string& v) {
    uint32_t value = 0;
    if (!ParseU32(v, value) || value > UINT16_MAX) return "not a number from 0 to 65535: " + v;
    c.batteryCentivolts = static_cast<uint16_t>(value);
    return std::string{};
  };
  // Makes a setter bound by reference to one WatchConfig field; those references point into out
  // and are used only while this call runs.
  auto number = [](uint32_t& field) -> Setter {
    return [&field](const std::string& v) {
      return ParseU32(v, field) ? std::string{} : "not a number from 0 to 4294967295: " + v;
    };
  };
  // The keys are exact option names; an =value suffix is split off below before the lookup.
  const std::map<std::string, Setter> valued = {
      {"--link", [&](const std::string& v) {
         out.linkPath = v;
         return v.empty() ? std::string("an empty path") : std::string{};
       }},
      {"--user", [&](const std::string& v) {
         // The text is stored before its length is checked, so out holds it even when a reason
         // comes back.
         c.userName = v;
         return v.empty() || v.size() > kMaxUserName ? "the user name must have 1 to 15 characters"
                                                     : std::string{};
       }},
      {"--firmware", [&](const std::string& v) {
         c.firmwareVersion = v;
         return v.empty() || v.size() > kMaxFirmware
                    ? "the firmware text must have 1 to 32 characters"
                    : std::string{};
       }},
      {"--gps-version", [&](const std::string& v) {
         gpsVersion = v;
         haveGpsVersion = true;
         // A comma would break the GPS version into several fields once WithGpsVersion joins it
         // into the comma-separated versions text.
         return v.find(',') != std::string::npos ? "the GPS version may not hold a comma"
                                                 : std::string{};
       }},
      {"--serial", number(c.serialNumber)},
      {"--gps-nil", number(c.gpsNilAnswers)},
      {"--points", number(c.logPoints)},
      {"--seed", number(c.seed)},
      {"--battery", centivolts},
      {"--selftest-fail", number(c.selfTestFailBits)},
      {"--bps", number(c.bytesPerSecond)},
      {"--latency-us", number(c.answerLatencyUs)},
      {"--erase-ms", number(c.eraseMs)},
      {"--drop-answer", number(c.faults.dropAnswer)},
      {"--corrupt-checksum", number(c.faults.corruptChecksum)},
      {"--wrong-length", number(c.faults.wrongLength)},
      {"--wrong-length-count", number(c.faults.wrongLengthCount)},
      {"--noise", number(c.faults.noiseBytes)},
      {"--false-starts", number(c.faults.falseStarts)},
      {"--stall-after", number(c.faults.stallAfter)},
      {"--vanish-after", number(c.faults.vanishAfter)},
      {"--unplug-mid-answer", number(c.faults.unplugMidAnswer)},
      {"--late-request", number(c.faults.lateRequest)},
      {"--late-ms", number(c.faults.lateAnswerMs)},
      {"--double-request", number(c.faults.doubleRequest)},
      {"--double-ms", number(c.faults.doubleAnswerMs)},
  };

  // Each argument is a bare switch, --name=value, or --name followed by its value in the next
  // argument.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Only arguments starting with -- are split at their first '=': --seed=5 gives the name --seed
    // and the value 5, while -h=1 stays one unknown name.
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    // --help and --version ignore any inline value and do not end parsing, so a later bad argument
    // still returns an error.
    if (name == "--help" || name == "-h") {
      out.help = true;
      continue;
    }
    if (name == "--version") {
      out.version = true;
      continue;
    }
    // These switches refuse an inline value, so --wrapped=1 is wrong usage.
    if (name == "--wrapped") {
      if (inlineValue) return "--wrapped takes no value";
      c.wrappedLog = true;
      continue;
    }
    if (name == "--real-session") {
      if (inlineValue) return "--real-session takes no value";
      c.logStyle.realWorld = true;
      continue;
    }
    if (name == "--msec-of-minute") {
      if (inlineValue) return "--msec-of-minute takes no value";
      c.logStyle.msecOfMinute = true;
      continue;
    }
    if (name == "--small-track-writes") {
      if (inlineValue) return "--small-track-writes takes no value";
      c.trackWrite240 = false;
      continue;
    }
    const auto it = valued.find(name);
    if (it == valued.end()) return "unknown option " + name;
    // The next argument is taken as the value whatever it looks like, so --user --seed sets the
    // user name to --seed.
    if (!inlineValue) {
      if (i + 1 >= args.size()) return name + " needs a value";
      value = args[++i];
    }
    // Errors come back prefixed with the option name, e.g. "--battery: not a number from 0 to
    // 65535: 70000".
    if (std::string why = it->second(value); !why.empty()) return name + ": " + why;
  }
  // Applied once after the loop; without --gps-version the versions text keeps its default.
  if (haveGpsVersion) c.versionsText = WithGpsVersion(c.versionsText, gpsVersion);
  // An empty string means every argument was good; help and version are left for the caller to act
  // on.
  return {};
}

}  // namespace zq37::sim
