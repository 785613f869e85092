#include "exporter/site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "console/visible.h"
#include "exporter/html.h"
#include "exporter/pagetext.h"
#include "shared/dospath.h"
#include "shared/helpname.h"
#include "shared/helpsource.h"
#include "shared/lettercase.h"
#include "shared/openfile.h"
#include "shared/pictures.h"
#include "shared/replacefile.h"
#include "shared/settings.h"
#include "shared/textfile.h"
#include "shared/words.h"
#include "text/cp437.h"

namespace {

const std::string Program = "quenexport: ";

// The rows inside the page frame on the viewer's screen: the blank row and the 19 lines.
constexpr int WindowRows = VisiblePageLines + 1;
// The columns inside the page frame: two blank ones and the 75 of the text.
constexpr int WindowColumns = PageTextWidth + 2;
// The widest a page's inside gets: two blank columns and a whole line.
constexpr int WidestWindow = MaxLineLength + 2;

std::string_view Bytes(const PString<80>& line) {
  return std::string_view(reinterpret_cast<const char*>(line.b + 1), size_t(line.Length()));
}

// A name without the spaces that fill it up to 30.
std::string_view Unfilled(std::string_view name) {
  size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') n--;
  return name.substr(0, n);
}

// The UTF-8 of code page 437 text as the screen shows it.
std::string Shown(std::string_view bytes) {
  std::string out;
  AppendShownText(out, bytes);
  return out;
}

void AppendRepeated(std::string& out, std::string_view glyph, int n) {
  for (int i = 0; i < n; i++) out += glyph;
}

void AppendHead(std::string& out, std::string_view title, std::string_view root) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self'; "
         "style-src 'self'; img-src 'self'\">\n<title>";
  AppendHtmlText(out, title);
  out += "</title>\n<link rel=\"stylesheet\" href=\"";
  out += root;
  out += "quendrix.css\">\n</head>\n";
}

const char* KindLabel(uint8_t kind) {
  switch (kind) {
    case Picture: return "-[Picture]";
    case ExternalHelp: return "-[Related]";
    case Animation: return "-[Animation]";
    default: return "";
  }
}

// One page line with its link words as links.
void AppendLineHtml(std::string& out, std::string_view line, const TopicPageParts& parts) {
  const size_t shown = ShownLength(line);
  size_t at = 0;  // bytes before at are written
  for (LinkWord link = NextLinkWord(line, 1, *parts.finder); link.position != 0;
       link = NextLinkWord(line, link.position + link.length, *parts.finder)) {
    const size_t from = size_t(link.position - 1);
    const size_t to = std::min(from + size_t(link.length), shown);
    if (from >= to) break;  // only blanks left: nothing shows to be a link
    AppendHtmlGlyphs(out, line, at, from);
    out += "<a href=\"";
    out += (*parts.pageFiles)[link.slot];
    out += "\">";
    AppendHtmlGlyphs(out, line, from, to);
    out += "</a>";
    at = to;
  }
  AppendHtmlGlyphs(out, line, at, shown);
}

}  // namespace

