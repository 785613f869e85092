#include "exporter/site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/visible.h"
#include "exporter/helpfile.h"
#include "exporter/html.h"
#include "exporter/pagetext.h"
#include "exporter/webpage.h"
#include "shared/dospath.h"
#include "shared/helpname.h"
#include "shared/helpsource.h"
#include "shared/links.h"
#include "shared/openfile.h"
#include "shared/page.h"
#include "shared/pictures.h"
#include "shared/replacefile.h"
#include "shared/settings.h"
#include "shared/textfile.h"
#include "shared/words.h"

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
    err << ExportProgram << line << "\n";
    warned = true;
  }

  bool CannotWrite(const std::string& path, int e) {
    err << ExportProgram << "cannot write " << Visible(path) << Reason(e) << "\n";
    failed = true;
    return false;
  }

  // Makes the directory path when it is missing. DIR, which the user names, may be a link to a directory;
  // a folder of the site inside it may not: a link in its place is replaced, not followed, as for the
  // files, so that nothing is written outside DIR.
  bool MakeDirectory(std::string path, bool followLink) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();  // "x/" would follow a link x
    struct stat st;
    if (!followLink && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(path.c_str()) != 0) {
      return CannotWrite(path, errno);
    }
    if (mkdir(path.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return CannotWrite(path, errno);
    const int got = followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return got == 0 && S_ISDIR(st.st_mode) ? true : CannotWrite(path, ENOTDIR);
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
             "): the pictures are looked for where a new settings file says");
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
      site->pageFiles[s] = TakeFileName(names, "topic-", WithoutFilling(NameOf(*site->help.table.slot[s])), ".html");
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

  // The site's copy of the picture or animation of item, "" when there is none: its file is missing, or
  // could not be read (unreadable, told). A picture is found as the viewer finds it: its GIF, else the
  // same picture in another format, in the picture directory, then in the help file's directory helpDir;
  // an animation in the picture directory.
  std::string PictureCopy(const std::string& folder, const RelatedItem& item, const std::string& helpDir,
                          bool& unreadable) {
    unreadable = false;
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
      if (!MakeDirectory(folder + "pictures", false)) return "";
      pictureFolder = true;
    }
    const std::string base = LastPart(source);
    const size_t dot = base.rfind('.');
    const std::string name =
        dot == std::string::npos || dot == 0
            ? TakeFileName(pictureNames, "", base, "")
            : TakeFileName(pictureNames, "", base.substr(0, dot), "." + SafeFileName(base.substr(dot + 1)));
    if (!CopyWhole(source, folder + "pictures/" + name)) {
      unreadable = !failed;
      return "";
    }
    return copied[source] = "pictures/" + name;
  }

  // How the related item of a page of helps[at] shows, and what it needs copied or exported.
  RelatedEntry Related(size_t at, const std::string& folder, const std::vector<std::string>& pageFiles,
                       const RelatedItem& item, std::string_view topicName) {
    const HelpFile& help = helps[at]->help;
    RelatedEntry entry;
    entry.word = std::string(WithoutFilling(item.word.Str()));
    entry.kind = item.kind;
    const std::string where = Visible(help.stem) + ".Hlp, topic " + Visible(ShownText(topicName)) + ": ";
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
        bool unreadable = false;
        entry.href = PictureCopy(folder, item, helpDir, unreadable);
        if (unreadable) {
          entry.note = (item.kind == Picture ? "picture " : "animation ") + ShownText(PictureFileName(item, settings)) +
                       " cannot be read";
        } else if (entry.href.empty() && !failed) {
          const std::string what = item.kind == Picture ? "picture " : "animation ";
          const std::string file = Visible(PictureFileName(item, settings), TextBytes::HelpText);
          std::string line = where + what + file + " is not in the picture directory " +
                             Visible(pictureDir.empty() ? settings.PictureDir.Str() : pictureDir);
          if (item.kind == Picture)
            line += ", in any of its formats, nor in the help file's directory " + Visible(helpDir);
          Warn(line);
          entry.note = what + ShownText(PictureFileName(item, settings)) + " not found";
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
    if (!site.folder.empty() && !MakeDirectory(folder, false)) return false;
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
    std::string indexText =
        "\"use strict\";\n// The topics' names and pages, folded for the search field.\nwindow.quendrixTopics = [];\n";
    std::string html;
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    FileError readFailure =
        ReadTopicPages(help.stem, buffer.data(), help.table, help.count, [&](uint16_t slot, PageLines& page) {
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
            parts.related.push_back(Related(at, folder, pageFiles, list.items[i], WithoutFilling(NameOf(entry))));
          }
          html.clear();
          AppendTopicPageHtml(html, parts);
          if (!WriteWhole(folder + pageFiles[slot], html)) return;

          AppendSearchEntry(indexText, slot, pageFiles[slot], WithoutFilling(NameOf(entry)), page);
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
      err << ExportProgram << "cannot read " << Visible(help.stem) << ".Hlp: " << readFailure.where << "\n";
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
  if (!site.MakeDirectory(site.dir, true)) return ExportCannotWrite;
  // Help files that links reach are added to the list while it is written.
  for (size_t at = 0; at < site.helps.size(); at++) {
    if (!site.WriteHelp(at)) break;
  }
  if (site.failed) return ExportCannotWrite;
  return site.warned ? ExportWarned : ExportDone;
}
