#include "console/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys as text: "c13" for a character code, "x72" for an extended key, "left+10,5" for a
// mouse report (button, + pressed or - let go, column and row).
std::string Show(const std::vector<KeyEvent>& keys) {
  const char* const buttons[] = {"left", "middle", "right", "wheelup", "wheeldown"};
  std::string s;
  for (const KeyEvent& e : keys) {
    if (!s.empty()) s += ' ';
    if (e.key == Key::Untypable) {
      s += "untypable";
    } else if (e.key == Key::Mouse) {
      s += std::string(buttons[int(e.mouse.button)]) + (e.mouse.pressed ? "+" : "-") + std::to_string(e.mouse.column) +
           "," + std::to_string(e.mouse.row);
    } else {
      s += (IsExtended(e.key) ? "x" : "c") + std::to_string(KeyCodeOf(e.key));
    }
  }
  return s;
}

// Decodes bytes in one read and lets the escape wait run out afterwards.
std::string Decode(const std::string& bytes) {
  KeyDecoder d;
  std::vector<KeyEvent> keys;
  DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1000, keys);
  ExpireKeyBytes(d, 1000 + SequenceWaitMs, keys);
  return Show(keys);
}

struct Case {
  const char* bytes;
  const char* keys;
};

void CheckTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(Decode(c.bytes), c.keys);
  }
}

TEST(KeyDecode, XtermNormalAndApplicationCursor) {
  CheckTable({
      {"\x1b[A", "x72"},     {"\x1b[B", "x80"},   {"\x1b[D", "x75"},   {"\x1b[C", "x77"},    {"\x1bOA", "x72"},
      {"\x1bOB", "x80"},     {"\x1bOD", "x75"},   {"\x1bOC", "x77"},   {"\x1b[H", "x71"},    {"\x1b[F", "x79"},
      {"\x1bOH", "x71"},     {"\x1bOF", "x79"},   {"\x1b[5~", "x73"},  {"\x1b[6~", "x81"},   {"\x1b[1;5H", "x119"},
      {"\x1b[1;5F", "x117"}, {"\x1b[Z", "x15"},   {"\x1bOP", "x59"},   {"\x1bOQ", "x60"},    {"\x1bOR", "x61"},
      {"\x1bOS", "x62"},     {"\x1b[15~", "x63"}, {"\x1b[17~", "x64"}, {"\x1b[18~", "x65"},  {"\x1b[19~", "x66"},
      {"\x1b[20~", "x67"},   {"\x1b[21~", "x68"}, {"\x1bs", "x31"},    {"\xc3\xb3", "c162"}, {"\r", "c13"},
      {"\x1b", "c27"},       {"\t", "c9"},        {"\x7f", "c8"},      {"\x08", "c8"},       {"\x0f", "c15"},
      {"\x03", "c3"},        {"\x1b[2~", "x82"},  {"\x1b[3~", "x83"},  {"\x1b[23~", "x133"}, {"\x1b[24~", "x134"},
  });
}

TEST(KeyDecode, TmuxAndLinuxConsole) {
  CheckTable({
      // tmux
      {"\x1b[1~", "x71"},
      {"\x1b[4~", "x79"},
      {"\x1b[1;5H", "x119"},
      {"\x1b[Z", "x15"},
      // Linux console
      {"\x1b[[A", "x59"},
      {"\x1b[[B", "x60"},
      {"\x1b[[C", "x61"},
      {"\x1b[[D", "x62"},
      {"\x1b[[E", "x63"},
      {"\x1b\t", "x15"},
      {"\x1b[17~", "x64"},
      {"\x1b[21~", "x68"},
  });
}

