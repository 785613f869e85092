#include "checker/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/visible.h"
#include "shared/dospath.h"
#include "shared/helpsource.h"
#include "shared/links.h"
#include "shared/openfile.h"
#include "shared/page.h"
#include "shared/settings.h"
#include "shared/textfile.h"
#include "shared/topic.h"
#include "shared/words.h"

namespace {

std::string_view WordOf(const RelatedItem& item) {
  return std::string_view(reinterpret_cast<const char*>(item.word.b + 1), size_t(item.word.Length()));
}

// How a marker is named in the findings.
const char* MarkerLabel(int kind) {
  static const char* const labels[5] = {"", "\"@\"", "\"^\"", "\"~\"", "byte-146"};
  return labels[kind];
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

// Reads up to limit bytes of a file that FileExists has accepted.
std::vector<uint8_t> ReadBytes(const std::string& name, size_t limit) {
  std::vector<uint8_t> bytes;
  int fd = OpenRegularFile(name, O_RDONLY);
  std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
  if (!f) {
    if (fd >= 0) close(fd);
    return bytes;
  }
  uint8_t block[65536];
  size_t got;
  while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, f)) > 0) {
    bytes.insert(bytes.end(), block, block + std::min(got, limit - bytes.size()));
  }
  std::fclose(f);
  return bytes;
}

// A finding whose text is written later, once what it reports is known; dropped if never written.
constexpr FindingLevel Unwritten = FindingLevel(255);
constexpr size_t NoSlot = size_t(-1);

struct SourceHeader {
  long line = 0;
  std::string name;  // 30 characters, as in the index
};

struct OpenPage {
  long header = 0;  // line of the topic's header; body line k is line header + k
  const SourceHeader* topic = nullptr;
  int links = 0;                  // links collected so far from its first 25 lines
  bool runsOn = false;            // a later header was met before "!#"
  size_t noEndSlot = NoSlot;      // for "has no !#", at the header
  size_t pastShownSlot = NoSlot;  // for lines past 19, at body line 20
  size_t pastHeldSlot = NoSlot;   // for lines past 25, at body line 26
};

// A word of "@" links, as looked up: filled with spaces to 30.
struct LinkWord {
  std::array<char, TopicNameLength> word;
  bool indexed = false;      // names a topic the index holds, seen already: its links are fine
  std::string_view finding;  // the error it gives, empty when it names an indexed topic
};

// Link words are looked up by the hundred thousand. A word is 30 bytes: four pieces of eight (the
// last overlapping the third), mixed side by side.
size_t HashLinkWord(const char* word) {
  auto piece = [word](int at) {
    uint64_t x;
    std::memcpy(&x, word + at, 8);
    return x;
  };
  static_assert(TopicNameLength == 30, "a word is read as the pieces at 0, 8, 16 and 22");
  uint64_t h = (piece(0) * 0x9E3779B97F4A7C15u) ^ (piece(8) * 0xC2B2AE3D27D4EB4Fu) ^ (piece(16) * 0x165667B19E3779F9u) ^
               (piece(22) * 0xD6E8FEB86659FD93u);
  h = (h ^ (h >> 29)) * 0x9E3779B97F4A7C15u;
  return size_t(h ^ (h >> 32));
}

struct TopicLink {
  long line = 0;
  uint32_t word = 0;  // index in the link words
};

enum PictureDirState : uint8_t { PictureDirUsable, PictureDirOnDrive, PictureDirMissing };

struct Checker {
  std::string stem, sourceName, indexName;
  TextStore* texts = nullptr;

  // Findings come in streams, each in line order, merged at the end.
  std::vector<Finding> sourceTop;      // about the source as a whole
  std::deque<Finding> scan;            // found while reading the source
  std::deque<TopicLink> pendingLinks;  // "@" links, resolved once every topic is known
  std::vector<Finding> unindexed;      // topics missing from the index
  std::vector<Finding> indexFindings;
  std::vector<Finding> settingsFindings;