void AppendTopicPageHtml(std::string& out, const TopicPageParts& parts) {
  const PageLines& page = *parts.page;
  const std::string name = Shown(Unfilled(NameOf(*parts.entry)));
  AppendHead(out, name + " - " + parts.helpName, "");
  out += "<body>\n<nav class=\"bar\"><a href=\"index.html\">";
  AppendHtmlText(out, parts.helpName);
  out += ": all topics</a></nav>\n<main>\n<h1 class=\"hidden\">";
  AppendHtmlText(out, name);
  out += "</h1>\n";

  int widest = 0;
  for (int j = 1; j <= page.count; j++) {
    std::string_view line = Bytes(page.lines[size_t(j)]);
    int n = 0;
    for (size_t i = 0; i < ShownLength(line); i++) n += IsActingByte(uint8_t(line[i])) ? 0 : 1;
    widest = std::max(widest, n);
  }
  const int inside = std::min(std::max(WindowColumns, widest + 2), WidestWindow);
  const int rows = 1 + std::max(int(page.count), VisiblePageLines);

  // The title stands on the top border as on the screen: " " + the 30-character name + " ", centred.
  out += "<div class=\"scroll\"><div class=\"window\">\n<pre class=\"border\" aria-hidden=\"true\">╔";
  const int title = TopicNameLength + 2;
  const int left = (inside - title) / 2;
  AppendRepeated(out, "═", left);
  out += ' ';
  std::string_view fullName = NameOf(*parts.entry);
  int nameColumns = 0;
  for (char c : fullName) nameColumns += IsActingByte(uint8_t(c)) ? 0 : 1;
  AppendHtmlGlyphs(out, fullName, 0, fullName.size());
  AppendRepeated(out, " ", TopicNameLength - nameColumns + 1);
  AppendRepeated(out, "═", inside - title - left);
  out += "╗</pre>\n<div class=\"middle\"><pre class=\"side\" aria-hidden=\"true\">";
  std::string side;
  for (int r = 0; r < rows; r++) side += r + 1 < rows ? "║\n" : "║";
  out += side;
  out += "</pre><pre class=\"text w";
  out += std::to_string(inside);
  out += "\" id=\"text\">";
  for (int j = 1; j <= page.count; j++) {
    AppendLineHtml(out, Bytes(page.lines[size_t(j)]), parts);
    out += '\n';
  }
  out += "</pre><pre class=\"side\" aria-hidden=\"true\">";
  out += side;
  out += "</pre></div>\n<pre class=\"border\" aria-hidden=\"true\">╚";
  // A page that was cut says so in the middle of its bottom border, as on the screen.
  const std::string note = page.cut ? PageCutNote() : std::string();
  const int noteLeft = (inside - int(note.size())) / 2;
  AppendRepeated(out, "═", noteLeft);
  AppendHtmlText(out, note);
  AppendRepeated(out, "═", inside - int(note.size()) - noteLeft);
  out += "╝</pre>\n</div></div>\n";
  if (page.cut) {
    out += "<p class=\"hidden\">";
    AppendHtmlText(out, note);
    out += "</p>\n";
  }

  if (!parts.related.empty()) {
    out += "<section class=\"related\" aria-labelledby=\"related\">\n<h2 id=\"related\">Related items</h2>\n<ul>\n";
    for (const RelatedEntry& item : parts.related) {
      out += "<li>";
      const bool image = item.kind == Picture && !item.href.empty();
      if (!item.href.empty() && !image) {
        out += "<a href=\"";
        out += item.href;
        out += "\">";
        AppendHtmlGlyphs(out, item.word, 0, item.word.size());
        out += "</a>";
      } else {
        out += "<span class=\"word\">";
        AppendHtmlGlyphs(out, item.word, 0, item.word.size());
        out += "</span>";
      }
      if (item.kind != RelatedTopic) {
        out += " <span class=\"label\">";
        out += KindLabel(item.kind);
        out += "</span>";
      }
      if (image) {
        out += "<br><img src=\"";
        out += item.href;
        out += "\" alt=\"";
        AppendHtmlGlyphs(out, item.word, 0, item.word.size());
        out += "\">";
      }
      if (!item.note.empty()) {
        out += " <span class=\"note\">(";
        AppendHtmlText(out, item.note);
        out += ")</span>";
      }
      out += "</li>\n";
    }
    out += "</ul>\n</section>\n";
  }
  out += "</main>\n</body>\n</html>\n";
}

void AppendMenuHtml(std::string& out, const std::string& helpName, const HelpFile& help,
                    const std::vector<std::string>& pageFiles) {
  AppendHead(out, helpName, "");
  out += "<body>\n<main class=\"menu\">\n<h1>";
  AppendHtmlText(out, helpName);
  out += "</h1>\n<form class=\"search\" id=\"search\" role=\"search\">"
         "<label for=\"find\">Find:</label> "
         "<input id=\"find\" type=\"search\" maxlength=\"30\" autocomplete=\"off\" spellcheck=\"false\"> "
         "<output id=\"count\" for=\"find\"></output></form>\n"
         "<ul class=\"topics\" id=\"found\" hidden></ul>\n<nav aria-label=\"Topics\">\n<ul class=\"topics\" id=\"menu\">\n";
  for (uint16_t s = 1; s <= help.count; s++) {
    out += "<li><a href=\"";
    out += pageFiles[s];
    out += "\">";
    std::string_view name = Unfilled(NameOf(*help.table.slot[s]));
    AppendHtmlGlyphs(out, name, 0, name.size());
    out += "</a></li>\n";
  }
  out += "</ul>\n</nav>\n</main>\n<script src=\"search-index.js\"></script>\n<script src=\"search.js\"></script>\n"
         "</body>\n</html>\n";
}