TEST(KeyDecode, RxvtPuttyAndModifierForms) {
  CheckTable({
      {"\x1b[7~", "x71"},
      {"\x1b[8~", "x79"},
      {"\x1b[11~", "x59"},
      {"\x1b[12~", "x60"},
      {"\x1b[13~", "x61"},
      {"\x1b[14~", "x62"},
      {"\x1b[7^", "x119"},
      {"\x1b[8^", "x117"},
      {"\x1b[5$", "x73"},
      {"\x1b[a", "x72"},
      {"\x1bOd", "x115"},
      // CSI 1;m X with m - 1 = Shift 1, Alt 2, Ctrl 4
      {"\x1b[1;2A", "x72"},
      {"\x1b[1;3A", "x152"},
      {"\x1b[1;5D", "x115"},
      {"\x1b[1;5C", "x116"},
      {"\x1b[1;7H", "x151"},
      {"\x1b[1;2P", "x84"},
      {"\x1b[1;5S", "x97"},
      {"\x1b[1;3R", "x106"},
      // CSI n;m ~
      {"\x1b[5;5~", "x132"},
      {"\x1b[6;5~", "x118"},
      {"\x1b[15;2~", "x88"},
      {"\x1b[21;3~", "x113"},
      {"\x1b[3;5~", "x147"},
      {"\x1b[24;5~", "x138"},
  });
}

TEST(KeyDecode, AltLettersGiveTheirScanCodes) {
  CheckTable({
      {"\x1bq", "x16"},
      {"\x1bp", "x25"},
      {"\x1b"
       "a",
       "x30"},
      {"\x1bl", "x38"},
      {"\x1bz", "x44"},
      {"\x1bm", "x50"},
      {"\x1bS", "x31"},
      {"\x1bx", "x45"},
      {"\x1b"
       "1",
       "x120"},
      {"\x1b"
       "0",
       "x129"},
      {"\x1bO", "x24"},
      {"\x1b\x7f", "x14"},
  });
}

TEST(KeyDecode, TextAndCharactersOutsideAscii) {
  CheckTable({
      {"abc", "c97 c98 c99"},
      {"\xc3\xa9", "c130"},      // e acute is 82h
      {"\xe2\x96\x91", "c176"},  // light shade is B0h
      {"\xe2\x82\xac", "untypable"},  // the euro sign has no byte: a field rings the bell
      {"\xff"
       "a",
       "c97"},  // a byte that starts nothing is dropped
      {"\xc3"
       "a",
       "c97"},  // a cut-off sequence is dropped, the next byte kept
      {"\x1b\x1b", "c27 c27"},
      {"\x1b\r", "c27 c13"},
  });
}

TEST(KeyDecode, NulIsCtrl2AndNeverJoinsTheNextKey) {
  EXPECT_EQ(Decode(std::string("\0", 1)), "x3");
  EXPECT_EQ(Decode(std::string("\0D", 2)), "x3 c68");
  EXPECT_EQ(Decode(std::string("\0\0\x1b[A", 5)), "x3 x3 x72");
  EXPECT_EQ(Decode(std::string("\x1b\0", 2)), "c27 x3");
}

TEST(KeyDecode, TypedGlyphsGiveTheirBytesButNeverAKeyOfItsOwn) {
  CheckTable({
      // Glyphs of bytes that are keys of their own type nothing a field takes: a field rings the bell.
      {"\xe2\x99\xaa", "untypable"},  // the note is the glyph of 0Dh, not Enter
      {"\xe2\x86\x90", "untypable"},  // the left arrow is the glyph of 1Bh, not Esc
      {"\xe2\x97\x98\xe2\x97\x8b\xe2\x98\xbc\xe2\x86\x92",
       "untypable untypable untypable untypable"},  // 08h 09h 0Fh 1Ah: Backspace, Tab, Ctrl-O, Ctrl-Z
      {"\xc2\xa0", "untypable"},                    // no-break space, FFh, which typing never gives
      {"\xc2\xa7\xc2\xb6", "c21 c20"},  // the section and pilcrow signs type 15h and 14h
      {"\xe2\x80\xa2\xe2\x97\x99", "c7 c10"},
      {"\xc3\xb3", "c162"},  // o acute, never Alt-S
      {"\xe2\x98\xba"
       "a",
       "c1 c97"},                // the smiling face of 01h
      {"\xe2\x8c\x82", "c127"},  // the house types 7Fh, which no key byte gives
      {"\xe2\x96\x92", "c177"},  // a glyph of the printable range still types its byte
      {"\xc2\xb2", "c253"},
  });
}

TEST(KeyDecode, UnknownSequencesAreSwallowedToTheirFinalByte) {
  CheckTable({
      {"\x1b[99~x", "c120"},
      {"\x1b[?1;2cx", "c120"},
      {"\x1b[1;5;7;9;1Xy", "c121"},
      {"\x1b[200~", ""},
      {"\x1bO5Zy", "c121"},
      {"\x1b[[Zq", "c113"},
      {"\x1b"
       "]",
       ""},
      {"\x1b[12\x1b[A", "x72"},  // a sequence cut by ESC is dropped, the next one decoded
      {"\x1b[", ""},             // cut off at the end of input: dropped after the wait
  });
}

