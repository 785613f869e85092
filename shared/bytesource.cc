#include "shared/bytesource.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "shared/openfile.h"
#include "shared/textscan.h"

namespace {

// A file that shrinks while it is mapped faults when its lost pages are read: the skip that
// reads them is left through the watch's jump, and the text ends there.
struct sigaction otherBusAction;

struct sigaction busAction;

void OnBusError(int sig, siginfo_t* info, void* context) {
  (void)context;
  // Only the kernel's report of a fault carries a fault code; a signal sent by a process
  // (kill, sigqueue, tgkill) has none, and its si_addr is not an address.
  const bool fault = info->si_code > 0 && info->si_code != SI_KERNEL;
  const TextFile* file = currentMapWatch.file;
  const uint8_t* at = static_cast<const uint8_t*>(info->si_addr);
  if (fault && currentMapWatch.jump && file && at >= file->map && at < file->map + file->mapSize) {
    siglongjmp(*currentMapWatch.jump, 1);
  }
  // Not a mapped help file's fault: as if this handler were not there. A fault repeats when the
  // access is made again; a sent signal comes once, so it is raised again for that action.
  sigaction(SIGBUS, &otherBusAction, nullptr);
  if (fault) return;
  raise(sig);
  // The other action let the program go on: the mapping's faults are caught again.
  sigaction(SIGBUS, &busAction, &otherBusAction);
}

void CatchBusErrors() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  busAction.sa_sigaction = OnBusError;
  busAction.sa_flags = SA_SIGINFO | SA_NODEFER;  // siglongjmp leaves the signal mask as it is
  sigemptyset(&busAction.sa_mask);
  sigaction(SIGBUS, &busAction, &otherBusAction);
}

void Unmap(TextFile& file) {
  if (file.map) munmap(const_cast<uint8_t*>(file.map), file.mapSize);
  file.map = nullptr;
  file.mapStart = 0;
  file.mapSize = 0;
}

// A large regular file is mapped when the skipping reaches it; others are only read.
void PrepareMapping(TextFile& file) {
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) < textMapSizes.mapFrom) return;
  CatchBusErrors();
  file.mapLimit = size_t(st.st_size);
}

// Maps the window of the file that holds offset at (below mapLimit) in place of the one before;
// false when it cannot be, and the file is only read from then on, the window before left as it is
// for the reading to go on from where it was.
bool MapWindowAt(TextFile& file, size_t at) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  size_t start = at - at % page;
  size_t size = std::min(file.mapLimit - start, textMapSizes.window);
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, off_t(start));
  if (map == MAP_FAILED) {
    file.mapLimit = 0;
    return false;
  }
  Unmap(file);
  file.map = static_cast<const uint8_t*>(map);
  file.mapStart = start;
  file.mapSize = size;
  file.mapKeptFrom = 0;
  return true;
}

// Back from the mapping to the buffer, with a copy of the next n bytes of the window in it.
void LeaveMapKeeping(TextFile& file, size_t n) {
  if (n > 0) std::memcpy(file.readBuffer, file.buffer + file.pos, n);
  file.offset = file.mapStart + file.pos + n;
  file.buffer = file.readBuffer;
  file.pos = 0;
  file.end = n;
  file.inMap = false;
}

}  // namespace

thread_local constinit MapWatch currentMapWatch = {nullptr, nullptr};
TextMapSizes textMapSizes = DefaultTextMapSizes;

void LoseMapping(TextFile& file) {
  file.buffer = file.readBuffer;
  file.inMap = false;
  file.pos = file.end = 0;
  file.drained = true;
  Unmap(file);
  file.mapLimit = 0;
}

void SetTextMapSizes(const TextMapSizes& sizes) {
  // A window holds the page its first byte is in, a skip keeps the page it is in, and a search
  // goes on by a byte at least.
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  textMapSizes = {sizes.mapFrom, std::max(sizes.window, page), std::max(sizes.kept, page),
                  std::max(sizes.chunk, size_t(1))};
}

FileError OpenTextFile(TextFile& file, const std::string& name, uint8_t* buffer, size_t bufferSize) {
  int fd = OpenRegularFile(name, O_RDONLY);
  if (fd < 0) return ErrnoFileError(errno, "open", name);
  // Every other field from its default, so that a field added to TextFile starts right here too.
  TextFile opened;
  opened.fd = fd;
  opened.name = name;
  opened.buffer = buffer;
  opened.bufferSize = bufferSize;
  opened.readBuffer = buffer;
  file = std::move(opened);
  PrepareMapping(file);
  return {};
}

// Keeps the error of a failed read, which ends the text.
static void FailRead(TextFile& file) {
  file.error = ErrnoFileError(errno, "read", file.name);
  file.pos = file.end = 0;
  file.drained = true;
}