std::string StyleSheet() {
  std::string css =
      "html { background: #aaaaaa; color: #000000; }\n"
      "body { margin: 0; padding: 1em; font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Menlo, Consolas, "
      "monospace; font-size: 16px; }\n"
      "pre { margin: 0; font: inherit; line-height: 1.15; white-space: pre; }\n"
      ".hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }\n"
      ".bar { margin-bottom: 0.75em; }\n"
      ".bar a { color: #0000aa; }\n"
      "/* The page window: blue on cyan, a double frame and a shadow, as on the screen. It scrolls sideways\n"
      "   on a narrow screen, and its lines are never broken. */\n"
      ".scroll { overflow-x: auto; padding: 0 2ch 1.15em 0; }\n"
      ".window { display: inline-block; background: #00aaaa; color: #0000aa; "
      "box-shadow: 2ch 1.15em 0 rgba(0, 0, 0, 0.6); }\n"
      ".middle { display: flex; }\n"
      ".text { padding: 1.15em 0 0 2ch; }\n"
      ".text a { color: inherit; text-decoration: underline; }\n"
      "a:focus { outline: 2px solid #ffff55; }\n"
      "/* The related items: white on blue, as the related-items window. */\n"
      ".related { display: inline-block; margin-top: 1.5em; padding: 0.25em 2ch 0.75em; background: #0000aa; "
      "color: #ffffff; max-width: 100%; box-sizing: border-box; }\n"
      ".related h2 { font-size: 1em; margin: 0.5em 0; }\n"
      ".related ul { list-style: none; margin: 0; padding: 0; }\n"
      ".related li { margin: 0.25em 0; white-space: pre-wrap; }\n"
      ".related a { color: #ffff55; }\n"
      ".related img { display: block; max-width: 100%; height: auto; margin: 0.25em 0 0.5em; }\n"
      ".note { color: #ff5555; }\n"
      "/* The topic menu and its search: white on blue. */\n"
      ".menu { display: inline-block; background: #0000aa; color: #ffffff; padding: 0.5em 2ch 1em; "
      "max-width: 100%; box-sizing: border-box; }\n"
      ".menu h1 { font-size: 1em; text-align: center; }\n"
      ".menu a { color: #ffffff; }\n"
      ".topics { list-style: none; margin: 0.5em 0; padding: 0 0 0 3ch; }\n"
      ".search input { font: inherit; width: 30ch; max-width: 60vw; }\n"
      "@media (max-width: 600px) { body { padding: 0.5em; font-size: 14px; } }\n";
  for (int w = WindowColumns; w <= WidestWindow; w++) {
    css += ".text.w" + std::to_string(w) + " { width: " + std::to_string(w - 2) + "ch; }\n";
  }
  return css;
}

