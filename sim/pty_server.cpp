#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zq37::sim {

namespace {

constexpr size_t kChunk = 16384;
// Without inotify the server cannot be told when a program opens the slave;
// it then looks this often whether the hang-up has cleared.
constexpr int kReopenCheckMs = 20;
constexpr uint64_t kUnplugGraceUs = 200'000;

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

PtyWatchServer::PtyWatchServer(WatchConfig config) : model_(std::move(config)) {
  startNs_ = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1));
}

PtyWatchServer::~PtyWatchServer() { Stop(); }

uint64_t PtyWatchServer::NowUs() const {
  const auto ns = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1));
  return (ns - startNs_) / 1000;
}

std::string PtyWatchServer::Fail(const std::string& what) {
  error_ = what;
  CloseMaster();
  for (int& fd : wake_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  slavePath_.clear();
  return {};
}

std::string PtyWatchServer::Start(const std::string& linkPath) {
  if (master_ >= 0 || vanished_) {
    error_ = "already started";
    return {};
  }
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0) return Fail(Errno("posix_openpt"));
  if (grantpt(master_) != 0 || unlockpt(master_) != 0)
    return Fail(Errno("grantpt/unlockpt"));
  char name[PATH_MAX];
  if (ptsname_r(master_, name, sizeof name) != 0) return Fail(Errno("ptsname"));
  // Raw on the master makes the line raw for whoever opens the slave: no echo,
  // no line editing, no CR/LF translation of the binary frames.
  termios tio{};
  if (tcgetattr(master_, &tio) != 0) return Fail(Errno("tcgetattr"));
  cfmakeraw(&tio);
  cfsetispeed(&tio, B460800);
  cfsetospeed(&tio, B460800);
  if (tcsetattr(master_, TCSANOW, &tio) != 0) return Fail(Errno("tcsetattr"));
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) return Fail(Errno("pipe"));
  slavePath_ = name;

  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ >= 0 && inotify_add_watch(inotify_, name, IN_OPEN) < 0) {
    close(inotify_);
    inotify_ = -1;
  }

  if (!linkPath.empty()) {
    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return Fail(linkPath + " exists and is not a symbolic link");
      unlink(linkPath.c_str());
    }
    if (symlink(name, linkPath.c_str()) != 0) return Fail(Errno("symlink " + linkPath));
    linkPath_ = linkPath;
  }
  return slavePath_;
}

void PtyWatchServer::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (inotify_ >= 0) close(inotify_);
  inotify_ = -1;
}

void PtyWatchServer::RemoveLink() {
  if (linkPath_.empty()) return;
  // Only our own link: someone may have put another file there meanwhile.
  char target[PATH_MAX];
  const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
  if (n >= 0) {
    target[n] = 0;
    if (slavePath_ == target) unlink(linkPath_.c_str());
  }
  linkPath_.clear();
}