  std::deque<SourceHeader> headers;                        // every header, in line order
  std::unordered_map<std::string_view, long> firstLineOf;  // name -> line of its first header
  std::unordered_set<std::string_view> indexedNames;       // names of the first 512 headers
  std::vector<OpenPage> open;                              // pages begun since the last "!#"
  long heldUntil = 0;                   // the last line that an open page holds (26th body line): past it none counts
  std::vector<LinkWord> linkWords;      // each word of "@" links once, by its number
  std::vector<uint32_t> linkWordSlots;  // open addressing on HashLinkWord: number + 1, 0 when free
  // Texts of the findings that come by the thousand, by their number.
  std::string_view wideText[MaxLineLength + 1];
  std::string_view secondText[5][MaxLineLength + 1];
  std::string_view unpairedText[5][MaxLineLength + 1];
  bool sawUtf8 = false;
  MarkerPlaces markerPlaces;
  LineLinks lineLinks;

  ViewerSettings settings;
  bool settingsFromFile = false;
  std::string pictureDir;  // as a path of this system
  PictureDirState pictureDirState = PictureDirUsable;
  bool sawPictures = false;   // a "^" or byte-146 link
  bool sawPicture = false;    // a "^" link
  bool sawAnimation = false;  // a byte-146 link
  std::unordered_map<std::string, bool> fileExists;
  DosNameCache dosNames;

  std::string message;  // the text being put together

  template <typename List, typename... Parts>
  void Add(List& to, FindingFile file, long line, FindingLevel level, const Parts&... parts) {
    message.clear();
    (Put(message, parts), ...);
    to.push_back(Finding{file, level, line, StoreText(*texts, message)});
  }
  size_t Reserve(long line) {
    scan.push_back(Finding{SourceFile, Unwritten, line, {}});
    return scan.size() - 1;
  }
  // Add, with the text made once and kept in cache.
  template <typename... Parts>
  void AddCached(std::string_view& cache, long line, FindingLevel level, const Parts&... parts) {
    if (cache.empty()) {
      message.clear();
      (Put(message, parts), ...);
      cache = StoreText(*texts, message);
    }
    scan.push_back(Finding{SourceFile, level, line, cache});
  }
  template <typename... Parts>
  void Fill(size_t slot, FindingLevel level, const Parts&... parts) {
    message.clear();
    (Put(message, parts), ...);
    scan[slot].text = StoreText(*texts, message);
    scan[slot].level = level;
  }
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

  void LoadSettings();
  bool ReadSource();
  void AddHeader(long n, std::string_view line);
  void CheckBodyLine(long n, std::string_view line, int bytes);
  void CheckLink(long n, const LineLinks& ll, int i);
  // The number of a link word (30 characters) in linkWords, where it is added the first time.
  uint32_t LinkWordNumber(std::string_view word);
  // Counts body line n on the open pages that hold it, with the first links of lineLinks.
  void CountHeldLine(long n, int links);
  void WideLine(long n, int width) {
    AddCached(wideText[width], n, WarningLevel, "line is ", Number{width},
              " columns wide on the page, which has room for ", Number{PageTextWidth}, ": it runs past the frame");
  }
  void ClosePages(long end, bool endOfText);
  void ResolveTopicLinks();
  // A finding when the program the viewer starts in the picture directory is missing or cannot run.
  void CheckProgram(const char* what, uint8_t kind, const std::string& program);
  void CheckIndex();
  template <typename Sink>
  void Deliver(Sink& sink);
};

void Checker::LoadSettings() {
  // The return directory plays no part in the checks.
  settings = DefaultSettings("");
  if (PathExists(SettingsFileName)) {
    bool readable = FileExists(SettingsFileName);
    std::vector<uint8_t> bytes;
    if (readable) bytes = ReadBytes(SettingsFileName, SettingsBytes);
    if (!readable) {
      Add(settingsFindings, SettingsFile, 0, ErrorLevel, "the settings file cannot be read: the viewer stops at start");
    } else if (bytes.size() < size_t(SettingsBytes)) {
      Add(settingsFindings, SettingsFile, 0, ErrorLevel, "the settings file is ", Number{(long long)bytes.size()},
          " bytes long, shorter than its ", Number{SettingsBytes}, "-byte record: the viewer stops at start");
    } else {
      settings = DecodeSettings(bytes.data());
      settingsFromFile = true;
    }
  }
  std::string dosDir = settings.PictureDir.Str();
  pictureDir = DirectoryPath(dosDir);
  if (NamesDrive(dosDir)) {
    pictureDirState = PictureDirOnDrive;
  } else if (!IsDirectory(pictureDir)) {
    pictureDirState = PictureDirMissing;
  }
}