std::string SearchScript() {
  // The letters' two cases as the viewer's search folds them, glyph to glyph.
  std::string fold;
  for (int c = 0; c < 256; c++) {
    const uint8_t small = FoldLetterCase(uint8_t(c));
    if (small == c) continue;
    if (!fold.empty()) fold += ", ";
    AppendJsString(fold, Cp437Glyph(uint8_t(c)));
    fold += ": ";
    AppendJsString(fold, Cp437Glyph(small));
  }
  return "\"use strict\";\n"
         "// Lists the topics whose name or page holds the text typed, as the viewer's search finds them:\n"
         "// letters in either case. The topics' texts come from search-index.js, already folded.\n"
         "(function () {\n"
         "  var smallLetter = {" + fold + "};\n"
         "  function folded(text) {\n"
         "    var out = \"\";\n"
         "    for (var c of text) out += smallLetter[c] || c;\n"
         "    return out;\n"
         "  }\n"
         "  var topics = window.quendrixTopics || [];\n"
         "  var field = document.getElementById(\"find\");\n"
         "  var count = document.getElementById(\"count\");\n"
         "  var found = document.getElementById(\"found\");\n"
         "  var menu = document.getElementById(\"menu\");\n"
         "  function show() {\n"
         "    var text = folded(field.value);\n"
         "    while (found.firstChild) found.removeChild(found.firstChild);\n"
         "    if (text === \"\") {\n"
         "      count.textContent = \"\";\n"
         "      found.hidden = true;\n"
         "      menu.hidden = false;\n"
         "      return;\n"
         "    }\n"
         "    var n = 0;\n"
         "    for (var i = 0; i < topics.length; i++) {\n"
         "      var topic = topics[i];\n"
         "      if (!topic || (topic[2].indexOf(text) < 0 && topic[3].indexOf(text) < 0)) continue;\n"
         "      var item = document.createElement(\"li\");\n"
         "      var link = document.createElement(\"a\");\n"
         "      link.href = topic[0];\n"
         "      link.textContent = topic[1];\n"
         "      item.appendChild(link);\n"
         "      found.appendChild(item);\n"
         "      n++;\n"
         "    }\n"
         "    count.textContent = n + (n === 1 ? \" topic found\" : \" topics found\");\n"
         "    if (n === 0) {\n"
         "      var none = document.createElement(\"li\");\n"
         "      none.textContent = \"No topic contains this text.\";\n"
         "      found.appendChild(none);\n"
         "    }\n"
         "    found.hidden = false;\n"
         "    menu.hidden = true;\n"
         "  }\n"
         "  field.addEventListener(\"input\", show);\n"
         "  document.getElementById(\"search\").addEventListener(\"submit\", function (event) {\n"
         "    event.preventDefault();\n"
         "    show();\n"
         "  });\n"
         "  show();\n"
         "})();\n";
}

bool OpenHelpFile(const std::string& given, HelpFile& help, std::vector<std::string>& why) {
  help.given = given;
  const HelpFileName name = ResolveHelpFile(given, HelpFilesNeeded::SourceAndIndex);
  if (!name.found) {
    // The note is about the last name looked for, the one nearest to what was meant.
    const std::string& last = name.looked.back();
    std::string_view shown = name.looked.size() == 1 ? std::string_view(given).substr(0, HelpStemLength)
                                                     : std::string_view(last);
    why.push_back(Program + Visible(MissingFileLine(shown, last, "quenexport")));
    for (const std::string& line : NotFoundLines(name, given)) why.push_back(Program + Visible(line));
    return false;
  }
  help.stem = name.stem;
  help.hasTopic = name.hasTopic;
  help.topic = name.topic;
  if (FileError failure = LoadTopicIndex(help.stem, help.table, help.count)) {
    why.push_back(Program + "cannot read the topic index: " + failure.where);
    return false;
  }
  return true;
}

namespace {

// The page of slot as the page view holds it: the lines read, the markers taken out.
FileError ReadShownPage(const HelpFile& help, uint16_t slot, PageLines& page, RelatedList& related) {
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TextFile file;
  FileError failure = ReadTopicLines(help.stem, buffer.data(), *help.table.slot[slot], file, page);
  CloseTextFile(file);
  if (!failure) CollectLinks(page, related);
  return failure;
}

// The reason errno err gives, for a line to the user.
std::string Reason(int err) { return err ? std::string(": ") + std::strerror(err) : std::string(); }

// The warning for a page whose entry does not stand on its header: the index is older than the source.
std::string StaleIndexLine(const std::string& stem, std::string_view topic) {
  return Visible(stem) + ".Hdx does not match " + Visible(stem) + ".Hlp (its topic " +
         Visible(Unfilled(topic), TextBytes::HelpText) + " is not where the index says): run quenbild " +
         Visible(ShellWord(stem));
}

// Writes what is put together to out a megabyte at a time; true while everything got there.
bool Flush(std::ostream& out, std::string& text, bool always) {
  if (!always && text.size() < (size_t(1) << 20)) return bool(out);
  out.write(text.data(), std::streamsize(text.size()));
  text.clear();
  return bool(out);
}

}  // namespace