TEST(KeyDecode, AnOverlongSequenceIsSwallowedWhole) {
  std::string s = "\x1b[";
  for (int i = 0; i < 200; i++) s += "1;";
  s += "Hk";
  EXPECT_EQ(Decode(s), "c107");
  // The same sent in pieces.
  KeyDecoder d;
  std::vector<KeyEvent> keys;
  for (size_t i = 0; i < s.size(); i += 7) {
    std::string part = s.substr(i, 7);
    DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(part.data()), part.size(), 1000 + i, keys);
  }
  EXPECT_EQ(Show(keys), "c107");
}

TEST(KeyDecode, SplitReadsJoinUp) {
  const std::vector<std::string> sequences = {"\x1b[1;5H", "\x1b[21~", "\x1bOP", "\x1b[[E", "\xe2\x96\x91", "\x1bs"};
  const std::vector<std::string> expected = {"x119", "x68", "x59", "x63", "c176", "x31"};
  for (size_t k = 0; k < sequences.size(); k++) {
    const std::string& s = sequences[k];
    for (size_t cut = 1; cut < s.size(); cut++) {
      SCOPED_TRACE(testing::PrintToString(s) + " cut at " + std::to_string(cut));
      KeyDecoder d;
      std::vector<KeyEvent> keys;
      DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(s.data()), cut, 100, keys);
      EXPECT_EQ(Show(keys), "");
      const uint64_t later = 100 + EscapeWaitMs - 1;
      EXPECT_GT(KeyWaitRemaining(d, later), 0);
      ExpireKeyBytes(d, later, keys);  // not yet due
      DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(s.data()) + cut, s.size() - cut, later, keys);
      EXPECT_EQ(Show(keys), expected[k]);
      EXPECT_EQ(KeyWaitRemaining(d, later), -1);
    }
  }
}

TEST(KeyDecode, LoneEscWaitsThenIsTheEscKey) {
  KeyDecoder d;
  std::vector<KeyEvent> keys;
  const uint8_t esc = 0x1B;
  DecodeKeyBytes(d, &esc, 1, 5000, keys);
  EXPECT_EQ(Show(keys), "");
  EXPECT_EQ(KeyWaitRemaining(d, 5000), int(EscapeWaitMs));
  EXPECT_EQ(KeyWaitRemaining(d, 5000 + EscapeWaitMs - 1), 1);
  ExpireKeyBytes(d, 5000 + EscapeWaitMs - 1, keys);
  EXPECT_EQ(Show(keys), "");
  ExpireKeyBytes(d, 5000 + EscapeWaitMs, keys);
  EXPECT_EQ(Show(keys), "c27");
  EXPECT_EQ(KeyWaitRemaining(d, 6000), -1);

  // Esc, its wait ended while nothing was waiting, then an "s": two keys.
  keys.clear();
  const uint8_t s = 's';
  DecodeKeyBytes(d, &esc, 1, 7000, keys);
  ExpireKeyBytes(d, 7000 + EscapeWaitMs, keys);
  DecodeKeyBytes(d, &s, 1, 7000 + EscapeWaitMs + 5, keys);
  EXPECT_EQ(Show(keys), "c27 c115");

  // Bytes read before anyone found the input empty past the wait still join: they may have
  // been waiting all along behind a busy program.
  keys.clear();
  DecodeKeyBytes(d, &esc, 1, 8000, keys);
  DecodeKeyBytes(d, &s, 1, 8000 + SequenceWaitMs * 3, keys);
  EXPECT_EQ(Show(keys), "x31");

  // Within the wait it is Alt-S.
  keys.clear();
  DecodeKeyBytes(d, &esc, 1, 9000, keys);
  ExpireKeyBytes(d, 9000 + EscapeWaitMs - 1, keys);
  DecodeKeyBytes(d, &s, 1, 9000 + EscapeWaitMs - 1, keys);
  EXPECT_EQ(Show(keys), "x31");
}