void PtyWatchServer::RequestStop() {
  if (wake_[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(wake_[1], &b, 1);
  }
}

bool PtyWatchServer::RunInBackground() {
  if (master_ < 0 || thread_.joinable()) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void PtyWatchServer::Stop() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
  CloseMaster();
  RemoveLink();
  for (int& fd : wake_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

std::vector<std::vector<uint8_t>> PtyWatchServer::Requests() const {
  std::lock_guard<std::mutex> lock(modelMutex_);
  return model_.Requests();
}

ServeEnd PtyWatchServer::Run() {
  if (master_ < 0 || wake_[0] < 0) {
    if (error_.empty()) error_ = "not started";
    return ServeEnd::Failed;
  }
  // Without inotify nobody can say when the slave is opened, so assume it is
  // until the first hang-up.
  bool attached = inotify_ < 0;
  std::vector<uint8_t> out;  // answer bytes the slave has not taken yet
  std::vector<uint8_t> buffer(kChunk);
  // Closing the master at once would throw away the last answer on its way to
  // the program; the watch is pulled once the program has had time to read it,
  // or as soon as it asks for more.
  std::optional<uint64_t> unplugAtUs;
  bool wroteAfterVanish = false;

  for (;;) {
    std::optional<uint64_t> next;
    {
      std::lock_guard<std::mutex> lock(modelMutex_);
      const uint64_t now = NowUs();
      for (;;) {
        const size_t n = model_.HostRead(buffer.data(), buffer.size(), now);
        if (n == 0) break;
        if (attached) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
      }
      if (model_.Vanished() && !unplugAtUs) unplugAtUs = now + kUnplugGraceUs;
      next = model_.NextByteTimeUs();
    }
    if (unplugAtUs && (NowUs() >= *unplugAtUs || wroteAfterVanish || !attached)) {
      vanished_ = true;
      CloseMaster();
      RemoveLink();
      return ServeEnd::Vanished;
    }

    if (attached && !out.empty()) {
      const ssize_t n = write(master_, out.data(), out.size());
      if (n > 0) out.erase(out.begin(), out.begin() + n);
    }

    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {wake_[0], POLLIN, 0};
    const int masterSlot = attached ? static_cast<int>(count) : -1;
    if (attached)
      fds[count++] = {master_, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
    const int inotifySlot = inotify_ >= 0 ? static_cast<int>(count) : -1;
    if (inotify_ >= 0) fds[count++] = {inotify_, POLLIN, 0};

    timespec timeout{};
    timespec* timeoutPtr = nullptr;
    uint64_t waitUs = UINT64_MAX;
    if (next) {
      const uint64_t now = NowUs();
      waitUs = *next > now ? *next - now : 0;
    }
    if (!attached && inotify_ < 0) waitUs = std::min<uint64_t>(waitUs, kReopenCheckMs * 1000);
    if (unplugAtUs) {
      const uint64_t now = NowUs();
      waitUs = std::min<uint64_t>(waitUs, *unplugAtUs > now ? *unplugAtUs - now : 0);
    }
    if (waitUs != UINT64_MAX) {
      timeout.tv_sec = static_cast<time_t>(waitUs / 1000000);
      timeout.tv_nsec = static_cast<long>(waitUs % 1000000 * 1000);
      timeoutPtr = &timeout;
    }
    if (ppoll(fds, count, timeoutPtr, nullptr) < 0 && errno != EINTR) {
      error_ = Errno("poll");
      return ServeEnd::Failed;
    }

    if (fds[0].revents & POLLIN) {
      char drain[16];
      while (read(wake_[0], drain, sizeof drain) > 0) {
      }
      return ServeEnd::Stopped;
    }

    bool opened = false;
    if (inotifySlot >= 0 && (fds[inotifySlot].revents & POLLIN)) {
      alignas(inotify_event) char events[4096];
      while (read(inotify_, events, sizeof events) > 0) opened = true;
    } else if (!attached && inotify_ < 0) {
      pollfd probe{master_, POLLIN, 0};
      opened = poll(&probe, 1, 0) >= 0 && !(probe.revents & POLLHUP);
    }
    if (opened && !attached) {
      // A new program on the port: answers meant for an earlier one are
      // stale. Its own bytes may already be waiting on the master, so the
      // master's input is not flushed (what an earlier program wrote was read
      // before its hang-up was seen).
      attached = true;
      out.clear();
      continue;
    }

    if (masterSlot >= 0) {
      const short revents = fds[masterSlot].revents;
      bool gone = (revents & (POLLHUP | POLLERR)) != 0;
      if (revents & POLLIN) {
        for (;;) {
          const ssize_t n = read(master_, buffer.data(), buffer.size());
          if (n > 0) {
            std::lock_guard<std::mutex> lock(modelMutex_);
            model_.HostWrite(buffer.data(), static_cast<size_t>(n), NowUs());
            if (unplugAtUs) wroteAfterVanish = true;
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          if (n == 0 || errno == EIO) gone = true;
          break;
        }
      }
      if (gone) {
        attached = false;
        out.clear();
      }
    }
  }
}

}  // namespace zq37::sim
