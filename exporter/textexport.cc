#include "exporter/textexport.h"

#include <cerrno>
#include <vector>

#include "console/visible.h"
#include "exporter/helpfile.h"
#include "exporter/pagetext.h"
#include "shared/helpname.h"
#include "shared/links.h"
#include "shared/page.h"
#include "shared/textfile.h"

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
  // An empty TOPIC, as in "STEM#", names none (as the start of every name it would give the first).
  if (topic && !*topic) topic = nullptr;
  if (!topic && help.hasTopic && !help.topic.empty()) topic = help.topic.c_str();
  if (topic) {
    const TopicMatch match = MatchTopicText(help.table, help.count, topic);
    const uint16_t slot = match.found ? match.slot : 0;
    if (slot == 0) {
      err << ExportProgram << "no topic " << Visible(topic) << " in " << Visible(help.stem) << ".Hdx\n";
      return ExportNotFound;
    }
    PageLines page;
    RelatedList related;
    failure = ReadShownPage(help, slot, page, related);
    if (!failure) AppendPageText(text, page);
    if (!failure && !page.headerMatches)
      err << ExportProgram << StaleIndexLine(help.stem, NameOf(*help.table.slot[slot])) << "\n";
  } else {
    // The pages come in the order of the help source; they are written in the menu's.
    std::vector<std::string> pages(size_t(help.count) + 1);
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    bool staleTold = false;
    failure = ReadTopicPages(help.stem, buffer.data(), help.table, help.count, [&](uint16_t slot, PageLines& page) {
      if (!page.headerMatches && !staleTold) {
        err << ExportProgram << StaleIndexLine(help.stem, NameOf(*help.table.slot[slot])) << "\n";
        staleTold = true;
      }
      RelatedList related;
      CollectLinks(page, related);
      AppendPageText(pages[slot], page);
    });
    for (uint16_t s = 1; s <= help.count && !failure; s++) {
      if (s > 1) text += "\f\n";
      AppendShownText(text, WithoutFilling(NameOf(*help.table.slot[s])));
      text += '\n';
      text += pages[s];
      std::string().swap(pages[s]);
      if (!Flush(out, text, false)) break;
    }
  }
  if (failure) {
    err << ExportProgram << "cannot read " << Visible(help.stem) << ".Hlp: " << failure.where << "\n";
    return ExportNotFound;
  }
  errno = 0;
  if (!Flush(out, text, true) || !out.flush()) {
    err << ExportProgram << "cannot write the text" << Reason(errno) << "\n";
    return ExportCannotWrite;
  }
  return ExportDone;
}