// How long what a read leaves unfinished waits: only an ESC that came by itself after a
// quiet spell is taken for the Esc key soon.
TEST(KeyDecode, TheWaitDependsOnHowTheBytesCame) {
  struct Read {
    uint64_t ms;
    std::string bytes;
  };
  struct Case {
    const char* name;
    std::vector<Read> reads;
    int wait;  // KeyWaitRemaining at the time of the last read
  } cases[] = {
      {"an ESC alone, first of all", {{1000, "\x1b"}}, int(EscapeWaitMs)},
      {"an ESC alone after a quiet spell", {{1000, "a"}, {1000 + StreamGapMs, "\x1b"}}, int(EscapeWaitMs)},
      {"an ESC alone soon after other bytes", {{1000, "a"}, {1000 + StreamGapMs - 1, "\x1b"}}, int(SequenceWaitMs)},
      {"an ESC that ends a read of more bytes", {{1000, "\x1b[B\x1b"}}, int(SequenceWaitMs)},
      {"an ESC after a key in the same read", {{1000, "a\x1b"}}, int(SequenceWaitMs)},
      {"a cut control sequence", {{1000, "\x1b["}}, int(SequenceWaitMs)},
      {"a cut mouse report", {{1000, "\x1b[<0;1"}}, int(SequenceWaitMs)},
      {"a cut UTF-8 character", {{1000, "\xe2\x96"}}, int(SequenceWaitMs)},
      {"a sequence cut right after its ESC", {{1000, "\x1b"}, {1000, "["}}, int(SequenceWaitMs)},
      {"nothing unfinished", {{1000, "\x1b[B"}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    std::vector<KeyEvent> keys;
    for (const Read& r : c.reads) {
      ExpireKeyBytes(d, r.ms, keys);
      DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size(), r.ms, keys);
    }
    EXPECT_EQ(KeyWaitRemaining(d, c.reads.back().ms), c.wait);
  }
}

// A stream of every key of the key tables, the way a flood of keys comes: split at any byte,
// its rest read up to a moment before the wait runs out, and the wait checked while nothing
// was waiting. It gives exactly its keys.
struct Stream {
  std::string bytes;
  std::string keys;
};

Stream KeyTableStream() {
  const Case sequences[] = {
      {"\x1b[A", "x72"},
      {"\x1bOB", "x80"},
      {"\x1b[1;5H", "x119"},
      {"\x1b[21~", "x68"},
      {"\x1bOP", "x59"},
      {"\x1b[[E", "x63"},
      {"\x1b[Z", "x15"},
      {"\x1bs", "x31"},
      {"\xc3\xb3", "c162"},
      {"\r", "c13"},
      {"\x7f", "c8"},
      {"\x1b[5;5~", "x132"},
      {"\x1b[24;5~", "x138"},
      {"\x1b\t", "x15"},
      {"\x1b\x7f", "x14"},
      {"\xe2\x96\x91", "c176"},
      {"\x1b[7^", "x119"},
      {"\x1bOd", "x115"},
      {"\x1b[<0;12;7M", "left+12,7"},
      {"\x1b[<0;12;7m", "left-12,7"},
      {"\x1b[M !!", ""},
      {"\x1b[200~", ""},
      {"x", "c120"},
      {"\x1b[201~", ""},
      {"\x1b"
       "1",
       "x120"},
      {"\x1b[3~", "x83"},
  };
  Stream s;
  for (int round = 0; round < 3; round++) {
    for (const Case& c : sequences) {
      s.bytes += c.bytes;
      if (*c.keys) s.keys += std::string(s.keys.empty() ? "" : " ") + c.keys;
    }
  }
  return s;
}

TEST(KeyDecode, AFloodSplitAnywhereGivesExactlyItsKeys) {
  const Stream s = KeyTableStream();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.bytes.data());
  for (size_t cut = 1; cut < s.bytes.size(); cut++) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    KeyDecoder d;
    std::vector<KeyEvent> keys;
    // The stream is under way: a key came just before.
    DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>("a"), 1, 995, keys);
    keys.clear();
    DecodeKeyBytes(d, bytes, cut, 1000, keys);
    ExpireKeyBytes(d, 1000 + SequenceWaitMs - 1, keys);
    DecodeKeyBytes(d, bytes + cut, s.bytes.size() - cut, 1000 + SequenceWaitMs - 1, keys);
    ExpireKeyBytes(d, 5000, keys);
    ASSERT_EQ(Show(keys), s.keys);
  }
}

