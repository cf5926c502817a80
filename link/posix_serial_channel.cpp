#include "link/posix_serial_channel.h"

#include <cstdint>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#endif

namespace zq37 {

namespace {

constexpr std::string_view kSettingsExample = "460800,N,8,1";
// Far above any rate a serial driver offers; keeps the number in a long.
constexpr long kMaxBaud = 100'000'000;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A field of decimal digits only; false when empty, not all digits or above limit.
bool ParseDecimal(std::string_view s, long limit, long* value) {
  if (s.empty()) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

void SetWhy(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

}  // namespace

bool ParseLineSettings(std::string_view text, LineSettings* out, std::string* why) {
  std::string_view field[4];
  size_t count = 0;
  std::string_view rest = text;
  for (;;) {
    const size_t comma = rest.find(',');
    if (count == 4) {
      count = 5;  // one field too many
      break;
    }
    field[count++] = TrimBlanks(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (count != 4) {
    SetWhy(why, "The port settings " + quoted +
                    " are not speed,parity,data bits,stop bits (such as " +
                    std::string(kSettingsExample) + ").");
    return false;
  }
  LineSettings s;
  if (!ParseDecimal(field[0], kMaxBaud, &s.baud) || s.baud == 0) {
    SetWhy(why, "The port settings " + quoted + " have no usable speed: \"" +
                    std::string(field[0]) + "\" is not a number of bits per second.");
    return false;
  }
  const char p = field[1].size() == 1 ? field[1][0] : '?';
  switch (p) {
    case 'N': case 'n': s.parity = 'N'; break;
    case 'E': case 'e': s.parity = 'E'; break;
    case 'O': case 'o': s.parity = 'O'; break;
    default:
      SetWhy(why, "The port settings " + quoted + " have parity \"" + std::string(field[1]) +
                      "\"; the line takes N (none), E (even) or O (odd).");
      return false;
  }
  long bits = 0;
  if (!ParseDecimal(field[2], 8, &bits) || bits < 5) {
    SetWhy(why, "The port settings " + quoted + " have " + std::string(field[2]) +
                    " data bits; the line takes 5 to 8.");
    return false;
  }
  s.dataBits = static_cast<int>(bits);
  long stops = 0;
  if (!ParseDecimal(field[3], 2, &stops) || stops < 1) {
    SetWhy(why, "The port settings " + quoted + " have " + std::string(field[3]) +
                    " stop bits; the line takes 1 or 2.");
    return false;
  }
  s.stopBits = static_cast<int>(stops);
  *out = s;
  return true;
}

#if defined(__unix__) || defined(__APPLE__)

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// A read gives the watch this long to deliver the bytes asked for; then it
// returns with what has come. Matches the link's 1-ms polling rhythm.
constexpr auto kReadWindow = std::chrono::milliseconds(1);
// A write may take 10 ms plus 1 ms per byte (the link's write time-outs), but
// never less than this: a short frame must not fail on one scheduler hiccup.
constexpr int64_t kWriteBaseMs = 10;
constexpr int64_t kWriteMinMs = 50;

// termios speaks in B-constants, not numbers; only the rates this system
// defines can be set.
bool SpeedFor(long baud, speed_t* speed) {
  struct Rate {
    long baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {
      {50, B50},         {75, B75},         {110, B110},       {134, B134},
      {150, B150},       {200, B200},       {300, B300},       {600, B600},
      {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
      {9600, B9600},     {19200, B19200},   {38400, B38400},
#ifdef B57600
      {57600, B57600},
#endif
#ifdef B115200
      {115200, B115200},
#endif
#ifdef B230400
      {230400, B230400},
#endif
#ifdef B460800
      {460800, B460800},
#endif
#ifdef B500000
      {500000, B500000},
#endif
#ifdef B576000
      {576000, B576000},
#endif
#ifdef B921600
      {921600, B921600},
#endif
#ifdef B1000000
      {1000000, B1000000},
#endif
#ifdef B1152000
      {1152000, B1152000},
#endif
#ifdef B1500000
      {1500000, B1500000},
#endif
#ifdef B2000000
      {2000000, B2000000},
#endif
#ifdef B2500000
      {2500000, B2500000},
#endif
#ifdef B3000000
      {3000000, B3000000},
#endif
#ifdef B3500000
      {3500000, B3500000},
#endif
#ifdef B4000000
      {4000000, B4000000},
#endif
  };
  for (const Rate& r : kRates) {
    if (r.baud == baud) {
      *speed = r.speed;
      return true;
    }
  }
  return false;
}

// The system's reason for a failed open, in words a watch owner can act on.
std::string OpenFailure(const std::string& path, int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Permission denied for " + path +
             ": your user may not use serial ports. Add it to the group that owns the "
             "port (usually dialout: sudo usermod -aG dialout $USER, then log in again) "
             "or install a udev rule that gives you the watch's port.";
    case EBUSY:
    case EWOULDBLOCK:
      return path +
             " is busy: another program holds the port (a modem manager probing new "
             "devices, a terminal program, another copy of this utility). Close it, or "
             "tell the modem manager to leave the watch alone, and try again.";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "No such device " + path +
             ": the watch is not plugged in or has another port. Plug the watch in, or "
             "pick another port.";
    case ENOTTY:
      return path + " is not a serial port: pick the watch's port (such as /dev/ttyACM0).";
    default:
      return "Cannot open " + path + ": " + std::strerror(error) + ".";
  }
}

// Milliseconds left until deadline, rounded up so that poll never returns
// early and leaves a sliver to spin on; 0 when it has passed.
int MsUntil(SteadyTime deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<int64_t>(ms, INT32_MAX));
}

// Whole milliseconds left, rounded down.
int WholeMsUntil(SteadyTime deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<int64_t>(ms, INT32_MAX));
}

class PosixSerialChannel final : public SerialChannel {
 public:
  PosixSerialChannel(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  PosixSerialChannel(const PosixSerialChannel&) = delete;
  PosixSerialChannel& operator=(const PosixSerialChannel&) = delete;

  ~PosixSerialChannel() override {
    // Leave the line as we found it; on a port already gone these fail
    // harmlessly. Closing releases the flock.
    tcsetattr(fd_, TCSANOW, &saved_);
#ifdef TIOCNXCL
    ioctl(fd_, TIOCNXCL);
#endif
    close(fd_);
  }

  int Read(uint8_t* buffer, size_t max) override {
    return ReadUntil(buffer, max, std::chrono::steady_clock::now() + kReadWindow, MsUntil);
  }

  int ReadWithin(uint8_t* buffer, size_t max, uint32_t waitMicros) override {
    // poll() counts whole milliseconds: less than one left is no wait at all.
    return ReadUntil(buffer, max,
                     std::chrono::steady_clock::now() + std::chrono::microseconds(waitMicros),
                     WholeMsUntil);
  }

 private:
  int ReadUntil(uint8_t* buffer, size_t max, SteadyTime deadline, int (*waitFor)(SteadyTime)) {
    if (max == 0) return 0;
    size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd_, buffer + got, max - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
        if (got == max) return static_cast<int>(got);
        continue;
      }
      // End of file on a tty: the device or the pty's far end has gone.
      // Bytes already taken are handed over; the next read reports the loss.
      if (n == 0) return got > 0 ? static_cast<int>(got) : -1;
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // Anything but "nothing yet" means the line is unusable (an unplugged
        // USB port reports EIO): the link can only treat it as gone.
        return got > 0 ? static_cast<int>(got) : -1;
      }
      const int waitMs = waitFor(deadline);
      if (waitMs == 0) return static_cast<int>(got);
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, waitMs);
      if (ready == 0) return static_cast<int>(got);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return got > 0 ? static_cast<int>(got) : -1;
      }
      if (p.revents & POLLIN) continue;  // read what is there, even with a hang-up pending
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        return got > 0 ? static_cast<int>(got) : -1;
      }
    }
  }

 public:
  int Write(const uint8_t* data, size_t n) override {
    const int64_t budgetMs =
        std::max<int64_t>(kWriteMinMs, kWriteBaseMs + static_cast<int64_t>(n));
    const SteadyTime deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    size_t sent = 0;
    while (sent < n) {
      const ssize_t w = ::write(fd_, data + sent, n - sent);
      if (w > 0) {
        sent += static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
      // The driver's buffer is full: wait for room, but only within the budget.
      const int waitMs = MsUntil(deadline);
      if (waitMs == 0) break;
      pollfd p{fd_, POLLOUT, 0};
      const int ready = poll(&p, 1, waitMs);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0 && !(p.revents & POLLOUT)) break;  // hung up or in error
    }
    return static_cast<int>(sent);
  }

  void PurgeReceive() override { tcflush(fd_, TCIFLUSH); }

 private:
  int fd_;
  termios saved_;
};

}  // namespace