bool Checker::ReadSource() {
  if (!FileExists(sourceName)) {
    Add(sourceTop, SourceFile, 0, ErrorLevel,
        PathExists(sourceName) ? "cannot be read as a help source file" : "no such help source file");
    return false;
  }
  // Room after the buffer, and after the copy of a line that was put together in view.held,
  // for ExamineLine and TakeOutMarkers to read past a line's end.
  std::vector<uint8_t> buffer(HelpTextBufferSize + LineSlack);
  char heldLine[LineSlack] = {};
  TextFile file;
  if (OpenTextFile(file, sourceName, buffer.data(), HelpTextBufferSize)) {
    Add(sourceTop, SourceFile, 0, ErrorLevel, "cannot be read as a help source file");
    return false;
  }
  const bool linuxText = IsLinuxText(file);
  if (linuxText) {
    Add(sourceTop, SourceFile, 0, NoteLevel,
        "a Linux text file (LF line ends, no CR in its first 18432 bytes): each line in UTF-8 is read as code page "
        "437");
  }
  TextLineView view;
  long n = 0;
  // The same loop as the index builder's, so the line numbers are the ones in the index.
  while (ReadTextLineView(file, view)) {
    std::string_view line = view.text;
    if (line.data() == view.held) {
      std::memcpy(heldLine, line.data(), line.size());
      line = std::string_view(heldLine, line.size());
    }
    ++n;
    for (int i = 0; i < view.unknownCount; ++i) {
      Add(scan, SourceFile, n, WarningLevel, "character ", CodePoint{view.unknownChar[i]}, " at column ",
          Number{view.unknownColumn[i]}, " has no code page 437 form: the page shows \"?\"");
    }
    int bytes = ExamineLine(line, markerPlaces);
    // Most lines are plain text, in a page or between pages: no marker, line feed or byte from
    // 128 up, and they start with neither the "#" of a header nor the "!" of a topic end.
    if (bytes == 0 && (line.empty() || (line[0] != '#' && line[0] != '!'))) {
      if (!open.empty()) {
        if (line.size() > size_t(PageTextWidth)) WideLine(n, int(line.size()));
        if (n <= heldUntil) CountHeldLine(n, 0);
      }
      continue;
    }
    if (bytes & LineFeeds) {
      size_t lf = line.find('\n');
      if (lf != std::string_view::npos) {
        Add(scan, SourceFile, n, WarningLevel, "line feed without a carriage return at column ",
            Number{(long long)lf + 1},
            ": lines end with CR LF, so this line runs on to the next CR (convert with unix2dos)");
      }
    }
    if (IsTopicEnd(line)) {
      ClosePages(n, false);
      continue;
    }
    bool header = IsTopicHeader(line);
    bool body = !open.empty();
    // A Linux text file's UTF-8 lines have been read as code page 437 already.
    if ((bytes & HighBytes) && (header || body) && !linuxText) {
      int length = 0;
      int at = FindUtf8Sequence(line, length);
      if (at >= 0) {
        static const char hex[] = "0123456789ABCDEF";
        std::string sequence;
        for (int i = 0; i < length; ++i) {
          uint8_t b = uint8_t(line[size_t(at + i)]);
          if (i) sequence += ' ';
          sequence += hex[b >> 4];
          sequence += hex[b & 15];
        }
        Add(scan, SourceFile, n, WarningLevel, "bytes ", sequence, " at column ", Number{at + 1},
            " look like UTF-8 text, but help files are code page 437");
        if (!sawUtf8) {
          sawUtf8 = true;
          const std::string name = Visible(sourceName);
          // Transliterated, and replaced only when the whole conversion succeeded.
          Add(scan, SourceFile, n, NoteLevel,
              "convert the file to code page 437 with: iconv -f UTF-8 -t CP437//TRANSLIT -o ", name, ".437 ", name,
              " && mv ", name, ".437 ", name, " (or end its lines with LF alone, and its UTF-8 is read as such)");
        }
      }
    }
    if (body) CheckBodyLine(n, line, bytes);
    if (header) AddHeader(n, line);
  }
  CloseTextFile(file);
  if (file.error) {
    Add(sourceTop, SourceFile, 0, ErrorLevel, "cannot be read as a help source file");
    return false;
  }
  ClosePages(n + 1, true);
  if (headers.empty()) {
    Add(sourceTop, SourceFile, 0, WarningLevel, "no line starts with \"#\": the help has no topics");
  }
  return true;
}