// Takes the kind of file from its first block (at least 18432 bytes, whatever the caller's buffer):
// a Linux text file holds an LF and no CR before its byte 26. The block is looked at through the
// buffer before the reading starts, so the decision does not depend on the buffer's size. A
// Linux text file's byte order mark is passed by; a DOS file is read byte for byte.
static void DecideKind(TextFile& file) {
  file.decided = true;
  const size_t block = std::max(file.bufferSize, size_t(HelpTextBufferSize));
  uint8_t start[3];
  size_t startBytes = 0;
  bool lf = false;
  bool cr = false;
  size_t at = 0;
  while (at < block && !cr) {
    ssize_t got = pread(file.fd, file.buffer, std::min(file.bufferSize, block - at), off_t(at));
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == ESPIPE) return;  // no looking ahead in a pipe: read as a DOS file
      FailRead(file);
      return;
    }
    if (got == 0) break;
    const void* z = std::memchr(file.buffer, CtrlZ, size_t(got));
    size_t n = z ? size_t(static_cast<const uint8_t*>(z) - file.buffer) : size_t(got);
    lf = lf || std::memchr(file.buffer, LF, n);
    cr = cr || std::memchr(file.buffer, CR, n);
    for (size_t i = 0; i < n && startBytes < 3; i++) start[startBytes++] = file.buffer[i];
    if (z) break;
    at += size_t(got);
  }
  file.linuxText = lf && !cr;
  if (file.linuxText && startBytes == 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
    file.offset = 3;
  }
}

// Makes at least one unread byte available; false (and endOfText) when the file has ended.
// A byte 26 is left in the buffer: the searches stop at it and end the text there. Past the
// mapping's end (a file that grew) the reading goes on through the buffer.
bool RefillBuffer(TextFile& file) {
  if (file.inMap) LeaveMapKeeping(file, 0);
  if (!file.decided) DecideKind(file);
  while (!file.drained) {
    if (file.offset >= file.textLimit) {
      file.drained = true;
      break;
    }
    ssize_t got =
        pread(file.fd, file.buffer, std::min(file.bufferSize, file.textLimit - file.offset), off_t(file.offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      FailRead(file);
      break;
    }
    file.pos = 0;
    file.end = size_t(got);
    if (got == 0) {
      file.drained = true;
      break;
    }
    file.offset += size_t(got);
    return true;
  }
  file.endOfText = true;
  return false;
}

// For the skips: makes the rest of the window of a mapped file the block when the buffer has
// been used up, mapping the next window when the last one is, else Refill.
bool NextBlock(TextFile& file) {
  if (file.mapLimit > 0 && !file.drained) {
    if (!file.decided) DecideKind(file);
    const size_t at = file.inMap ? file.mapStart + file.end : file.offset;
    const size_t limit = std::min(file.mapLimit, file.textLimit);
    bool mapped = file.map && at >= file.mapStart && at < file.mapStart + file.mapSize;
    if (!file.drained && at < limit && (mapped || MapWindowAt(file, at))) {
      file.buffer = const_cast<uint8_t*>(file.map);  // read only: a skip never writes to its block
      file.pos = at - file.mapStart;
      file.end = std::min(file.mapSize, limit - file.mapStart);
      file.inMap = true;
      return true;
    }
  }
  return Refill(file);
}

void GiveBackPagesBehind(TextFile& file) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // Only their memory goes: a page read again is read from the file again.
  size_t upTo = (file.pos - textMapSizes.kept) / page * page;
  madvise(const_cast<uint8_t*>(file.map) + file.mapKeptFrom, upTo - file.mapKeptFrom, MADV_DONTNEED);
  file.mapKeptFrom = upTo;
}

bool AtEndOfText(TextFile& file) { return !HaveText(file); }

bool IsLinuxText(TextFile& file) {
  if (!file.decided) DecideKind(file);
  return file.linuxText;
}

bool MoreOfLineAhead(TextFile& file, const uint8_t* searchedTo) {
  if (file.inMap) return file.buffer + std::min(file.end, file.pos + textMapSizes.chunk) > searchedTo;
  // What the buffer holds from pos is given up for the mapping, which holds it too.
  const size_t lineStart = file.offset - file.end + file.pos;
  if (file.drained || lineStart >= std::min(file.mapLimit, file.textLimit)) return false;
  file.offset = lineStart;
  file.pos = file.end = 0;
  return true;
}

// Little more than the line is copied: the reader reads it whole from the buffer, and a skip
// that stops often copies little.
void LeaveMap(TextFile& file, AfterSkip after) {
  if (after == AfterSkip::AnotherSkip) {
    LeaveMapKeeping(file, 0);
    return;
  }
  const size_t room = std::min({file.end - file.pos, file.bufferSize, CopyOnLeaving});
  LineEndFound f = ActiveTextScan().findLineEnd(file.buffer + file.pos, room, LineEnd(file));
  LeaveMapKeeping(file, std::min(room, f.at + (file.linuxText ? 1 : 2)));
}

void GiveBackPassedPages(TextFile& file) { file.givesBackPassed = true; }

void ReleaseTextMapping(TextFile& file) {
  // Between calls the reading is in the buffer: the window holds nothing still to be read.
  if (!file.inMap) Unmap(file);
}

void CloseTextFile(TextFile& file) {
  if (file.fd >= 0) close(file.fd);
  Unmap(file);
  file.mapLimit = 0;
  file.buffer = file.readBuffer;
  file.inMap = false;
  file.fd = -1;
  file.pos = 0;
  file.end = 0;
  file.endOfText = true;
  file.drained = true;
}