bool MakeLineTermios(const LineSettings& line, termios* t, std::string* why) {
  speed_t speed = 0;
  if (!SpeedFor(line.baud, &speed)) {
    SetWhy(why, "This system's serial driver has no speed of " + std::to_string(line.baud) +
                    " bits per second; pick another baud rate.");
    return false;
  }
  if (line.dataBits < 5 || line.dataBits > 8 || line.stopBits < 1 || line.stopBits > 2 ||
      (line.parity != 'N' && line.parity != 'E' && line.parity != 'O')) {
    SetWhy(why, "The port settings are not a line this system can set.");
    return false;
  }
  termios n = *t;
  cfmakeraw(&n);
  n.c_cflag |= CLOCAL | CREAD;
  n.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CRTSCTS
  n.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
  n.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  static constexpr tcflag_t kSize[] = {CS5, CS6, CS7, CS8};
  n.c_cflag |= kSize[line.dataBits - 5];
  if (line.parity != 'N') {
    n.c_cflag |= PARENB;
    n.c_iflag |= INPCK;
  }
  if (line.parity == 'O') n.c_cflag |= PARODD;
  if (line.stopBits == 2) n.c_cflag |= CSTOPB;
  // VMIN 1 makes an empty non-blocking read fail with EAGAIN. With VMIN 0 it
  // would return 0, the same as a hung-up line, and the watch would look gone
  // whenever it is quiet. The 1-ms wait itself is done with poll.
  n.c_cc[VMIN] = 1;
  n.c_cc[VTIME] = 0;
  if (cfsetispeed(&n, speed) != 0 || cfsetospeed(&n, speed) != 0) {
    SetWhy(why, "This system's serial driver refuses the speed " + std::to_string(line.baud) +
                    " bits per second; pick another baud rate.");
    return false;
  }
  *t = n;
  return true;
}