void Checker::AddHeader(long n, std::string_view line) {
  const SourceHeader& topic = headers.emplace_back(SourceHeader{n, TopicHeaderName(line)});
  std::string_view name = topic.name;
  Name shown{name};
  long number = long(headers.size());
  if (number > MaxTopics) {
    Add(scan, SourceFile, n, WarningLevel, "topic ", shown, " is the ", Nth{number},
        " topic: the index holds the first ", Number{MaxTopics}, ", so it is dropped");
  } else {
    indexedNames.insert(name);
    linkWords[LinkWordNumber(name)].indexed = true;
  }
  auto [first, isNew] = firstLineOf.emplace(name, n);
  if (!isNew) {
    Add(scan, SourceFile, n, WarningLevel, "topic ", shown, " is also defined on line ", Number{first->second},
        ": word lookup and links reach only one of them");
  }

  std::string_view trimmed = TrimRight(name);
  if (trimmed.empty()) {
    Add(scan, SourceFile, n, NoteLevel, "topic has no name: only Enter past the end of a page line reaches it");
  } else {
    // The lookup takes the character under the cursor whatever it is, then word characters.
    size_t bad = 1;
    while (bad < trimmed.size() && IsWordChar(uint8_t(trimmed[bad]))) ++bad;
    if (bad < trimmed.size()) {
      Add(scan, SourceFile, n, NoteLevel, "topic name ", shown, " holds ", Quote{trimmed.substr(bad, 1)},
          " at position ", Number{(long long)bad + 1},
          ", which is not a word character: word lookup cannot reach it, only a \"@\" link can");
    } else if (!IsWordChar(uint8_t(trimmed[0]))) {
      Add(scan, SourceFile, n, NoteLevel, "topic name ", shown, " begins with ", Quote{trimmed.substr(0, 1)},
          ", which is not a word character: word lookup reaches it only with the cursor on a ",
          Quote{trimmed.substr(0, 1)}, " in front of the word");
    }
  }

  if (!open.empty() && !open.back().runsOn) {
    OpenPage& before = open.back();
    before.runsOn = true;
    Fill(before.noEndSlot, WarningLevel, "topic ", Name{before.topic->name},
         " has no \"!#\": its page runs on into topic ", shown, " (line ", Number{n}, ")");
  }
  OpenPage page;
  page.header = n;
  page.topic = &topic;
  page.noEndSlot = Reserve(n);
  open.push_back(page);
  heldUntil = n + MaxPageLines + 1;
}

