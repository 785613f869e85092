#include "checker/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checker/batch.h"
#include "checker/names.h"
#include "checker/queue.h"
#include "console/visible.h"
#include "shared/dospath.h"
#include "shared/helpname.h"
#include "shared/helpsource.h"
#include "shared/links.h"
#include "shared/openfile.h"
#include "shared/page.h"
#include "shared/pictures.h"
#include "shared/settings.h"
#include "shared/settingsfile.h"
#include "shared/textfile.h"
#include "shared/topic.h"
#include "shared/words.h"
#include "text/utf8.h"

namespace {

std::string_view WordOf(const RelatedItem& item) {
  return std::string_view(reinterpret_cast<const char*>(item.word.b + 1), size_t(item.word.Length()));
}

// How a marker is named in the findings.
const char* MarkerLabel(int kind) {
  static const char* const labels[5] = {"", "\"@\"", "\"^\"", "\"~\"", "byte-146"};
  return labels[kind];
}

// The bytes in hex, a blank between two: "C3 A9".
std::string HexBytes(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  for (char c : bytes) {
    if (!s.empty()) s += ' ';
    s += hex[uint8_t(c) >> 4];
    s += hex[uint8_t(c) & 15];
  }
  return s;
}

// True when the whole file (past a byte 26 too, as a converter reads it) is valid UTF-8.
bool WholeFileIsUtf8(const std::string& name) {
  int fd = OpenRegularFile(name, O_RDONLY);
  if (fd < 0) return false;
  char block[65536 + 4];
  size_t carried = 0;  // the start of a character cut by the end of the block before
  bool valid = true;
  for (;;) {
    ssize_t got = read(fd, block + carried, sizeof block - 4 - carried);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      valid = valid && got == 0 && carried == 0;
      break;
    }
    const std::string_view text(block, carried + size_t(got));
    size_t i = 0;
    while (i < text.size() && valid) {
      const Utf8Char ch = DecodeUtf8(text.substr(i));
      if (ch.status == Utf8Char::Short) break;
      valid = ch.status == Utf8Char::Whole;
      i += ch.length;
    }
    if (!valid) break;
    carried = text.size() - i;
    std::memmove(block, block + i, carried);
  }
  close(fd);
  return valid;
}