std::unique_ptr<SerialChannel> OpenPosixSerialChannel(const std::string& path,
                                                      const std::string& settings,
                                                      std::string* why) {
  LineSettings line;
  if (!ParseLineSettings(settings, &line, why)) return nullptr;
  // Refuse a speed the driver lacks before touching the device.
  termios probe{};
  if (!MakeLineTermios(line, &probe, why)) return nullptr;

  // Non-blocking so that a modem line without carrier cannot hang the open;
  // no controlling terminal, or a hang-up of the watch would signal us.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetWhy(why, OpenFailure(path, errno));
    return nullptr;
  }
  auto fail = [&](int error) -> std::unique_ptr<SerialChannel> {
    SetWhy(why, OpenFailure(path, error));
    close(fd);
    return nullptr;
  };

  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return fail(ENOTTY);
  // Two locks, because each misses a case: TIOCEXCL refuses later opens by
  // other users but not by root, and only programs that ask see a flock.
  // The flock is taken first so that a refused open leaves the tty's
  // exclusive flag to its owner.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
#ifdef TIOCEXCL
  if (ioctl(fd, TIOCEXCL) != 0) return fail(errno);
#endif

  termios t = saved;
  if (!MakeLineTermios(line, &t, why)) {
    close(fd);
    return nullptr;
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    const int error = errno;
    tcsetattr(fd, TCSANOW, &saved);
    return fail(error);
  }
  // Bytes the watch sent before we opened (or a previous session left) would
  // look like the start of an answer.
  tcflush(fd, TCIFLUSH);
  return std::make_unique<PosixSerialChannel>(fd, saved);
}

#else  // no POSIX tty layer: this system brings its own channel

std::unique_ptr<SerialChannel> OpenPosixSerialChannel(const std::string& path,
                                                      const std::string&, std::string* why) {
  SetWhy(why, "Cannot open " + path + ": this build has no serial channel for this system.");
  return nullptr;
}

#endif

}  // namespace zq37