void Checker::CheckBodyLine(long n, std::string_view line, int bytes) {
  LineLinks& ll = lineLinks;
  ll.count = 0;
  if (!(bytes & AnyMarker)) {
    // No marker: the page shows the line as it is.
    if (line.size() > size_t(PageTextWidth)) WideLine(n, int(line.size()));
  } else {
    TakeOutMarkers(line, markerPlaces, bytes, ll, false);
    if (ll.shownLength > PageTextWidth) WideLine(n, ll.shownLength);
    for (int k = RelatedTopic; k <= Animation; ++k) {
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

  if (n <= heldUntil) CountHeldLine(n, ll.count);
}

void Checker::CountHeldLine(long n, int links) {
  const LineLinks& ll = lineLinks;
  // Only the first MaxPageLines body lines of a page are held, and only they give links.
  for (size_t j = open.size(); j-- > 0 && n - open[j].header <= MaxPageLines + 1;) {
    OpenPage& page = open[j];
    long bodyLine = n - page.header;
    if (bodyLine == VisiblePageLines + 1) page.pastShownSlot = Reserve(n);
    if (bodyLine == MaxPageLines + 1) page.pastHeldSlot = Reserve(n);
    if (bodyLine > MaxPageLines) continue;
    for (int i = 1; i <= links; ++i) {
      if (++page.links > MaxRelatedItems) {
        Add(scan, SourceFile, n, WarningLevel, MarkerLabel(ll.itemKind[i]), " link ", Name{WordOf(ll.items[i])},
            " is the ", Nth{page.links}, " link on the page of topic ", Name{page.topic->name}, ", which collects ",
            Number{MaxRelatedItems}, ": it is dropped");
      }
    }
  }
}

void Checker::CheckLink(long n, const LineLinks& ll, int i) {
  const RelatedItem& item = ll.items[i];
  uint8_t kind = ll.itemKind[i];
  std::string_view word = WordOf(item);
  Name shown{word};
  if (ll.rawLength[i] > TopicNameLength) {
    Add(scan, SourceFile, n, WarningLevel, MarkerLabel(kind), " link word at column ", Number{ll.openColumn[i]}, " is ",
        Number{ll.rawLength[i]}, " characters long: only its first ", Number{TopicNameLength}, " are used");
  }
  switch (kind) {
    case RelatedTopic: {
      // Pages repeat their links, so the word of the link before is tried first.
      uint32_t id;
      if (!pendingLinks.empty() &&
          std::memcmp(linkWords[pendingLinks.back().word].word.data(), word.data(), TopicNameLength) == 0) {
        id = pendingLinks.back().word;
      } else {
        id = LinkWordNumber(word);
      }
      // Only a link whose topic has not come yet can give a finding.
      if (!linkWords[id].indexed) pendingLinks.push_back(TopicLink{n, id});
      break;
    }
    case Picture:
    case Animation: {
      sawPictures = true;
      (kind == Picture ? sawPicture : sawAnimation) = true;
      if (pictureDirState != PictureDirUsable) break;
      std::string file = PictureFileName(item, settings);
      if (!Exists(InPictureDir(file))) {
        Add(scan, SourceFile, n, WarningLevel, kind == Picture ? "picture " : "animation ", Quote{file}, " of ",
            MarkerLabel(kind), " link ", shown, " is not in the ",
            settingsFromFile ? "picture directory " : "default picture directory ", Quote{pictureDir});
      }
      break;
    }
    case ExternalHelp: {
      // The second viewer gets the word split at blanks, and needs exactly one parameter.
      std::vector<std::string> parameters = SplitCommandTail(std::string(word));
      if (parameters.size() != 1) {
        Add(scan, SourceFile, n, WarningLevel, "\"~\" link ", shown,
            parameters.empty() ? " names no help file" : " names more than one help file",
            ": the second viewer stops with its command-line message");
        break;
      }
      std::string other = HelpStemPath(parameters[0]);
      bool hasSource = Exists(other + ".Hlp");
      bool hasIndex = Exists(other + ".Hdx");
      if (!hasSource && !hasIndex) {
        Add(scan, SourceFile, n, WarningLevel, "help files ", Quote{other + ".Hlp"}, " and ", Quote{other + ".Hdx"},
            " of \"~\" link ", shown, " are missing");
      } else if (!hasSource || !hasIndex) {
        Add(scan, SourceFile, n, WarningLevel, "help file ", Quote{other + (hasSource ? ".Hdx" : ".Hlp")},
            " of \"~\" link ", shown, " is missing");
      }
      break;
    }
  }
}

uint32_t Checker::LinkWordNumber(std::string_view word) {
  if (linkWords.size() * 2 >= linkWordSlots.size()) {
    // At most half full, so that a search soon meets a free slot.
    std::vector<uint32_t> slots(std::max(size_t(1024), linkWordSlots.size() * 2), 0);
    size_t mask = slots.size() - 1;
    for (size_t id = 0; id < linkWords.size(); ++id) {
      size_t at = HashLinkWord(linkWords[id].word.data()) & mask;
      while (slots[at]) at = (at + 1) & mask;
      slots[at] = uint32_t(id + 1);
    }
    linkWordSlots.swap(slots);
  }
  size_t mask = linkWordSlots.size() - 1;
  for (size_t at = HashLinkWord(word.data()) & mask;; at = (at + 1) & mask) {
    uint32_t slot = linkWordSlots[at];
    if (slot == 0) {
      LinkWord& added = linkWords.emplace_back();
      std::memcpy(added.word.data(), word.data(), TopicNameLength);
      linkWordSlots[at] = uint32_t(linkWords.size());
      return uint32_t(linkWords.size() - 1);
    }
    if (std::memcmp(linkWords[slot - 1].word.data(), word.data(), TopicNameLength) == 0) return slot - 1;
  }
}

void Checker::ClosePages(long end, bool endOfText) {
  for (const OpenPage& page : open) {
    long lines = end - page.header - 1;
    Name shown{page.topic->name};
    if (endOfText && !page.runsOn) {
      Fill(page.noEndSlot, WarningLevel, "topic ", shown, " has no \"!#\": its page runs on to the end of the file");
    }
    if (lines > VisiblePageLines) {
      Fill(page.pastShownSlot, WarningLevel, "page of topic ", shown, " has ", Number{lines},
           " lines: it needs scrolling (the window shows ", Number{VisiblePageLines}, ")");
    }
    if (lines > MaxPageLines) {
      Fill(page.pastHeldSlot, WarningLevel, "page of topic ", shown, " has ", Number{lines}, " lines: lines past ",
           Number{MaxPageLines}, " are dropped");
    }
  }
  open.clear();
}

void Checker::ResolveTopicLinks() {
  for (LinkWord& link : linkWords) {
    std::string_view word(link.word.data(), link.word.size());
    if (indexedNames.count(word)) continue;
    message.clear();
    Put(message, "\"@\" link ");
    Put(message, Name{word});
    if (firstLineOf.count(word)) {
      Put(message, " names a topic that the index drops (past the first ");
      Put(message, Number{MaxTopics});
      Put(message, ")");
    } else {
      Put(message, " names no topic");
    }
    link.finding = StoreText(*texts, message);
  }
  if (sawPictures && pictureDirState != PictureDirUsable) {
    Add(settingsFindings, SettingsFile, 0, ErrorLevel, "picture directory ", Quote{settings.PictureDir.Str()},
        pictureDirState == PictureDirOnDrive ? " names a drive, which this system does not have" : " does not exist",
        ": the viewer stops at the first picture or animation");
  }
  if (pictureDirState == PictureDirUsable) {
    if (sawPicture) CheckProgram("GIF viewer", Picture, settings.GifViewer.Str());
    if (sawAnimation) CheckProgram("animation program", Animation, settings.AnimProgram.Str());
  }
}

void Checker::CheckProgram(const char* what, uint8_t kind, const std::string& program) {
  // The viewer enters the picture directory and starts the program by its DOS name from there.
  RelatedItem item;
  item.kind = kind;
  std::string name = PictureProgramName(item, settings);
  std::string path = FindDosName(name.empty() || name[0] == '/' ? name : InPictureDir(name));
  const char* shows = what[0] == 'G' ? ": the viewer shows no picture" : ": the viewer plays no animation";
  if (name.empty()) {
    Add(settingsFindings, SettingsFile, 0, WarningLevel, "no ", what, " is set", shows,
        "; Alt-S in the topic menu sets it up");
    return;
  }
  struct stat st;
  const char* why = nullptr;
  if (stat(path.c_str(), &st) != 0) {
    why = ", does not exist";
  } else if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) {
    why = ", is not an executable file";
  }
  if (!why) return;
  Add(settingsFindings, SettingsFile, 0, WarningLevel, "the ", what, " ", Quote{program}, ", started as ", Quote{path},
      why, shows, "; Alt-S in the topic menu sets it up");
}

void Checker::CheckIndex() {
  std::string rerun = ": run quenbild " + Visible(stem);
  if (!FileExists(indexName)) {
    Add(indexFindings, IndexFile, 0, ErrorLevel,
        PathExists(indexName) ? "the index cannot be read" : "the index is missing", ", so the viewer does not start",
        rerun);
    return;
  }
  std::vector<uint8_t> bytes = ReadBytes(indexName, SIZE_MAX);
  if (bytes.size() % TopicEntryBytes != 0) {
    Add(indexFindings, IndexFile, 0, ErrorLevel, Number{(long long)bytes.size()}, " bytes are not a whole number of ",
        Number{TopicEntryBytes}, "-byte records: the viewer stops with run-time error 100", rerun);
    return;
  }
  size_t records = bytes.size() / TopicEntryBytes;
  if (records > size_t(MaxTopics)) {
    Add(indexFindings, IndexFile, 0, WarningLevel, "the index holds ", Number{(long long)records},
        " records; the viewer loads the first ", Number{MaxTopics});
  }
  std::unordered_set<std::string> names;
  std::string previous;
  for (size_t r = 1; r <= records; ++r) {
    TopicEntry entry = DecodeTopicEntry(bytes.data() + (r - 1) * TopicEntryBytes);
    std::string name = entry.Name.Str();
    if (r > 1 && CompareStrings(previous, name) > 0) {
      Add(indexFindings, IndexFile, long(r), ErrorLevel, "entry ", Name{name}, " is out of order after ",
          Name{previous}, ": the viewer's search can miss topics", rerun);
    }
    auto at = std::lower_bound(headers.begin(), headers.end(), long(entry.LineNo),
                               [](const SourceHeader& h, long line) { return h.line < line; });
    if (at == headers.end() || at->line != entry.LineNo) {
      Add(indexFindings, IndexFile, long(r), ErrorLevel, "entry ", Name{name}, " points to line ", Number{entry.LineNo},
          ", which is not a topic header: the viewer would show the wrong page", rerun);
    } else if (at->name != name) {
      Add(indexFindings, IndexFile, long(r), ErrorLevel, "entry ", Name{name}, " points to line ", Number{entry.LineNo},
          ", the header of topic ", Name{at->name}, ": the viewer would show the wrong page", rerun);
    }
    names.insert(name);
    previous = std::move(name);
  }
  size_t indexed = std::min(headers.size(), size_t(MaxTopics));
  for (size_t i = 0; i < indexed; ++i) {
    if (!names.count(headers[i].name)) {
      Add(unindexed, SourceFile, headers[i].line, ErrorLevel, "topic ", Name{headers[i].name}, " is not in the index",
          rerun);
    }
  }
}

template <typename Sink>
void Checker::Deliver(Sink& sink) {
  for (const Finding& f : sourceTop) sink(f);
  // The three streams of the source merged by line; on one line, in the order of the streams.
  auto s = scan.begin();
  auto t = pendingLinks.begin();
  auto u = unindexed.begin();
  const long last = std::numeric_limits<long>::max();
  for (;;) {
    long sl = s != scan.end() ? s->line : last;
    // Links to indexed topics give no finding.
    while (t != pendingLinks.end() && linkWords[t->word].finding.empty()) ++t;
    long tl = t != pendingLinks.end() ? t->line : last;
    long ul = u != unindexed.end() ? u->line : last;
    if (sl == last && tl == last && ul == last) break;
    if (sl <= tl && sl <= ul) {
      if (s->level != Unwritten) sink(*s);
      ++s;
    } else if (tl <= ul) {
      sink(Finding{SourceFile, ErrorLevel, t->line, linkWords[t->word].finding});
      ++t;
    } else {
      sink(*u++);
    }
  }
  for (const Finding& f : indexFindings) sink(f);
  for (const Finding& f : settingsFindings) sink(f);
}

}  // namespace

