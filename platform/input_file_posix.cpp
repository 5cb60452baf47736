#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/codepage.h"
#include "platform/input_file.h"

namespace platform {

namespace {

// The views Map has handed out. A view's pages fault (SIGBUS) once the file
// behind them is shortened or its device fails; the handler below puts zero
// pages in their place, notes where the loss begins, and the reading goes
// on. Views are few (one per reader at a time), so a fixed table of slots
// serves; a view without a free slot is not made and the file is read.
struct TGuardedView {
  std::atomic<bool> Taken{false};
  std::atomic<std::uintptr_t> Begin{0};
  std::atomic<std::uintptr_t> End{0};  // page-rounded
  std::atomic<int> Fd{-1};
  std::atomic<std::uint64_t> Intact{0};
};
constexpr int kGuardedViews = 128;
TGuardedView g_views[kGuardedViews];
struct sigaction g_previousBusAction {};
std::once_flag g_busHandlerOnce;
bool g_busHandlerInstalled = false;
std::uintptr_t g_pageSize = 4096;

static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
              "the bus error handler reads the views' slots without locks");

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (TGuardedView& v : g_views) {
    const std::uintptr_t begin = v.Begin.load(std::memory_order_acquire);
    const std::uintptr_t end = v.End.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) continue;
    // Everything from the faulting page to the end of the view is taken as
    // lost: zero pages replace it, so the faulting read and all after it see
    // zeros. mmap and fstat are plain system calls here.
    const std::uintptr_t from = address & ~(g_pageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    std::uint64_t intact = from - begin;
    struct stat st {};
    if (::fstat(v.Fd.load(std::memory_order_acquire), &st) == 0 && st.st_size >= 0 &&
        static_cast<std::uint64_t>(st.st_size) < intact)
      intact = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t before = v.Intact.load(std::memory_order_relaxed);
    while (intact < before && !v.Intact.compare_exchange_weak(before, intact, std::memory_order_relaxed)) {
    }
    return;
  }
  // Not a view of ours: as if this handler were not there.
  if ((g_previousBusAction.sa_flags & SA_SIGINFO) != 0 && g_previousBusAction.sa_sigaction != nullptr) {
    g_previousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
    g_previousBusAction.sa_handler(signal);
    return;
  }
  // The default action: the faulting instruction runs again and ends the process.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
}

bool InstallBusHandler() {
  std::call_once(g_busHandlerOnce, [] {
    g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    g_busHandlerInstalled = ::sigaction(SIGBUS, &action, &g_previousBusAction) == 0;
  });
  return g_busHandlerInstalled;
}

}  // namespace

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& cp932Path) {
  Close();
  std::string fsName;
  if (cp932Path.empty() || !Cp932ToFsName(cp932Path, fsName)) return false;
  // Non-blocking, so that a FIFO or device named like a drawing cannot stall
  // the open; anything but a regular file is refused right after.
  int fd = ::open(fsName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  viewable_ = true;
  return true;
}

void InputFile::Close() {
  Unmap();
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
  size_ = 0;
  viewable_ = false;
}

std::size_t InputFile::Read(void* dst, std::size_t n) {
  if (handle_ == -1) return 0;
  auto* out = static_cast<char*>(dst);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(static_cast<int>(handle_), out + done, n - done);
    if (r > 0) {
      done += static_cast<std::size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return done;
}

bool InputFile::Rewind() {
  return handle_ != -1 && ::lseek(static_cast<int>(handle_), 0, SEEK_SET) == 0;
}

const std::uint8_t* InputFile::Map() {
  if (view_ != nullptr) return view_;
  if (!viewable_ || size_ == 0 || size_ > SIZE_MAX / 2 || !InstallBusHandler()) return nullptr;
  int slot = 0;
  while (slot < kGuardedViews && g_views[slot].Taken.exchange(true, std::memory_order_acq_rel)) ++slot;
  if (slot == kGuardedViews) return nullptr;
  TGuardedView& v = g_views[slot];
  const std::size_t length = (static_cast<std::size_t>(size_) + g_pageSize - 1) / g_pageSize * g_pageSize;
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, static_cast<int>(handle_), 0);
  if (p == MAP_FAILED) {
    v.Taken.store(false, std::memory_order_release);
    return nullptr;
  }
  v.Fd.store(static_cast<int>(handle_), std::memory_order_release);
  v.Intact.store(size_, std::memory_order_release);
  v.End.store(reinterpret_cast<std::uintptr_t>(p) + length, std::memory_order_release);
  v.Begin.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
  view_ = static_cast<const std::uint8_t*>(p);
  viewGuard_ = slot;
  return view_;
}

std::uint64_t InputFile::IntactBytes() const {
  if (view_ == nullptr) return size_;
  return g_views[viewGuard_].Intact.load(std::memory_order_acquire);
}

void InputFile::ReleaseViewBefore(std::uint64_t offset) {
  if (view_ == nullptr) return;
  const std::uint64_t pages = (offset < size_ ? offset : size_) / g_pageSize * g_pageSize;
  if (pages > 0) ::madvise(const_cast<std::uint8_t*>(view_), static_cast<std::size_t>(pages), MADV_DONTNEED);
}

void InputFile::Unmap() {
  if (view_ == nullptr) return;
  TGuardedView& v = g_views[viewGuard_];
  const std::uintptr_t end = v.End.load(std::memory_order_relaxed);
  v.Begin.store(0, std::memory_order_release);
  v.End.store(0, std::memory_order_release);
  ::munmap(const_cast<std::uint8_t*>(view_), end - reinterpret_cast<std::uintptr_t>(view_));
  v.Fd.store(-1, std::memory_order_release);
  v.Taken.store(false, std::memory_order_release);
  view_ = nullptr;
  viewGuard_ = -1;
}

}  // namespace platform