TEST(KeyDecode, AFloodReadByteByByteGivesExactlyItsKeys) {
  const Stream s = KeyTableStream();
  for (uint64_t gap : {uint64_t(0), uint64_t(1), uint64_t(StreamGapMs - 1)}) {
    SCOPED_TRACE("bytes " + std::to_string(gap) + " ms apart");
    KeyDecoder d;
    std::vector<KeyEvent> keys;
    uint64_t now = 1000;
    DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>("a"), 1, now, keys);
    keys.clear();
    for (char c : s.bytes) {
      now += gap;
      // Found empty a moment before the byte came.
      if (gap > 0) ExpireKeyBytes(d, now - 1, keys);
      DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(&c), 1, now, keys);
    }
    ExpireKeyBytes(d, now + SequenceWaitMs, keys);
    EXPECT_EQ(Show(keys), s.keys);
  }
}

TEST(KeyDecode, MouseReports) {
  CheckTable({
      {"\x1b[<0;1;1M", "left+1,1"},
      {"\x1b[<0;80;25m", "left-80,25"},
      {"\x1b[<1;40;12M", "middle+40,12"},
      {"\x1b[<2;3;4M", "right+3,4"},
      {"\x1b[<2;3;4m", "right-3,4"},
      {"\x1b[<64;10;5M", "wheelup+10,5"},
      {"\x1b[<65;10;5M", "wheeldown+10,5"},
      {"\x1b[<0;300;120M", "left+300,120"},  // beyond 80 x 25: as the terminal counts
      {"\x1b[<16;5;6M", "left+5,6"},         // Ctrl held: still the left button
      {"\x1b[<4;5;6M", "left+5,6"},          // Shift
      {"\x1b[<32;5;6M", ""},                 // motion is dropped
      {"\x1b[<66;5;6M", ""},                 // a sideways wheel step
      {"\x1b[<3;5;6M", ""},
      {"\x1b[<0;0;6M", ""},  // no cell 0
      {"\x1b[<0;5M"
       "a",
       "c97"},  // malformed: dropped whole, the next key kept
      {"\x1b[<0;5;6;7M", ""},
      {"\x1b[<0;9;9M\x1b[<0;9;9m\x1b[A", "left+9,9 left-9,9 x72"},
      // Old-style reports: ESC [ M and three bytes of any value, dropped whole.
      {"\x1b[M !!", ""},
      {"\x1b[M ~\xff"
       "a",
       "c97"},
      {"\x1b[M#\x1b\x1b"
       "b",
       "c98"},
      // Bracketed paste markers are no keys; the text between them is typed.
      {"\x1b[200~hi\x1b[201~", "c104 c105"},
  });
}

TEST(KeyDecode, ReportsSplitAcrossReadsJoinUp) {
  const std::vector<std::string> reports = {"\x1b[<0;12;7M", "\x1b[<65;80;25M", "\x1b[M !!", "\x1b[200~"};
  const std::vector<std::string> expected = {"left+12,7", "wheeldown+80,25", "", ""};
  for (size_t k = 0; k < reports.size(); k++) {
    const std::string s = reports[k] + "z";
    for (size_t cut = 1; cut < s.size(); cut++) {
      SCOPED_TRACE(testing::PrintToString(s) + " cut at " + std::to_string(cut));
      KeyDecoder d;
      std::vector<KeyEvent> keys;
      DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(s.data()), cut, 100, keys);
      ExpireKeyBytes(d, 100 + EscapeWaitMs - 1, keys);
      DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(s.data()) + cut, s.size() - cut, 100 + EscapeWaitMs - 1, keys);
      EXPECT_EQ(Show(keys), expected[k] + (expected[k].empty() ? "" : " ") + "c122");
    }
  }
}

TEST(KeyDecode, ResetForgetsAWaitingSequence) {
  KeyDecoder d;
  std::vector<KeyEvent> keys;
  DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>("\x1b["), 2, 0, keys);
  ResetKeyDecoder(d);
  DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>("A"), 1, 1, keys);
  EXPECT_EQ(Show(keys), "c65");
}

}  // namespace