int FindUtf8Sequence(std::string_view line, int& length) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(line.data());
  size_t n = line.size();
  int first = -1;
  int firstLength = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = s[i];
    if (c < 0x80) continue;
    size_t follow = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    // The second byte's range excludes overlong forms, surrogates and code points past 10FFFF.
    uint8_t low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    uint8_t high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    bool valid = follow > 0;
    for (size_t j = 1; valid && j <= follow && i + j < n; ++j) {
      uint8_t next = s[i + j];
      valid = j == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    }
    if (valid && i + follow >= n) break;  // cut by the end of the line: it counts neither way
    // Code page 437 text has high bytes that fit no sequence (a box drawing such as C9 CD BB).
    if (!valid) {
      first = -1;
      break;
    }
    if (first < 0) {
      first = int(i);
      firstLength = int(follow + 1);
    }
    i += follow;
  }
  length = first < 0 ? 0 : firstLength;
  return first;
}

void CheckHelpFile(const std::string& stem, TextStore& texts, const FindingSink& sink) {
  Checker checker;
  checker.stem = HelpStemPath(stem);
  checker.texts = &texts;
  checker.sourceName = checker.stem + ".Hlp";
  checker.indexName = checker.stem + ".Hdx";
  checker.LoadSettings();
  if (checker.ReadSource()) {
    checker.ResolveTopicLinks();
    checker.CheckIndex();
  } else {
    checker.settingsFindings.clear();
  }
  checker.Deliver(sink);
}

CheckReport CheckHelpFile(const std::string& stem) {
  CheckReport report;
  report.stem = HelpStemPath(stem);
  CheckHelpFile(stem, report.texts, [&report](const Finding& f) { report.findings.push_back(f); });
  return report;
}