// Names are found as the programs find them (FindDosName).
bool PathExists(const std::string& name) {
  struct stat st;
  return stat(FindDosName(name).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& name) {
  struct stat st;
  return stat(FindDosName(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads up to limit bytes of a file that FileExists has accepted; size is its whole size.
std::vector<uint8_t> ReadBytes(const std::string& name, size_t limit, size_t& size) {
  std::vector<uint8_t> bytes;
  size = 0;
  int fd = OpenRegularFile(name, O_RDONLY);
  std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
  if (!f) {
    if (fd >= 0) close(fd);
    return bytes;
  }
  struct stat st;
  if (fstat(fileno(f), &st) == 0) size = size_t(st.st_size);
  uint8_t block[65536];
  size_t got;
  while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, f)) > 0) {
    bytes.insert(bytes.end(), block, block + std::min(got, limit - bytes.size()));
  }
  std::fclose(f);
  size = std::max(size, bytes.size());
  return bytes;
}

// How the page of one of the first 512 topics ends, as far as it is known.
enum PageEnd : uint8_t { PageOpen, PageEndsWithItsEnd, PageRunsInto, PageRunsToEnd };

// One of the first 512 topics: what its findings say once the page is read far enough.
struct PageRecord {
  long header = 0;  // line of its header; body line k is line header + k
  TopicName name;
  PageEnd noEnd = PageOpen;  // known when the next header, a "!#" or the end of the text comes
  long nextHeader = 0;       // the header it runs on into
  TopicName nextName;
  bool ended = false;     // a "!#" or the end of the text ended it
  long end = 0;           // that line ("!#"), or one past the last line
  int links = 0;          // links collected from its held lines so far
  bool heldDone = false;  // its held lines have all been read
  uint8_t dropKind = 0;   // the first link past the ones collected
  TopicName dropWord;
  long droppedAfter = 0;  // links past that one
};

enum PictureDirState : uint8_t { PictureDirUsable, PictureDirOnDrive, PictureDirMissing };

// The first 512 records of the index (the ones the viewer loads) and what the source says of their lines.
struct IndexRecord {
  std::string name;
  long line = 0;
  bool onHeader = false;  // line is a topic header ...
  TopicName headerName;   // ... of this name
};

struct Checker {
  std::string stem, sourceName, indexName;
  FindingSink sink;

  // The source is read once, its findings given out in line order as soon as nothing before them waits.
  FindingQueue queue;
  NameTable names;
  PageRecord pages[MaxTopics + 1];  // the first 512 topics, by number
  long topics = 0;                  // headers so far
  std::vector<uint16_t> open;       // those of the first 512 whose pages are open, in line order
  // The lines before it are held by an open page of the first 512 (body lines 1 to 1000): only
  // they are ever shown, and checked as page lines. It is that page's 1001st line, or 0.
  long heldUntil = 0;
  long nextEvent = 0;  // the next line where an open page reaches its 20th or 1001st line
  bool sourceEnded = false;
  // The "@" links of the line being checked that name none of the first 512 (yet): the number of
  // the word's entry, -1 when the table holds no more.
  std::vector<std::pair<long, TopicName>> lineLinks;
  QueueItem linkItem;  // one of them as a queue item

  // Texts of the findings that come by the thousand, by their number.
  std::string wideText[MaxLineLength + 1];
  std::string secondText[5][MaxLineLength + 1];
  std::string unpairedText[5][MaxLineLength + 1];
  bool linuxText = false;
  bool sawUtf8 = false;      // a line of a DOS file looks like UTF-8
  bool sawNotUtf8 = false;   // a line of a Linux text file is no UTF-8
  bool sawUtf8Line = false;  // a line of a Linux text file is read from UTF-8
  MarkerPlaces markerPlaces;
  LineLinks lineMarkers;

  // The index, read before the source.
  enum IndexState : uint8_t { IndexUsable, IndexMissing, IndexUnreadable, IndexBroken } indexState = IndexUsable;
  size_t indexBytes = 0;
  size_t indexRecords = 0;
  std::vector<IndexRecord> records;
  std::vector<uint32_t> recordsByLine;  // numbers of records, by line
  size_t nextRecord = 0;                // in recordsByLine: the first whose line is still to come
  std::unordered_set<std::string> indexNames;
  std::string rerun;

  ViewerSettings settings;
  bool settingsFromFile = false;
  SettingsTrust settingsTrust = SettingsTrust::Own;  // of the file read
  std::string pictureDir;  // as a path of this system
  PictureDirState pictureDirState = PictureDirUsable;
  bool sawPictures = false;   // a "^" or byte-146 link
  bool sawPicture = false;    // a "^" link
  bool sawAnimation = false;  // a byte-146 link
  std::unordered_map<std::string, bool> fileExists;
  struct FoundPicture {
    PictureFile file;
    bool itsGif = false;  // the item's own GIF in the picture directory
  };
  std::unordered_map<std::string, FoundPicture> pictureFiles;  // by the stem of the picture's word
  DosNameCache dosNames;
  // The help files of "~" links, by the second viewer's one parameter, and the topics of their
  // indexes, by stem, loaded when a link first names one of their topics.
  struct LoadedTopics {
    TopicTable table;
    uint16_t count = 0;
    FileError failure;  // why the viewer would stop loading it; its table keeps what was read
    ~LoadedTopics() { FreeTopicTable(table, count); }
  };
  std::unordered_map<std::string, HelpFileName> otherHelp;
  std::unordered_map<std::string, std::unique_ptr<LoadedTopics>> otherTopics;
  std::vector<std::pair<FindingLevel, std::string>> settingsFindings;

  std::string message;  // the text being put together

  void Give(FindingFile file, long line, FindingLevel level, std::string_view text) {
    sink(Finding{file, level, line, text});
  }
  // A finding about the source at line: given out now, or queued behind one that waits.
  void Source(long line, FindingLevel level, std::string_view text) {
    if (QueueEmpty()) {
      Give(SourceFile, line, level, text);
      return;
    }
    QueueItem item;
    item.line = line;
    item.level = level;
    item.text.assign(text);
    Queue(item);
  }
  // Gives a finding about the source out now, whatever waits in the queue (for the queue's own items).
  template <typename... Parts>
  void GiveNow(long line, FindingLevel level, const Parts&... parts) {
    message.clear();
    (Put(message, parts), ...);
    Give(SourceFile, line, level, message);
  }
  template <typename... Parts>
  void Add(long line, FindingLevel level, const Parts&... parts) {
    message.clear();
    (Put(message, parts), ...);
    Source(line, level, message);
  }
  // Add, with the text made once and kept in cache.
  template <typename... Parts>
  void AddCached(std::string& cache, long line, FindingLevel level, const Parts&... parts) {
    if (cache.empty()) (Put(cache, parts), ...);
    Source(line, level, cache);
  }
  template <typename... Parts>
  void AddSettings(FindingLevel level, const Parts&... parts) {
    message.clear();
    (Put(message, parts), ...);
    settingsFindings.emplace_back(level, message);
  }
  template <typename... Parts>
  void AddIndex(long record, FindingLevel level, const Parts&... parts) {
    message.clear();
    (Put(message, parts), ...);
    Give(IndexFile, record, level, message);
  }
  void QueuePage(ItemKind kind, uint16_t topic, long line) {
    QueueItem item;
    item.kind = kind;
    item.number = topic;
    item.line = line;
    Queue(item);
  }

  bool QueueEmpty() const { return ::QueueEmpty(queue); }
  void Queue(const QueueItem& item) { PushItem(queue, item); }
  // Takes out the first queued item when it is a LinkItem whose word names one of the first 512,
  // which gives nothing; false, taking nothing, when it is not.
  bool PassIndexedLink();
  bool IsReady(const QueueItem& item) const;
  void GiveItem(const QueueItem& item);
  // At the first line whose encoding is told, once the source has been read: how to convert the
  // file, where one conversion of the whole file gives what its lines mean.
  void GiveEncodingNote(long line);
  // Gives out the queued findings that wait no more; at the end, every one.
  void Flush(bool final);
  // Something findings may wait for has happened.
  void Unblock() { Flush(false); }

  // A relative name as seen from the current directory when the picture directory is the current one.
  std::string InPictureDir(const std::string& name) const {
    return pictureDir == "." ? name : pictureDir + (pictureDir.back() == '/' ? "" : "/") + name;
  }
  bool Exists(const std::string& name) {
    auto [at, isNew] = fileExists.emplace(name, false);
    if (isNew) {
      // Many names in the same few directories: each directory is listed once, and a name
      // that matches nothing is not looked for again.
      std::string found = FindDosName(name, &dosNames);
      struct stat st;
      at->second = lstat(found.c_str(), &st) == 0 && FileExists(found);
    }
    return at->second;
  }

  const HelpFileName& OtherHelpFile(const std::string& parameter) {
    auto [at, isNew] = otherHelp.emplace(parameter, HelpFileName());
    if (isNew) at->second = ResolveCheckedHelpFile(parameter);
    return at->second;
  }
  // The topics of the index stem + ".Hdx", loaded once, as the second viewer loads them.
  const LoadedTopics& OtherTopics(const std::string& stem) {
    auto [at, isNew] = otherTopics.emplace(stem, nullptr);
    if (isNew) {
      at->second = std::make_unique<LoadedTopics>();
      at->second->failure = LoadTopicIndex(stem, at->second->table, at->second->count);
    }
    return *at->second;
  }

  void LoadSettings();
  void LoadIndex();
  bool ReadSource();
  void CheckLine(long n, std::string_view line, const TextLineView& view);
  // The header on line n of the topic of that name (30 characters).
  void AddHeader(long n, std::string_view headerName);
  void CheckBodyLine(long n, std::string_view line, int bytes);
  void CheckLink(long n, const LineLinks& ll, int i);
  // Checks body line n of a held page, which holds one pair of "@" markers, no other byte that
  // ExamineLine reports, and is no header: as CheckBodyLine and CountHeldLine do, more directly.
  void CheckLinkLine(long n, std::string_view line);
  // Gives out or queues the findings of the "@" links of line n in lineLinks.
  void GiveLineLinks(long n);
  // Whether a link to the word of entry number (-1 for none) that names none of the first 512 topics
  // goes to the queue as it is: its word waits for its topic, or findings before it wait.
  bool LinkWaitsInQueue(long number) const {
    return number >= 0 && (names.entries[size_t(number)].state == LinkedName || !QueueEmpty());
  }
  void LongLinkWord(long n, uint8_t kind, int column, int length) {
    Add(n, WarningLevel, MarkerLabel(kind), " link word at column ", Number{column}, " is ", Number{length},
        " characters long: only its first ", Number{TopicNameLength}, " are used");
  }
  // Looks up the word of a "@" link (30 characters): one that names none of the first 512 topics
  // (yet) goes to lineLinks.
  void TopicLink(const char* word) {
    const long number = FindName(names, word);
    if (number < 0 || names.entries[size_t(number)].state != IndexedName) LinkWaits(word, number);
  }
  // A link word with that entry number (-1 for none) that names none of the first 512 topics (yet).
  [[gnu::noinline]] void LinkWaits(const char* word, long number);
  // Counts body line n on the open pages that hold it, with its links ll (none when links is 0).
  void CountHeldLine(long n, const LineLinks& ll, int links) {
    // Most held lines lie on one open page, before its 1001st line and past its 11th link or
    // short of it: they only add to its counts.
    if (n != nextEvent && open.size() == 1) {
      PageRecord& page = pages[open[0]];
      if (n - page.header <= MaxPageLines && (page.links > MaxRelatedItems || page.links + links <= MaxRelatedItems)) {
        if (page.links > MaxRelatedItems) page.droppedAfter += links;
        page.links += links;
        return;
      }
    }
    CountHeldLineOnPages(n, ll, links);
  }
  [[gnu::noinline]] void CountHeldLineOnPages(long n, const LineLinks& ll, int links);
  void FindNextEvent(long n);
  void WideLine(long n, int width) {
    AddCached(wideText[width], n, WarningLevel, "line is ", Number{width},
              " columns wide on the page, which has room for ", Number{PageTextWidth}, ": it runs past the frame");
  }
  void ClosePages(long end, bool endOfText);
  void CheckPictureSettings();
  // A finding when the program the viewer starts in the picture directory is missing or cannot run.
  void CheckProgram(const char* what, uint8_t kind, const std::string& program);
  // The file a picture link on line n shows, as the viewer looks for it: told where it is not the
  // item's GIF in the picture directory, warned where there is none.
  void CheckPictureFile(long n, const RelatedItem& item, const std::string& file, Name shown);
  void CheckIndexRecords();
};

bool Checker::PassIndexedLink() {
  const char* p = queue.bytes.data() + queue.head;
  const char* end = queue.bytes.data() + queue.bytes.size();
  uint64_t step, number;
  if (*p++ != LinkItem || !GetNumber(p, end, step) || !GetNumber(p, end, number) ||
      names.entries[size_t(number)].state != IndexedName) {
    return false;
  }
  queue.givenLine += long(step);
  queue.head = size_t(p - queue.bytes.data());
  return true;
}

bool Checker::IsReady(const QueueItem& item) const {
  if (sourceEnded) return true;
  switch (item.kind) {
    case ReadyItem: return true;
    case NoTopicsItem: return topics > 0;
    case EncodingNoteItem: return false;
    case NoEndItem: return pages[item.number].noEnd != PageOpen;
    case ScrollingItem:
    case CutItem: return pages[item.number].ended;
    case DroppedLinksItem: return pages[item.number].heldDone;
    // Known once the name is a topic: one of the first 512, or one past them.
    case LinkItem: return names.entries[size_t(item.number)].state != LinkedName;
    case LinkWordItem: {
      long entry = FindName(names, item.word.data());
      return entry >= 0 && names.entries[size_t(entry)].state != LinkedName;
    }
  }
  return true;
}

void Checker::GiveItem(const QueueItem& item) {
  message.clear();
  FindingLevel level = WarningLevel;
  switch (item.kind) {
    case ReadyItem: Give(SourceFile, item.line, item.level, item.text); return;
    case NoTopicsItem:
      if (topics > 0) return;
      Give(SourceFile, 0, WarningLevel, "no line starts with \"#\": the help has no topics");
      return;
    case EncodingNoteItem: GiveEncodingNote(item.line); return;
    case NoEndItem: {
      const PageRecord& page = pages[item.number];
      if (page.noEnd == PageRunsInto) {
        Put(message, "topic ");
        Put(message, Name{View(page.name)});
        Put(message, " has no \"!#\": its page runs on into topic ");
        Put(message, Name{View(page.nextName)});
        Put(message, " (line ");
        Put(message, Number{page.nextHeader});
        Put(message, ")");
      } else if (page.noEnd == PageRunsToEnd || page.noEnd == PageOpen) {
        Put(message, "topic ");
        Put(message, Name{View(page.name)});
        Put(message, " has no \"!#\": its page runs on to the end of the file");
      } else {
        return;
      }
      break;
    }
    case ScrollingItem:
    case CutItem: {
      const PageRecord& page = pages[item.number];
      long lines = page.end - page.header - 1;
      Put(message, "page of topic ");
      Put(message, Name{View(page.name)});
      Put(message, " has ");
      Put(message, Number{lines});
      if (item.kind == ScrollingItem) {
        // Pages scroll: a long one is told, not held against the file.
        level = NoteLevel;
        Put(message, " lines: it needs scrolling (the window shows ");
        Put(message, Number{VisiblePageLines});
        Put(message, ")");
      } else {
        Put(message, " lines: lines past ");
        Put(message, Number{MaxPageLines});
        Put(message, " are dropped");
      }
      break;
    }
    case DroppedLinksItem: {
      const PageRecord& page = pages[item.number];
      Put(message, MarkerLabel(page.dropKind));
      Put(message, " link ");
      Put(message, Name{View(page.dropWord)});
      Put(message, " is the ");
      Put(message, Nth{MaxRelatedItems + 1});
      Put(message, " link on the page of topic ");
      Put(message, Name{View(page.name)});
      Put(message, ", which collects ");
      Put(message, Number{MaxRelatedItems});
      if (page.droppedAfter == 0) {
        Put(message, ": it is dropped");
      } else if (page.droppedAfter == 1) {
        Put(message, ": it and the link after it are dropped");
      } else {
        Put(message, ": it and the ");
        Put(message, Number{page.droppedAfter});
        Put(message, " links after it are dropped");
      }
      break;
    }
    case LinkItem:
    case LinkWordItem: {
      long number = item.kind == LinkItem ? item.number : FindName(names, item.word.data());
      NameState state = number >= 0 ? names.entries[size_t(number)].state : LinkedName;
      if (state == IndexedName) return;
      level = ErrorLevel;
      Put(message, "\"@\" link ");
      Put(message, Name{View(item.kind == LinkItem ? names.entries[size_t(number)].name : item.word)});
      if (state == DroppedName) {
        Put(message, " names a topic that the index drops (past the first ");
        Put(message, Number{MaxTopics});
        Put(message, ")");
      } else if (names.full) {
        Put(message, " names none of the first ");
        Put(message, Number{MaxTopics});
        Put(message, " topics, which the index holds");
      } else {
        Put(message, " names no topic");
      }
      break;
    }
  }
  Give(SourceFile, item.line, level, message);
}

void Checker::GiveEncodingNote(long line) {
  const std::string name = Visible(sourceName);
  if (linuxText) {
    // A file with no UTF-8 at all is in one 8-bit encoding; one with both can be converted no way.
    if (sawUtf8Line) return;
    GiveNow(line, NoteLevel, "if the file is Latin-1, convert it to UTF-8 with: iconv -f LATIN1 -t UTF-8 -o ", name,
        ".utf8 ", name, " && mv ", name, ".utf8 ", name,
        " (if it is code page 437, end its lines with CR LF instead: unix2dos ", name, ")");
  } else if (WholeFileIsUtf8(sourceName)) {
    // Transliterated, and replaced only when the whole conversion succeeded.
    GiveNow(line, NoteLevel, "convert the file to code page 437 with: iconv -f UTF-8 -t CP437//TRANSLIT -o ", name,
        ".437 ", name, " && mv ", name, ".437 ", name,
        " (or end its lines with LF alone, and its UTF-8 is read as such)");
  }
}

void Checker::Flush(bool final) {
  if (queue.spilled > 0) {
    if (!final) return;
    // Everything is known now: the spilled items come out first, read back in order.
    ReadBackSpill(queue, [this](const QueueItem& item) { GiveItem(item); });
  } else if (final) {
    CloseSpill(queue);
  }
  QueueItem item;
  while (queue.head < queue.bytes.size()) {
    // Most of what waits is "@" links whose words turned out to name topics the index holds.
    if (PassIndexedLink()) continue;
    size_t length =
        DecodeItem(queue.bytes.data() + queue.head, queue.bytes.data() + queue.bytes.size(), item, queue.givenLine);
    if (!final && !IsReady(item)) break;
    queue.givenLine = item.line;
    GiveItem(item);
    queue.head += length;
  }
  DropTakenItems(queue);
}

void Checker::LoadSettings() {
  // The return directory plays no part in the checks.
  settings = DefaultSettings("");
  // The viewer opens the file to read and write it, and makes it, with its defaults, where there is
  // none: where it can do neither, it stops at start.
  const std::string found = FindDosName(SettingsFileName);
  struct stat st;
  if (stat(found.c_str(), &st) == 0) {
    bool readable = FileExists(SettingsFileName);
    std::vector<uint8_t> bytes;
    size_t size = 0;
    if (readable) bytes = ReadBytes(SettingsFileName, SettingsBytes, size);
    if (!readable) {
      AddSettings(ErrorLevel, "the settings file cannot be read: the viewer stops at start");
    } else if (access(found.c_str(), W_OK) != 0) {
      AddSettings(ErrorLevel,
                  "the settings file cannot be written: the viewer, which opens it to read and write, "
                  "stops at start");
    } else if (bytes.size() < size_t(SettingsBytes)) {
      AddSettings(ErrorLevel, "the settings file is ", Number{(long long)bytes.size()},
                  " bytes long, shorter than its ", Number{SettingsBytes}, "-byte record: the viewer stops at start");
    } else {
      settings = DecodeSettings(bytes.data());
      settingsFromFile = true;
      settingsTrust = TrustOf(st, getuid());
    }
  } else if (lstat(found.c_str(), &st) == 0) {
    AddSettings(ErrorLevel, "the settings file is a link that leads nowhere: the viewer stops at start");
  } else if (access(".", W_OK) != 0) {
    AddSettings(ErrorLevel,
                "there is no settings file, and the viewer cannot make one in this directory: it stops "
                "at start");
  }
  std::string dosDir = settings.PictureDir.Str();
  pictureDir = DirectoryPath(dosDir);
  if (NamesDrive(dosDir)) {
    pictureDirState = PictureDirOnDrive;
  } else if (!IsDirectory(pictureDir)) {
    pictureDirState = PictureDirMissing;
  }
}

void Checker::LoadIndex() {
  rerun = ": run quenbild " + Visible(stem);
  if (!FileExists(indexName)) {
    indexState = PathExists(indexName) ? IndexUnreadable : IndexMissing;
    return;
  }
  // Only the records the viewer loads are looked at.
  std::vector<uint8_t> bytes = ReadBytes(indexName, size_t(MaxTopics) * TopicEntryBytes, indexBytes);
  if (indexBytes % TopicEntryBytes != 0) {
    indexState = IndexBroken;
    return;
  }
  indexRecords = indexBytes / TopicEntryBytes;
  for (size_t r = 0; r + TopicEntryBytes <= bytes.size(); r += TopicEntryBytes) {
    TopicEntry entry = DecodeTopicEntry(bytes.data() + r);
    IndexRecord& record = records.emplace_back();
    record.name = entry.Name.Str();
    record.line = entry.LineNo;
    indexNames.insert(record.name);
  }
  for (uint32_t r = 0; r < records.size(); ++r) recordsByLine.push_back(r);
  std::stable_sort(recordsByLine.begin(), recordsByLine.end(),
                   [this](uint32_t a, uint32_t b) { return records[a].line < records[b].line; });
}

bool Checker::ReadSource() {
  if (!FileExists(sourceName)) {
    Give(SourceFile, 0, ErrorLevel,
         PathExists(sourceName) ? "cannot be read as a help source file" : "no such help source file");
    return false;
  }
  // Room after the buffer for ExamineLine and TakeOutMarkers to read a line at its end as a
  // PaddedLine; the lines of a batch have that room of their own.
  std::vector<uint8_t> buffer(HelpTextBufferSize + PaddedLineBytes);
  TextFile file;
  if (OpenTextFile(file, sourceName, buffer.data(), HelpTextBufferSize)) {
    Give(SourceFile, 0, ErrorLevel, "cannot be read as a help source file");
    return false;
  }
  linuxText = IsLinuxText(file);
  if (linuxText) {
    Give(SourceFile, 0, NoteLevel,
         "a Linux text file (LF line ends, no CR in its first 18432 bytes): each line in UTF-8 is read as code page "
         "437");
  }
  // Whether the help has topics is known at the first header; the findings before it wait.
  QueuePage(NoTopicsItem, 0, 0);
  auto batch = std::make_unique<PlainLineBatch>();
  const TextLineView plainView{};
  long n = 0;
  // Lines with nothing to report go by in bulk: no marker, byte from 128 up or lone LF, not wider
  // than the page, and not a header or a topic end. They stop before each line where an open page
  // reaches its 20th or 1001st line, which is counted.
  // Past the held lines only headers, topic ends, lone LFs and (in a Linux text file) characters
  // to read from UTF-8 are looked at.
  // A batch ends after a header or a topic end and at the line counted, so what it is read for
  // holds for all of its lines.
  const PlainLineRule plain{{'@', '^', '~'}, {'#', '!'}, size_t(PageTextWidth)};
  const PlainLineRule unheld{{'#', '#', '#'}, {'#', '!'}, SIZE_MAX};
  for (;;) {
    const bool held = n + 1 <= heldUntil;  // the line after the held ones is counted too
    const long limit = held ? (nextEvent > n ? std::min(nextEvent, heldUntil) : heldUntil) - n - 1 : LONG_MAX;
    const bool more = ReadLinesAfterPlainLines(file, held ? plain : unheld, limit, PlainBatchLines, *batch);
    for (int i = 0; i < batch->count; i++) {
      n += batch->skipped[i];
      const bool read = batch->lastRead && i == batch->count - 1;
      CheckLine(++n, std::string_view(batch->text[i].bytes, batch->length[i]), read ? batch->view : plainView);
    }
    n += batch->after;
    if (!more) break;
  }
  CloseTextFile(file);
  ClosePages(n + 1, true);
  sourceEnded = true;
  Flush(true);
  if (file.error) {
    Give(SourceFile, 0, ErrorLevel, "cannot be read as a help source file");
    return false;
  }
  return true;
}

void Checker::CheckLine(long n, std::string_view line, const TextLineView& view) {
  for (int i = 0; i < view.unknownCount; ++i) {
    Add(n, WarningLevel, "character ", CodePoint{view.unknownChar[i]}, " at column ", Number{view.unknownColumn[i]},
        " has no code page 437 form: the page shows \"?\"");
  }
  int bytes = ExamineLine(line, markerPlaces);
  // Most lines are plain text, in a page or between pages: no marker, line feed or byte from
  // 128 up, and they start with neither the "#" of a header nor the "!" of a topic end.
  if (bytes == 0 && (line.empty() || (line[0] != '#' && line[0] != '!'))) {
    if (n < heldUntil && line.size() > size_t(PageTextWidth)) WideLine(n, int(line.size()));
    if (n <= heldUntil) CountHeldLine(n, lineMarkers, 0);
    return;
  }
  // Most of the rest that a page shows hold one "@" link and nothing else to look at.
  if (bytes == MarkerOf(RelatedTopic) && markerPlaces.count[RelatedTopic] == 2 && line[0] != '#' && n < heldUntil) {
    CheckLinkLine(n, line);
    return;
  }
  if (bytes & LineFeeds) {
    size_t lf = line.find('\n');
    if (lf != std::string_view::npos) {
      Add(n, WarningLevel, "line feed without a carriage return at column ", Number{(long long)lf + 1},
          ": lines end with CR LF, so this line runs on to the next CR (convert with unix2dos)");
    }
  }
  sawUtf8Line |= view.fromUtf8;
  if (IsTopicEnd(line)) {
    ClosePages(n, false);
    return;
  }
  bool header = IsTopicHeader(line);
  // A Linux text file's UTF-8 lines have been read as code page 437 already; the others are read
  // byte for byte.
  if (view.notUtf8Column > 0 && (header || n < heldUntil)) {
    const char b = char(view.notUtf8Byte);
    Add(n, WarningLevel, "byte ", HexBytes(std::string_view(&b, 1)), " at column ", Number{view.notUtf8Column},
        " is not UTF-8: the line is read byte for byte as code page 437");
    if (!sawNotUtf8) QueuePage(EncodingNoteItem, 0, n);
    sawNotUtf8 = true;
  }
  if ((bytes & HighBytes) && (header || n < heldUntil) && !linuxText) {
    int length = 0;
    int at = FindUtf8Sequence(line, length);
    if (at >= 0) {
      Add(n, WarningLevel, "bytes ", HexBytes(line.substr(size_t(at), size_t(length))), " at column ", Number{at + 1},
          " look like UTF-8 text, but help files are code page 437");
      if (!sawUtf8) QueuePage(EncodingNoteItem, 0, n);
      sawUtf8 = true;
    }
  }
  lineLinks.clear();
  lineMarkers.count = 0;
  if (n < heldUntil) CheckBodyLine(n, line, bytes);
  if (n <= heldUntil) CountHeldLine(n, lineMarkers, lineMarkers.count);
  std::string name;  // of the topic whose header this is
  bool unindexed = false;
  if (header) {
    name = TopicHeaderName(line);
    AddHeader(n, name);
    unindexed = topics <= MaxTopics && indexState == IndexUsable && !indexNames.count(name);
  }
  // On one line, the "@" links come after the line's other findings, and a topic missing from the index last.
  GiveLineLinks(n);
  if (unindexed) {
    Add(n, ErrorLevel, "topic ", Name{name}, " is not in the index", rerun);
  }
}

void Checker::CheckLinkLine(long n, std::string_view line) {
  const int open = markerPlaces.at[RelatedTopic][0];
  const int close = markerPlaces.at[RelatedTopic][1];
  const int shown = int(line.size()) - 2;
  if (shown > PageTextWidth) WideLine(n, shown);
  const int raw = close - open - 1;
  if (raw > TopicNameLength) LongLinkWord(n, RelatedTopic, open + 1, raw);
  // CountHeldLine takes a dropped link's kind and word from lineMarkers.
  LineLinks& ll = lineMarkers;
  ll.count = 1;
  ll.itemKind[1] = RelatedTopic;
  PutLinkWord(line.data(), open + 1, raw, ll.items[1].word);
  const char* word = WordOf(ll.items[1]).data();
  const long number = FindName(names, word);
  CountHeldLine(n, ll, 1);
  if (number >= 0 && names.entries[size_t(number)].state == IndexedName) return;
  // Most are words met before that wait for their topic further down.
  if (LinkWaitsInQueue(number)) {
    PushLinkItem(queue, n, number);
    return;
  }
  lineLinks.clear();
  LinkWaits(word, number);
  GiveLineLinks(n);
}

void Checker::GiveLineLinks(long n) {
  for (const auto& [number, word] : lineLinks) {
    // Most wait for their word's topic, further down.
    if (LinkWaitsInQueue(number)) {
      PushLinkItem(queue, n, number);
      continue;
    }
    if (number >= 0 && names.entries[size_t(number)].state == IndexedName) continue;
    QueueItem& item = linkItem;
    item.line = n;
    item.kind = number >= 0 ? LinkItem : LinkWordItem;
    item.number = number;
    item.word = word;
    if (QueueEmpty() && IsReady(item)) {
      GiveItem(item);
    } else {
      Queue(item);
    }
  }
}

void Checker::AddHeader(long n, std::string_view headerName) {
  const TopicName name = NameOf(headerName);
  Name shown{View(name)};
  long number = ++topics;
  // The page before, if it is one of the first 512 and still open, runs on into this one.
  if (!open.empty()) {
    PageRecord& before = pages[open.back()];
    if (before.noEnd == PageOpen) {
      before.noEnd = PageRunsInto;
      before.nextHeader = n;
      before.nextName = name;
    }
  }
  while (nextRecord < recordsByLine.size() && records[recordsByLine[nextRecord]].line < n) ++nextRecord;
  for (; nextRecord < recordsByLine.size() && records[recordsByLine[nextRecord]].line == n; ++nextRecord) {
    records[recordsByLine[nextRecord]].onHeader = true;
    records[recordsByLine[nextRecord]].headerName = name;
  }
  long known = FindName(names, name.data());
  NameEntry* first = known >= 0 ? &names.entries[size_t(known)] : nullptr;
  if (number > MaxTopics) {
    // Its page is never shown: only that it is dropped, and a name it repeats, are findings.
    Add(n, WarningLevel, "topic ", shown, " is the ", Nth{number}, " topic: the index holds the first ",
        Number{MaxTopics}, ", so it is dropped");
    if (first && first->state == IndexedName) {
      Add(n, WarningLevel, "topic ", shown, " is also defined on line ", Number{first->firstLine},
          ": word lookup and links reach only one of them");
    } else if (first && first->state == LinkedName) {
      *first = NameEntry{name, n, DroppedName};
    } else if (!first) {
      if (names.dropped < DroppedNamesKept) {
        AddName(names, name, n, DroppedName);
        ++names.dropped;
      } else {
        names.full = true;
      }
    }
    Unblock();
    return;
  }
  if (first && first->state == IndexedName) {
    Add(n, WarningLevel, "topic ", shown, " is also defined on line ", Number{first->firstLine},
        ": word lookup and links reach only one of them");
  } else if (first) {
    *first = NameEntry{name, n, IndexedName};
  } else {
    AddName(names, name, n, IndexedName);
  }

  std::string_view trimmed = WithoutFilling(View(name));
  if (trimmed.empty()) {
    Add(n, NoteLevel, "topic has no name: only Enter past the end of a page line reaches it");
  } else {
    // The lookup takes the character under the cursor whatever it is, then word characters.
    size_t bad = 1;
    while (bad < trimmed.size() && IsWordChar(uint8_t(trimmed[bad]))) ++bad;
    if (bad < trimmed.size()) {
      Add(n, NoteLevel, "topic name ", shown, " holds ", Quote{trimmed.substr(bad, 1)}, " at position ",
          Number{(long long)bad + 1},
          ", which is not a word character: word lookup cannot reach it, only a \"@\" link can");
    } else if (!IsWordChar(uint8_t(trimmed[0]))) {
      Add(n, NoteLevel, "topic name ", shown, " begins with ", Quote{trimmed.substr(0, 1)},
          ", which is not a word character: word lookup reaches it only with the cursor on a ",
          Quote{trimmed.substr(0, 1)}, " in front of the word");
    }
  }

  PageRecord& page = pages[number];
  page = PageRecord{};
  page.header = n;
  page.name = name;
  open.push_back(uint16_t(number));
  heldUntil = n + MaxPageLines + 1;
  FindNextEvent(n);
  QueuePage(NoEndItem, uint16_t(number), n);
  Unblock();
}

void Checker::FindNextEvent(long n) {
  nextEvent = 0;
  for (uint16_t topic : open) {
    const PageRecord& page = pages[topic];
    for (long at : {page.header + VisiblePageLines + 1, page.header + MaxPageLines + 1}) {
      if (at > n && (nextEvent == 0 || at < nextEvent)) nextEvent = at;
    }
  }
}

void Checker::CheckBodyLine(long n, std::string_view line, int bytes) {
  LineLinks& ll = lineMarkers;
  ll.count = 0;
  if (!(bytes & AnyMarker)) {
    // No marker: the page shows the line as it is.
    if (line.size() > size_t(PageTextWidth)) WideLine(n, int(line.size()));
  } else {
    TakeOutMarkers(line, markerPlaces, bytes, ll, false);
    if (ll.shownLength > PageTextWidth) WideLine(n, ll.shownLength);
    // Only the kinds of marker that the line holds can be left over.
    for (int kinds = bytes & AnyMarker; kinds; kinds &= kinds - 1) {
      const int k = std::countr_zero(unsigned(kinds)) - 1;
      if (ll.markers[k] >= 4) {
        AddCached(secondText[k][ll.thirdColumn[k]], n, WarningLevel, "second ", MarkerLabel(k),
                  " link on the line, at column ", Number{ll.thirdColumn[k]},
                  ", is not collected: its markers show on the page");
      }
      if (ll.markers[k] % 2 == 1) {
        AddCached(unpairedText[k][ll.lastColumn[k]], n, WarningLevel, "unpaired ", MarkerLabel(k), " marker at column ",
                  Number{ll.lastColumn[k]}, " shows on the page");
      }
    }
    for (int i = 1; i <= ll.count; ++i) CheckLink(n, ll, i);
  }
}

void Checker::CountHeldLineOnPages(long n, const LineLinks& ll, int links) {
  if (n == nextEvent) FindNextEvent(n);
  bool heldEnds = false;
  // Only the first MaxPageLines body lines of a page are held, and only they give links.
  for (size_t j = open.size(); j-- > 0 && n - pages[open[j]].header <= MaxPageLines + 1;) {
    uint16_t topic = open[j];
    PageRecord& page = pages[topic];
    long bodyLine = n - page.header;
    if (bodyLine == VisiblePageLines + 1) QueuePage(ScrollingItem, topic, n);
    if (bodyLine == MaxPageLines + 1) {
      QueuePage(CutItem, topic, n);
      page.heldDone = true;
      heldEnds = true;
      continue;
    }
    for (int i = 1; i <= links; ++i) {
      if (++page.links == MaxRelatedItems + 1) {
        page.dropKind = ll.itemKind[i];
        page.dropWord = NameOf(WordOf(ll.items[i]));
        QueuePage(DroppedLinksItem, topic, n);
      } else if (page.links > MaxRelatedItems + 1) {
        ++page.droppedAfter;
      }
    }
  }
  if (heldEnds) Unblock();
}

void Checker::CheckLink(long n, const LineLinks& ll, int i) {
  const RelatedItem& item = ll.items[i];
  uint8_t kind = ll.itemKind[i];
  std::string_view word = WordOf(item);
  Name shown{word};
  if (ll.rawLength[i] > TopicNameLength) LongLinkWord(n, kind, ll.openColumn[i], ll.rawLength[i]);
  switch (kind) {
    case RelatedTopic: TopicLink(word.data()); break;
    case Picture:
    case Animation: {
      sawPictures = true;
      (kind == Picture ? sawPicture : sawAnimation) = true;
      if (pictureDirState != PictureDirUsable) break;
      std::string file = PictureFileName(item, settings);
      if (kind == Picture) {
        CheckPictureFile(n, item, file, shown);
        break;
      }
      // The viewer takes a "\" in the name as the end of a directory's name, as in every DOS name it is given.
      if (!Exists(InPictureDir(PosixPath(file)))) {
        Add(n, WarningLevel, "animation ", Quote{file}, " of ", MarkerLabel(kind), " link ", shown, " is not in the ",
            settingsFromFile ? "picture directory " : "default picture directory ", Quote{pictureDir});
      }
      break;
    }
    case ExternalHelp: {
      // The second viewer gets the word split at blanks, and needs exactly one parameter.
      std::vector<std::string> parameters = SplitCommandTail(std::string(word));
      if (parameters.size() != 1) {
        Add(n, WarningLevel, "\"~\" link ", shown,
            parameters.empty() ? " names no help file" : " names more than one help file",
            ": the second viewer stops with its command-line message");
        break;
      }
      // Found as the second viewer finds it, from the current directory.
      const HelpFileName& otherName = OtherHelpFile(parameters[0]);
      const std::string& other = otherName.stem;
      bool hasSource = Exists(other + ".Hlp");
      bool hasIndex = Exists(other + ".Hdx");
      if (!hasSource && !hasIndex) {
        Add(n, WarningLevel, "help files ", Quote{other + ".Hlp"}, " and ", Quote{other + ".Hdx"}, " of \"~\" link ",
            shown, " are missing");
      } else if (!hasSource || !hasIndex) {
        Add(n, WarningLevel, "help file ", Quote{other + (hasSource ? ".Hdx" : ".Hlp")}, " of \"~\" link ", shown,
            " is missing");
      } else if (otherName.hasTopic && !otherName.topic.empty()) {
        const LoadedTopics& topics = OtherTopics(other);
        if (topics.failure) {
          Add(n, ErrorLevel, "index ", Quote{other + ".Hdx"}, " of \"~\" link ", shown,
              " cannot be loaded: the second viewer stops with run-time error ", Number{topics.failure.number},
              ": run quenbild ", Visible(other));
        } else if (!MatchTopicText(topics.table, topics.count, otherName.topic).found) {
          Add(n, ErrorLevel, "topic ", Quote{otherName.topic}, " of \"~\" link ", shown, " is not in ",
              Quote{other + ".Hdx"}, ": the second viewer opens its menu instead, with the bell");
        }
      }
      break;
    }
  }
}

void Checker::LinkWaits(const char* word, long number) {
  TopicName name;
  std::memcpy(name.data(), word, TopicNameLength);
  if (number < 0 && names.linked < LinkedNamesKept) {
    number = AddName(names, name, 0, LinkedName);
    ++names.linked;
  }
  // Given out after the line's other findings, once it is known what the word names.
  lineLinks.emplace_back(number, name);
}

void Checker::ClosePages(long end, bool endOfText) {
  for (uint16_t topic : open) {
    PageRecord& page = pages[topic];
    if (page.noEnd == PageOpen) page.noEnd = endOfText ? PageRunsToEnd : PageEndsWithItsEnd;
    page.ended = true;
    page.end = end;
    page.heldDone = true;
  }
  open.clear();
  heldUntil = 0;
  nextEvent = 0;
  Unblock();
}

void Checker::CheckPictureSettings() {
  if (sawPictures && pictureDirState != PictureDirUsable) {
    AddSettings(
        ErrorLevel, "picture directory ", Quote{settings.PictureDir.Str()},
        pictureDirState == PictureDirOnDrive ? " names a drive, which this system does not have" : " does not exist",
        ": the viewer stops at the first picture or animation");
  }
  if (pictureDirState == PictureDirUsable && sawPictures && settingsTrust != SettingsTrust::Own) {
    // As the viewer's line advises: a save by root keeps the file's owner.
    AddSettings(WarningLevel, DistrustReason(settingsTrust), ": the viewer starts no picture or animation program by it",
                settingsTrust == SettingsTrust::OtherOwner && getuid() == 0
                    ? "; a save by root keeps its owner: run quendrix as that user"
                    : "; saving it from the set-up screen (Alt-S in the topic menu, then F10) makes it the reader's own");
    return;
  }
  if (pictureDirState == PictureDirUsable) {
    if (sawPicture) CheckProgram("GIF viewer", Picture, settings.GifViewer.Str());
    if (sawAnimation) CheckProgram("animation program", Animation, settings.AnimProgram.Str());
  }
}

void Checker::CheckPictureFile(long n, const RelatedItem& item, const std::string& file, Name shown) {
  auto [at, isNew] = pictureFiles.try_emplace(ItemFileStem(item));
  if (isNew) {
    at->second.file = FindPictureFile(item, pictureDir, StemDirectory(stem), &dosNames);
    at->second.itsGif = at->second.file.from == PictureFrom::PictureDir &&
                        at->second.file.path == FindDosName(InPictureDir(PosixPath(file)), &dosNames);
  }
  const PictureFile& found = at->second.file;
  const char* where = settingsFromFile ? "picture directory " : "default picture directory ";
  switch (found.from) {
    case PictureFrom::PictureDir:
      // The item's own GIF is what the viewer always gave: only another file is worth a word.
      if (!at->second.itsGif) {
        Add(n, NoteLevel, "\"^\" link ", shown, " shows ", Quote{found.path}, " from the ", where, Quote{pictureDir});
      }
      break;
    case PictureFrom::HelpDir:
      Add(n, NoteLevel, "\"^\" link ", shown, " shows ", Quote{found.path}, " from the help file's directory");
      break;
    case PictureFrom::Nowhere:
      Add(n, WarningLevel, "picture ", Quote{file}, " of \"^\" link ", shown, " is not in the ", where,
          Quote{pictureDir}, ", nor as .png, .jpg, .jpeg or .webp, nor in the help file's directory ",
          Quote{StemDirectory(stem)});
      break;
  }
}

void Checker::CheckProgram(const char* what, uint8_t kind, const std::string& program) {
  // The viewer enters the picture directory and starts the program by its DOS name from there,
  // else from PATH.
  RelatedItem item;
  item.kind = kind;
  const char* shows = what[0] == 'G' ? ": the viewer shows no picture" : ": the viewer plays no animation";
  if (PictureProgramName(item, settings).empty()) {
    AddSettings(WarningLevel, "no ", what, " is set", shows, "; Alt-S in the topic menu sets it up");
    return;
  }
  ProgramChoice choice = ChooseProgram(item, settings, pictureDir, ProcessPathList());
  struct stat st;
  const char* why = nullptr;
  switch (choice.from) {
    case ProgramFrom::PictureDir:
      if (stat(choice.file.c_str(), &st) != 0) {
        why = ", does not exist";
      } else if (!S_ISREG(st.st_mode) || access(choice.file.c_str(), X_OK) != 0) {
        why = ", is not an executable file";
      }
      break;
    case ProgramFrom::Path:
      AddSettings(NoteLevel, "the ", what, " ", Quote{program}, " starts from PATH as ", Quote{choice.file});
      return;
    case ProgramFrom::TerminalViewer:
      AddSettings(NoteLevel, "the ", what, " ", Quote{program}, " is found nowhere: pictures are shown by ",
                  Quote{choice.file}, " from PATH");
      return;
    case ProgramFrom::Nowhere:
      why = stat(choice.file.c_str(), &st) == 0 ? ", is not an executable file" : ", does not exist";
      break;
  }
  if (!why) {
    bool absolute = choice.file[0] == '/' && PictureProgramName(item, settings)[0] == '/';
    AddSettings(NoteLevel, "the ", what, " ", Quote{program}, absolute ? " starts as " : " starts from the picture directory as ",
                Quote{choice.file});
    return;
  }
  // As the viewer's line says it: where else the program was looked for, when there was no such file.
  std::string elsewhere = why[2] == 'd' ? LookedForElsewhere(item, settings, choice) : "";
  AddSettings(WarningLevel, "the ", what, " ", Quote{program}, ", started as ", Quote{choice.file}, why, elsewhere,
              shows, "; Alt-S in the topic menu sets it up");
}

void Checker::CheckIndexRecords() {
  switch (indexState) {
    case IndexMissing:
    case IndexUnreadable:
      AddIndex(0, ErrorLevel, indexState == IndexUnreadable ? "the index cannot be read" : "the index is missing",
               ", so the viewer does not start", rerun);
      return;
    case IndexBroken:
      AddIndex(0, ErrorLevel, Number{(long long)indexBytes}, " bytes are not a whole number of ",
               Number{TopicEntryBytes}, "-byte records: the viewer stops with run-time error 100", rerun);
      return;
    case IndexUsable: break;
  }
  if (indexRecords > size_t(MaxTopics)) {
    AddIndex(0, WarningLevel, "the index holds ", Number{(long long)indexRecords},
             " records; the viewer loads the first ", Number{MaxTopics});
  }
  for (size_t r = 1; r <= records.size(); ++r) {
    const IndexRecord& record = records[r - 1];
    if (r > 1 && CompareStrings(records[r - 2].name, record.name) > 0) {
      AddIndex(long(r), ErrorLevel, "entry ", Name{record.name}, " is out of order after ", Name{records[r - 2].name},
               ": the viewer's search can miss topics", rerun);
    }
    if (!record.onHeader) {
      AddIndex(long(r), ErrorLevel, "entry ", Name{record.name}, " points to line ", Number{record.line},
               ", which is not a topic header: the viewer would show the wrong page", rerun);
    } else if (View(record.headerName) != record.name) {
      AddIndex(long(r), ErrorLevel, "entry ", Name{record.name}, " points to line ", Number{record.line},
               ", the header of topic ", Name{View(record.headerName)}, ": the viewer would show the wrong page",
               rerun);
    }
  }
}

}  // namespace