int ExportText(const std::string& given, const char* topic, std::ostream& out, std::ostream& err) {
  HelpFile help;
  std::vector<std::string> why;
  if (!OpenHelpFile(given, help, why)) {
    for (const std::string& line : why) err << line << "\n";
    return ExportNotFound;
  }
  std::string text;
  FileError failure;
  // The topic after "#" in the name is the page, as the viewer opens it; a TOPIC given as well wins.
  if (!topic && help.hasTopic && !help.topic.empty()) topic = help.topic.c_str();
  if (topic) {
    const TopicMatch match = MatchTopicText(help.table, help.count, topic);
    const uint16_t slot = match.found ? match.slot : 0;
    if (slot == 0) {
      err << Program << "no topic " << Visible(topic) << " in " << Visible(help.stem) << ".Hdx\n";
      return ExportNotFound;
    }
    PageLines page;
    RelatedList related;
    failure = ReadShownPage(help, slot, page, related);
    if (!failure) AppendPageText(text, page);
    if (!failure && !page.headerMatches) err << Program << StaleIndexLine(help.stem, NameOf(*help.table.slot[slot])) << "\n";
  } else {
    // The pages come in the order of the help source; they are written in the menu's.
    std::vector<std::string> pages(size_t(help.count) + 1);
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    bool staleTold = false;
    failure = ReadTopicPages(help.stem, buffer.data(), help.table, help.count, [&](uint16_t slot, PageLines& page) {
      if (!page.headerMatches && !staleTold) {
        err << Program << StaleIndexLine(help.stem, NameOf(*help.table.slot[slot])) << "\n";
        staleTold = true;
      }
      RelatedList related;
      CollectLinks(page, related);
      AppendPageText(pages[slot], page);
    });
    for (uint16_t s = 1; s <= help.count && !failure; s++) {
      if (s > 1) text += "\f\n";
      AppendShownText(text, Unfilled(NameOf(*help.table.slot[s])));
      text += '\n';
      text += pages[s];
      std::string().swap(pages[s]);
      if (!Flush(out, text, false)) break;
    }
  }
  if (failure) {
    err << Program << "cannot read " << Visible(help.stem) << ".Hlp: " << failure.where << "\n";
    return ExportNotFound;
  }
  errno = 0;
  if (!Flush(out, text, true) || !out.flush()) {
    err << Program << "cannot write the text" << Reason(errno) << "\n";
    return ExportCannotWrite;
  }
  return ExportDone;
}

namespace {

// A help file of the site, and where in the site it goes.
struct SiteHelp {
  HelpFile help;
  std::string folder;                  // "" for the help file named on the command line, else "help-NAME/"
  std::string name;                    // the help file's name for titles, UTF-8
  std::vector<std::string> pageFiles;  // the page of each slot, [1] to [count]
};

// The last part of a path.
std::string LastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The folded text of code page 437 bytes as the search field compares it: each byte's glyph with
// the case folded as the viewer's search folds it. Bytes that no key types (the control range and
// FFh) become a line end, which the field never holds either.
void AppendFolded(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    const uint8_t ch = uint8_t(c);
    if (ch < 0x20 || ch == 0xFF) {
      out += '\n';
    } else {
      out += Cp437Glyph(FoldLetterCase(ch));
    }
  }
}

struct SiteWriter {
  std::string dir;
  std::ostream& err;
  ViewerSettings settings;
  std::string pictureDir;  // as a path of this system; empty when the settings name a drive
  std::vector<std::unique_ptr<SiteHelp>> helps;
  std::unordered_map<std::string, size_t> helpAt;  // the real path of a help source -> its place in helps
  FileNames folders;
  bool warned = false;
  bool failed = false;  // a file could not be written: nothing more is written

  // While one help file is written: its pictures and animations copied so far.
  FileNames pictureNames;
  std::unordered_map<std::string, std::string> copied;  // source file -> its name in the site
  bool pictureFolder = false;

  explicit SiteWriter(std::ostream& e) : err(e) {}

  void Warn(const std::string& line) {
    err << Program << line << "\n";
    warned = true;
  }

  bool CannotWrite(const std::string& path, int e) {
    err << Program << "cannot write " << Visible(path) << Reason(e) << "\n";
    failed = true;
    return false;
  }

