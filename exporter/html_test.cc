/*
 * Checks the escaping functions and the file names with tables of input and exact expected output.
 * Each case is traced by its input, so a failure tells which row it came from. The file name cases
 * share one FileNames and depend on their order; the other tests start each case with an empty
 * string.
 */
#include "exporter/html.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AppendHtmlText, EscapesEveryCharacterThatMarkupIsMadeOf) {
  struct Case {
    std::string text, html;
  };
  // "&lt;" in the input must become "&amp;lt;": text that looks like a reference is still text and
  // is escaped again.
  const Case cases[] = {
      {"plain", "plain"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"it's & more", "it&#39;s &amp; more"},
      {"&lt; stays text", "&amp;lt; stays text"},
      {"été ╔", "été ╔"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    AppendHtmlText(out, c.text);
    EXPECT_EQ(out, c.html);
  }
}

TEST(AppendHtmlGlyphs, EscapesAndShowsCodePage437) {
  struct Case {
    std::string bytes, html;
  };
  // 82h and C9h become é and ╔, bytes 7 and 0Dh vanish, and byte 1 shows its glyph although it is
  // a control code.
  const Case cases[] = {
      {"<a href='javascript:x'>", "&lt;a href=&#39;javascript:x&#39;&gt;"},
      {"\x82\xC9&\x07\x0D", "é╔&amp;"},
      {"\x01<", "☺&lt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string out;
    AppendHtmlGlyphs(out, c.bytes, 0, c.bytes.size());
    EXPECT_EQ(out, c.html);
  }
}

TEST(AppendJsString, NothingEndsTheStringOrTheScript) {
  struct Case {
    std::string text, js;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"</script><script>", "\"\\u003c/script\\u003e\\u003cscript\\u003e\""},
      {"line\nnext\r\x1F", "\"line\\nnext\\u000d\\u001f\""},
      {"a&b", "\"a\\u0026b\""},
      {"sep\u2028par\u2029", "\"sep\\u2028par\\u2029\""},
      {"été", "\"été\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    AppendJsString(out, c.text);
    EXPECT_EQ(out, c.js);
  }
}

TEST(TakeFileName, GivesSafeNamesOnceEachWhateverTheCase) {
  FileNames names;
  struct Case {
    std::string name, file;
  };
  // The third row gets "-3" because "topic-keys.html" and "topic-keys-2.html" are both taken by
  // then. Moving a row can change the expected numbers.
  const Case cases[] = {
      {"Keys", "topic-Keys.html"},
      {"keys", "topic-keys-2.html"},  // "topic-Keys.html" in another case
      {"Keys", "topic-Keys-3.html"},  // a second topic of the same name
      {"../etc/passwd", "topic-_2e_2e_2fetc_2fpasswd.html"},
      {"<script>", "topic-_3cscript_3e.html"},
      {"Two words", "topic-Two_20words.html"},
      {"", "topic-_.html"},
      {"\x82t\x82", "topic-_82t_82.html"},
      {"A-B_C", "topic-A-B_5fC.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TakeFileName(names, "topic-", c.name, ".html"), c.file);
  }
}

}  // namespace