int FindUtf8Sequence(std::string_view line, int& length) {
  int first = -1;
  int firstLength = 0;
  for (size_t i = 0; i < line.size();) {
    if (uint8_t(line[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char ch = DecodeUtf8(line.substr(i));
    if (ch.status == Utf8Char::Short) break;  // cut by the end of the line: it counts neither way
    // Code page 437 text has high bytes that fit no sequence (a box drawing such as C9 CD BB).
    if (ch.status == Utf8Char::Bad) {
      first = -1;
      break;
    }
    if (first < 0) {
      first = int(i);
      firstLength = int(ch.length);
    }
    i += ch.length;
  }
  length = first < 0 ? 0 : firstLength;
  return first;
}

HelpFileName ResolveCheckedHelpFile(std::string_view given) {
  HelpFileName name = ResolveHelpFile(given, HelpFilesNeeded::SourceAndIndex);
  if (name.found) return name;
  HelpFileName source = ResolveHelpFile(given, HelpFilesNeeded::SourceOnly);
  if (source.found) return source;
  name.stem = name.looked.back();
  return name;
}

bool CheckHelpFile(const HelpFileName& name, const FindingSink& sink) {
  // Large: the pages of 512 topics and the texts made once.
  auto checker = std::make_unique<Checker>();
  checker->stem = name.stem;
  checker->sink = sink;
  checker->sourceName = checker->stem + ".Hlp";
  checker->indexName = checker->stem + ".Hdx";
  checker->LoadSettings();
  checker->LoadIndex();
  if (checker->ReadSource()) {
    checker->CheckIndexRecords();
    checker->CheckPictureSettings();
    for (const auto& [level, text] : checker->settingsFindings) checker->Give(SettingsFile, 0, level, text);
  }
  return !checker->queue.lost;
}

CheckReport CheckHelpFile(const std::string& given) {
  CheckReport report;
  const HelpFileName name = ResolveCheckedHelpFile(given);
  report.stem = name.stem;
  report.whole = CheckHelpFile(name, [&report](const Finding& f) {
    Finding kept = f;
    kept.text = report.texts.emplace_back(f.text);
    report.findings.push_back(kept);
  });
  return report;
}