  bool MakeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    return CannotWrite(path, errno);
  }

  // Writes the file path whole with text; false (told) when it cannot be.
  bool WriteWhole(const std::string& path, std::string_view text) {
    NewFile file;
    if (StartNewFile(path, file) || AppendToNewFile(file, text.data(), text.size())) {
      AbandonNewFile(file);
      return CannotWrite(path, file.err);
    }
    if (FinishNewFile(file)) return CannotWrite(path, file.err);
    return true;
  }

  // Copies the file source to path whole; false (told) when it cannot be.
  bool CopyWhole(const std::string& source, const std::string& path) {
    int in = OpenRegularFile(source, O_RDONLY);
    if (in < 0) {
      Warn("cannot read " + Visible(source) + Reason(errno));
      return false;
    }
    NewFile file;
    bool ok = !StartNewFile(path, file);
    std::vector<char> block(1 << 16);
    while (ok) {
      ssize_t got = read(in, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Warn("cannot read " + Visible(source) + Reason(errno));
        AbandonNewFile(file);
        close(in);
        return false;
      }
      if (got == 0) break;
      ok = !AppendToNewFile(file, block.data(), size_t(got));
    }
    close(in);
    if (!ok) {
      AbandonNewFile(file);
      return CannotWrite(path, file.err);
    }
    if (FinishNewFile(file)) return CannotWrite(path, file.err);
    return true;
  }

  void LoadSettingsToRead() {
    char here[PATH_MAX];
    settings = DefaultSettings(getcwd(here, sizeof here) ? here : "");
    // Read as the viewer reads it, but never made or written: a missing file means the defaults.
    int fd = OpenRegularFile(SettingsFileName, O_RDONLY);
    if (fd >= 0) {
      ViewerSettings read = settings;
      if (FileError failure = ReadSettingsRecord(fd, read)) {
        Warn(std::string("cannot read the settings file ") + SettingsFileName + " (" + failure.where +
             "): pictures are looked for in the current directory");
      } else {
        settings = read;
      }
    }
    const std::string dosDir = settings.PictureDir.Str();
    pictureDir = NamesDrive(dosDir) ? std::string() : FindDosName(DirectoryPath(dosDir));
  }

  // The place in helps of the help file given, opened and added when it is new; -1 (with the
  // lines why in why) when it cannot be opened.
  long AddHelp(const std::string& given, std::vector<std::string>& why, bool* hasTopic = nullptr,
               std::string* topic = nullptr) {
    auto site = std::make_unique<SiteHelp>();
    if (!OpenHelpFile(given, site->help, why)) return -1;
    if (hasTopic) *hasTopic = site->help.hasTopic;
    if (topic) *topic = site->help.topic;
    const std::string source = FindDosName(site->help.stem + ".Hlp");
    char* real = realpath(source.c_str(), nullptr);
    const std::string key = real ? real : source;
    std::free(real);
    auto known = helpAt.find(key);
    if (known != helpAt.end()) return long(known->second);
    site->name = Visible(LastPart(site->help.stem));
    if (!helps.empty()) site->folder = TakeFileName(folders, "help-", LastPart(site->help.stem), "/");
    FileNames names;
    site->pageFiles.resize(size_t(site->help.count) + 1);
    for (uint16_t s = 1; s <= site->help.count; s++) {
      site->pageFiles[s] = TakeFileName(names, "topic-", Unfilled(NameOf(*site->help.table.slot[s])), ".html");
    }
    helpAt[key] = helps.size();
    helps.push_back(std::move(site));
    return long(helps.size() - 1);
  }

  // The link from a page of helps[from] to helps[to]: its page of the topic that topic (the text
  // after "#" in the link's name, when hasTopic) names, as the second viewer opens it, else its menu.
  std::string HelpLink(size_t from, size_t to, bool hasTopic, const std::string& topic) const {
    const SiteHelp& target = *helps[to];
    std::string page = "index.html";
    if (hasTopic && !topic.empty() && target.help.count > 0) {
      const TopicMatch match = MatchTopicText(target.help.table, target.help.count, topic);
      if (match.found) page = target.pageFiles[match.slot];
    }
    if (from == to) return page;
    return (helps[from]->folder.empty() ? "" : "../") + target.folder + page;
  }

  // The site's copy of the picture or animation of item, "" when its file is missing. A picture is
  // found as the viewer finds it: its GIF, else the same picture in another format, in the picture
  // directory, then in the help file's directory helpDir; an animation in the picture directory.
  std::string PictureCopy(const std::string& folder, const RelatedItem& item, const std::string& helpDir) {
    if (pictureDir.empty()) return "";
    std::string source;
    if (item.kind == Picture) {
      source = FindPictureFile(item, pictureDir, helpDir).path;
    } else {
      source = FindDosName(JoinPath(pictureDir, PosixPath(PictureFileName(item, settings))));
    }
    auto done = copied.find(source);
    if (done != copied.end()) return done->second;
    if (source.empty() || !FileExists(source)) return "";
    if (!pictureFolder) {
      if (!MakeDirectory(folder + "pictures")) return "";
      pictureFolder = true;
    }
    const std::string base = LastPart(source);
    const size_t dot = base.rfind('.');
    const std::string name = dot == std::string::npos || dot == 0
                                 ? TakeFileName(pictureNames, "", base, "")
                                 : TakeFileName(pictureNames, "", base.substr(0, dot), "." + SafeFileName(base.substr(dot + 1)));
    if (!CopyWhole(source, folder + "pictures/" + name)) return "";
    return copied[source] = "pictures/" + name;
  }

  // How the related item of a page of helps[at] shows, and what it needs copied or exported.
  RelatedEntry Related(size_t at, const std::string& folder, const std::vector<std::string>& pageFiles,
                       const RelatedItem& item, std::string_view topicName) {
    const HelpFile& help = helps[at]->help;
    RelatedEntry entry;
    entry.word = std::string(Unfilled(item.word.Str()));
    entry.kind = item.kind;
    const std::string where = Visible(help.stem) + ".Hlp, topic " + Visible(Shown(topicName)) + ": ";
    switch (item.kind) {
      case RelatedTopic: {
        uint16_t slot = FindTopic(help.table, item.word.Str(), help.count);
        if (slot != 0) {
          entry.href = pageFiles[slot];
        } else {
          entry.note = "no topic of this name";
        }
        break;
      }
      case Picture:
      case Animation: {
        const std::string helpDir = StemDirectory(help.stem);
        entry.href = PictureCopy(folder, item, helpDir);
        if (entry.href.empty() && !failed) {
          const std::string what = item.kind == Picture ? "picture " : "animation ";
          const std::string file = Visible(PictureFileName(item, settings), TextBytes::HelpText);
          std::string line = where + what + file + " is not in the picture directory " +
                             Visible(pictureDir.empty() ? settings.PictureDir.Str() : pictureDir);
          if (item.kind == Picture) line += ", in any of its formats, nor in the help file's directory " + Visible(helpDir);
          Warn(line);
          entry.note = what + Shown(PictureFileName(item, settings)) + " not found";
        }
        break;
      }
      case ExternalHelp: {
        std::vector<std::string> args = SplitCommandTail(item.word.Str());
        if (args.size() != 1) {
          Warn(where + "the help file link " + Visible(item.word.Str(), TextBytes::HelpText) +
               " does not name one help file");
          entry.note = "not one help file name";
          break;
        }
        std::vector<std::string> why;
        bool hasTopic = false;
        std::string topic;
        long other = AddHelp(args[0], why, &hasTopic, &topic);
        if (other < 0) {
          Warn(where + "the help file " + Visible(args[0], TextBytes::HelpText) + " of a link cannot be opened:");
          for (const std::string& line : why) err << line << "\n";
          entry.note = "help file not found";
        } else {
          entry.href = HelpLink(at, size_t(other), hasTopic, topic);
        }
        break;
      }
      default: break;
    }
    return entry;
  }

  // Writes the site of helps[at] into its folder.
  bool WriteHelp(size_t at) {
    SiteHelp& site = *helps[at];
    const HelpFile& help = site.help;
    const std::string folder = dir + "/" + site.folder;
    if (!site.folder.empty() && !MakeDirectory(folder)) return false;
    pictureNames = FileNames{};
    copied.clear();
    pictureFolder = false;

    const std::vector<std::string>& pageFiles = site.pageFiles;
    const LinkWordFinder finder = MakeLinkWordFinder(help.table, help.count);
    bool staleTold = false;
    if (!WriteWhole(folder + "quendrix.css", StyleSheet()) || !WriteWhole(folder + "search.js", SearchScript())) {
      return false;
    }

    // The search index grows with the help file: it goes out a megabyte at a time.
    const std::string indexPath = folder + "search-index.js";
    NewFile index;
    if (StartNewFile(indexPath, index)) return CannotWrite(indexPath, index.err);
    std::string indexText = "\"use strict\";\n// The topics' names and pages, folded for the search field.\nwindow.quendrixTopics = [];\n";
    std::string html;
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    FileError readFailure = ReadTopicPages(help.stem, buffer.data(), help.table, help.count,
                                           [&](uint16_t slot, PageLines& page) {
      if (failed) return;
      const TopicEntry& entry = *help.table.slot[slot];
      if (!page.headerMatches && !staleTold) {
        Warn(StaleIndexLine(help.stem, NameOf(entry)));
        staleTold = true;
      }
      RelatedList list;
      CollectLinks(page, list);
      TopicPageParts parts;
      parts.helpName = site.name;
      parts.entry = &entry;
      parts.page = &page;
      parts.table = &help.table;
      parts.count = help.count;
      parts.finder = &finder;
      parts.pageFiles = &pageFiles;
      for (int i = 1; i <= list.count; i++) {
        parts.related.push_back(Related(at, folder, pageFiles, list.items[i], Unfilled(NameOf(entry))));
      }
      html.clear();
      AppendTopicPageHtml(html, parts);
      if (!WriteWhole(folder + pageFiles[slot], html)) return;

      indexText += "quendrixTopics[" + std::to_string(slot - 1) + "] = [";
      AppendJsString(indexText, pageFiles[slot]);
      indexText += ", ";
      AppendJsString(indexText, Shown(Unfilled(NameOf(entry))));
      indexText += ", ";
      std::string folded;
      AppendFolded(folded, Unfilled(NameOf(entry)));
      AppendJsString(indexText, folded);
      indexText += ", ";
      folded.clear();
      for (int j = 1; j <= page.count; j++) {
        if (j > 1) folded += '\n';
        AppendFolded(folded, Bytes(page.lines[size_t(j)]));
      }
      AppendJsString(indexText, folded);
      indexText += "];\n";
      if (indexText.size() >= (size_t(1) << 20)) {
        if (AppendToNewFile(index, indexText.data(), indexText.size())) CannotWrite(indexPath, index.err);
        indexText.clear();
      }
    });
    if (failed) {
      AbandonNewFile(index);
      return false;
    }
    if (readFailure) {
      AbandonNewFile(index);
      err << Program << "cannot read " << Visible(help.stem) << ".Hlp: " << readFailure.where << "\n";
      failed = true;
      return false;
    }
    if (AppendToNewFile(index, indexText.data(), indexText.size())) {
      AbandonNewFile(index);
      return CannotWrite(indexPath, index.err);
    }
    if (FinishNewFile(index)) return CannotWrite(indexPath, index.err);

    html.clear();
    AppendMenuHtml(html, site.name, help, pageFiles);
    return WriteWhole(folder + "index.html", html);
  }
};

}  // namespace

int ExportHtml(const std::string& given, const std::string& dir, std::ostream& err) {
  SiteWriter site(err);
  site.dir = dir.empty() ? "." : dir;
  std::vector<std::string> why;
  if (site.AddHelp(given, why) < 0) {
    for (const std::string& line : why) err << line << "\n";
    return ExportNotFound;
  }
  site.LoadSettingsToRead();
  if (!site.MakeDirectory(site.dir)) return ExportCannotWrite;
  // Help files that links reach are added to the list while it is written.
  for (size_t at = 0; at < site.helps.size(); at++) {
    if (!site.WriteHelp(at)) break;
  }
  if (site.failed) return ExportCannotWrite;
  return site.warned ? ExportWarned : ExportDone;
}
