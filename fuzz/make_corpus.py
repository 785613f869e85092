#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

The seeds are real inputs: key sequences that terminals send, index files as
the builder writes them, help sources with every kind of line and marker, and
settings records. Run from anywhere; existing seeds of the same names are
replaced, others are left alone.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
DEMO = os.path.join(HERE, "..", "demo", "Demo.Hlp")

ESC = b"\x1b"
CSI = ESC + b"["
SS3 = ESC + b"O"


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# ---- keydecode: chunks of (control byte: low 4 bits length, high 4 bits delay in 7 ms steps) + bytes


def chunk(data, delay=6):
    """data as chunks of at most 15 bytes, the first after delay steps, the rest at once."""
    out = b""
    first = True
    while data:
        part, data = data[:15], data[15:]
        out += bytes([((delay if first else 0) << 4) | len(part)]) + part
        first = False
    return out


def keys(seq, delay=6):
    """Each key a chunk of its own, 42 ms after the one before (past the Esc wait)."""
    return b"".join(chunk(k, delay) for k in seq)


def keydecode_seeds():
    arrows = [CSI + bytes([c]) for c in b"ABCD"]
    xterm = arrows + [CSI + b"H", CSI + b"F", CSI + b"5~", CSI + b"6~", CSI + b"1;5H", CSI + b"1;5F",
                      CSI + b"Z", SS3 + b"P", SS3 + b"Q", SS3 + b"R", SS3 + b"S", CSI + b"15~",
                      CSI + b"17~", CSI + b"18~", CSI + b"19~", CSI + b"20~", CSI + b"21~",
                      ESC + b"s", b"\r", ESC, b"\t", b"\x7f", b"\x0f"]
    write("keydecode", "xterm-normal", keys(xterm))
    application = [SS3 + bytes([c]) for c in b"ABCDHF"] + [CSI + b"5~", CSI + b"6~", CSI + b"2~", CSI + b"3~"]
    write("keydecode", "xterm-application", keys(application))
    tmux = arrows + [CSI + b"1~", CSI + b"4~", CSI + b"5~", CSI + b"6~", CSI + b"1;5H", CSI + b"1;5F",
                     CSI + b"Z", SS3 + b"P", SS3 + b"S", CSI + b"15~", CSI + b"21~", ESC + b"s",
                     b"\r", ESC, b"\x7f"]
    write("keydecode", "tmux", keys(tmux))
    linux = arrows + [CSI + b"1~", CSI + b"4~", CSI + b"5~", CSI + b"6~", ESC + b"\t"] + \
        [CSI + b"[" + bytes([c]) for c in b"ABCDE"] + [CSI + b"17~", CSI + b"21~", ESC + b"s", ESC, b"\x7f"]
    write("keydecode", "linux-console", keys(linux))
    rxvt = [CSI + b"7~", CSI + b"8~", CSI + b"11~", CSI + b"12~", CSI + b"13~", CSI + b"14~",
            CSI + b"a", CSI + b"b", SS3 + b"c", SS3 + b"d", CSI + b"5^", CSI + b"2$", CSI + b"3@",
            SS3 + b"M"]
    write("keydecode", "rxvt-putty", keys(rxvt))
    modifiers = [CSI + b"1;%dA" % m for m in range(2, 9)] + [CSI + b"5;%d~" % m for m in (2, 3, 5, 7)] + \
        [CSI + b"1;3P", CSI + b"23;2~", CSI + b"24;5~", CSI + b";5H", CSI + b"2A"]
    write("keydecode", "modifiers", keys(modifiers))
    alt = [ESC + bytes([c]) for c in b"asxhAZ09-=O"] + [ESC + b"\x7f", ESC + b"\x08", b"\xc3\xb3"]
    write("keydecode", "alt-keys", keys(alt))
    typed = "Hallo, Welt! é ü Ä ñ £ ½ ░ ═ ².".encode("utf-8")
    write("keydecode", "typed-text", chunk(typed, 1) + keys([b"\r", b"\x08", b"\x0f", b"\x1a"]))
    # A sequence cut into pieces that arrive close together, then Esc on its own before a '['.
    split = bytes([0x11]) + ESC + bytes([0x11]) + b"[" + bytes([0x12]) + b"1;" + bytes([0x12]) + b"5H"
    split += bytes([0x61]) + ESC + bytes([0x62]) + b"[A" + bytes([0x71]) + ESC
    write("keydecode", "split-sequences", split)
    # Several keys in one read, as a fast typist or a paste gives them.
    burst = CSI + b"A" + CSI + b"B" + b"ab" + ESC + ESC + b"[C" + SS3 + b"P" + b"\xe2\x96\x91" + CSI + b"6~"
    write("keydecode", "burst", chunk(burst, 0) + bytes([0x60]))
    # What the terminal sends unasked: focus, mouse, bracketed paste, replies, and an over-long one.
    unasked = [CSI + b"I", CSI + b"O", CSI + b"<0;10;5M", CSI + b"<0;10;5m", CSI + b"200~", b"paste",
               CSI + b"201~", CSI + b"?1;2c", CSI + b"24;80R", CSI + b"1" * 40 + b"~", CSI + b"99~",
               ESC + b"]11;rgb:0000/0000/0000\x07", b"\x80\xff\xc3", CSI + b"\x01A"]
    write("keydecode", "unasked-input", keys(unasked))


# ---- keystream: key picks (indexes into the target's table), then reads (low 4 bits length - 1, high 4 bits gap)

KEYSTREAM_KEYS = 30


def keystream_seeds():
    every = bytes(range(KEYSTREAM_KEYS))
    # Every key once, read in pieces of 16 bytes at once, then byte by byte with the longest gaps.
    write("keystream", "every-key-at-once", every + b"\x0f" * len(every))
    write("keystream", "every-key-byte-by-byte", every + b"\xf0" * len(every))
    # A held arrow and mouse wheel, cut every 3, 5 and 7 bytes with mixed gaps.
    held = bytes([0, 1, 26] * 10)
    write("keystream", "held-keys-cut", held + bytes([0x32, 0x04, 0x96, 0x02, 0xf6, 0x14] * 5))


# ---- topicindex: 35-byte records, name padded to 30, LineNo little-endian


def record(name, line_no, length=None):
    raw = name[:30].ljust(30, b" ")
    return bytes([30 if length is None else length]) + raw + struct.pack("<i", line_no)


def topics_of(source):
    """(name, line number) of every header of a help source, as the builder finds them."""
    found = []
    text = source.split(b"\x1a")[0]
    lines = text.replace(b"\r\n", b"\r").split(b"\r")
    for n, line in enumerate(lines, 1):
        if line.startswith(b"#"):
            found.append((line[:80][2:32].ljust(30, b" "), n))
    return found


def index_of(source):
    return b"".join(record(name, n) for name, n in sorted(topics_of(source)))


SMALL_HELP = b"\r\n".join([
    b"Outside text before the first topic.",
    b"##Start", b"The first page, see @Keys@ and @Files@.", b"!#",
    b"##Keys", b"Up Down PgUp PgDn.", b"!#",
    b"##Files", b"A picture ^Sunset^ and a film \x92Intro\x92.", b"!#",
    b"##with blanks", b"A name with a blank in it.", b"!#",
    b"##", b"A name of 30 blanks.", b"!#",
    b"#XOne hash: the name loses its first character.", b"!#",
    b"##A name longer than thirty characters is cut", b"body", b"!#",
]) + b"\r\n"


def topicindex_seeds():
    with open(DEMO, "rb") as f:
        demo = f.read()
    write("topicindex", "demo", index_of(demo))
    write("topicindex", "small", index_of(SMALL_HELP))
    write("topicindex", "one-topic", record(b"Welcome", 1))
    # Unsorted, duplicate names, a length byte above 30, an empty name, odd line numbers.
    odd = record(b"Zeta", 9) + record(b"Alpha", 1) + record(b"Alpha", 5) + record(b"Long", 2, 200) + \
        record(b"", 3, 0) + record(b"Neg", -1) + record(b"Big", 0x7FFFFFFF) + record(b"\xff\x00\x92", 4)
    write("topicindex", "odd-records", odd)
    # Eight sorted records and the marker byte that repeats them past the 512 slots.
    many = b"".join(record(b"Topic%03d" % n, 3 * n + 1) for n in range(8))
    write("topicindex", "past-512", many + b"\xff")
    # A lookup key in the bytes after the whole records: one that is there, one that is not.
    write("topicindex", "with-key", index_of(SMALL_HELP) + b"Keys".ljust(30))
    write("topicindex", "with-missing-key", index_of(SMALL_HELP) + b"Keyz")


# ---- pagelines: LineNo byte, buffer size byte (0: the full 18432), the byte lines are skipped to, help source

MARKERS = b"\r\n".join([
    b"##Markers",
    b"A topic @Keys@, a picture ^Sunset^, a help file ~Other~, a film \x92Intro\x92.",
    b"\x92Film\x92 first, then ^Pic^ ~Help~ @Topic@: kind order all the same.",
    b"Two of a kind @One@ and @Two@; three ^a^b^; a lone ~ stays.",
    b"Adjacent @@ markers, and a word of 35 @ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789@.",
    b"Nested @outer ^inner^ word@ and a lone @ before @Link@.",
    b"Blanks in @a long name@ and @  lead@ ^x^ ~y~ \x92z\x92 @w@.",
    b"More @p1@ ^p2^ ~p3~ \x92p4\x92 to pass ten items: @q1@ ^q2^.",
    b"!#",
]) + b"\r\n"

LINE_KINDS = b"".join([
    b"outside\r\n",
    b"##Lines\r\n",
    b"a body line that begins with # is shown:\r\n",
    b"#not a topic end here\r\n",
    b"!# \r\n", b" !#\r\n",
    b"x" * 100 + b"\r\n",
    b"lone CR\rnext\r\n",
    b"LF only\nstill the same line\r\n",
    b"bell \x07 backspace \x08 line feed \x0a tab \x09 escape \x1b[31m end\r\n",
    b"\r\n",
    b"!#\r\n",
    b"after the end\r\n",
])


def pagelines_seeds():
    with open(DEMO, "rb") as f:
        demo = f.read()
    line_of = {name.rstrip(b" "): n for name, n in topics_of(demo)}
    assert all(line_of[name] < 64 for name in (b"Welcome", b"Keys", b"Menu")), "LineNo bytes reach 63"
    head = demo[:demo.index(b"##Menu")]
    write("pagelines", "demo-menu", bytes([line_of[b"Menu"], 0]) + b"#" + demo)
    write("pagelines", "demo-welcome", bytes([line_of[b"Welcome"], 0]) + b"#" + head)
    write("pagelines", "demo-keys", bytes([line_of[b"Keys"], 7]) + b"#" + head)
    write("pagelines", "markers", bytes([1, 0]) + b"#" + MARKERS)
    write("pagelines", "markers-small-buffer", bytes([1, 5]) + b"#" + MARKERS)
    write("pagelines", "line-kinds", bytes([2, 0]) + b"#" + LINE_KINDS)
    write("pagelines", "line-kinds-tiny-buffer", bytes([2, 1]) + b"#" + LINE_KINDS)
    write("pagelines", "small-help", bytes([5, 16]) + b"#" + SMALL_HELP)
    long_topic = b"##Long\r\n" + b"".join(b"line %d @w%d@\r\n" % (n, n) for n in range(1, 31))
    write("pagelines", "thirty-lines-no-end", bytes([1, 0]) + b"#" + long_topic)
    write("pagelines", "skip-to-blank-lines", bytes([3, 9, 13]) + SMALL_HELP)
    write("pagelines", "lf-only", bytes([1, 3]) + b"#" + b"##Unix\nline\nline\n!#\n")
    write("pagelines", "ctrl-z", bytes([1, 4]) + b"#" + b"##Z\r\nbefore\r\n\x1aafter\r\n!#\r\n")
    write("pagelines", "header-last-line", bytes([3, 0]) + b"#" + b"##A\r\n!#\r\n##B")
    write("pagelines", "line-beyond-end", bytes([60, 0]) + b"#" + SMALL_HELP)
    write("pagelines", "line-no-negative", bytes([0xFF, 2]) + b"#" + b"first\r\n@a@\r\n!#\r\n")
    write("pagelines", "line-no-huge", bytes([0xFE, 0]) + b"#" + SMALL_HELP)
    # A Linux text file with UTF-8 and bytes that lead no sequence (F8h to FFh, F5h, C0h), lines
    # read from UTF-8 and byte for byte.
    utf8 = (b"##Utf\ncaf\xc3\xa9\n\xf8\x90\x80\x80\n\xff\xbf\n\xf5\x80\x80\x80\n\xc0\xaf\n"
            b"\xf0\x9f\x98\x80 @caf\xc3\xa9@\n!#\n")
    write("pagelines", "utf8-and-bad-leads", bytes([1, 0]) + b"#" + utf8)
    # The same through a mapping of the file (bit 6 of the first byte), and a longer one whose skips
    # cross several windows in short searches.
    write("pagelines", "utf8-mapped", bytes([0x41, 2]) + b"#" + utf8)
    many = b"".join(b"##T%d\r\n" % n + b"line of text %d\r\n" % n * 40 + b"!#\r\n" for n in range(12))
    write("pagelines", "mapped-windows", bytes([0x40 | 50, 1]) + b"#" + many)


# ---- settings: 625-byte records


def pstr(text, capacity, length=None):
    text = text[:capacity]
    return bytes([len(text) if length is None else length]) + text.ljust(capacity, b"\0")


def settings_record(picture_dir=b"\\", gif=b"VPIC.EXE", gif_param=b"/R", anim=b"GRASPRT.EXE",
                    anim_ext=b".GL", anim_param=b"/", return_dir=b"/home/user/help",
                    notice=b"Quendrix help viewer settings: the picture directory and the GIF and "
                           b"animation programs.",
                    reserved1=bytes(70), reserved2=bytes(2), signature=None):
    if signature is None:
        signature = pstr(b"QUENDRIX (C) FILE SWAPPING DATA\x1a\x00\x1b[7m", 80)
    r = signature + reserved1 + pstr(picture_dir, 80) + pstr(gif, 12) + pstr(gif_param, 10) + \
        pstr(anim, 12) + pstr(anim_ext, 5) + pstr(anim_param, 10) + pstr(return_dir, 80) + \
        reserved2 + pstr(notice, 255)
    assert len(r) == 625
    return r


def settings_seeds():
    write("settings", "default", settings_record())
    write("settings", "linux-viewers", settings_record(picture_dir=b"/usr/share/quendrix/pictures",
                                                       gif=b"feh", gif_param=b"-F", anim=b"mpv",
                                                       anim_ext=b".mp4", anim_param=b"--fs"))
    write("settings", "full-fields", settings_record(picture_dir=b"P" * 80, gif=b"G" * 12,
                                                     gif_param=b"g" * 10, anim=b"A" * 12, anim_ext=b"E" * 5,
                                                     anim_param=b"a" * 10, return_dir=b"R" * 80,
                                                     notice=b"N" * 255))
    write("settings", "empty-fields", settings_record(picture_dir=b"", gif=b"", gif_param=b"", anim=b"",
                                                      anim_ext=b"", anim_param=b"", return_dir=b"",
                                                      notice=b""))
    write("settings", "reserved-bytes", settings_record(reserved1=bytes(range(1, 71)), reserved2=b"\xab\xcd"))
    # Length bytes above their fields' capacities, as only a foreign file has them.
    over = bytearray(settings_record())
    for offset in (0, 151, 232, 245, 256, 269, 275, 286):
        over[offset] = 0xFF
    write("settings", "over-long-lengths", bytes(over))
    write("settings", "longer-file", settings_record() + b"trailing bytes after the record are ignored")
    write("settings", "all-ff", b"\xff" * 625)
    write("settings", "short-file", settings_record()[:300])


# ---- checker: mode byte (1 build the index, 2 index from the tail, 4 settings with "pics",
#      8 settings with a missing directory, 16 the default programs), help source[, index, records byte]

FAULTY_HELP = b"\r\n".join([
    b"##Start", b"See @Keys@, @Nowhere@ and @Dropped@; ^There^ and ^Gone^, \x92Spin\x92 \x92Lost\x92.",
    b"~Other~ ~Missing~ ~Two words~ ~~", b"A line that runs well past the seventy-five columns of the page frame, and on.",
    b"@Keys@ @Keys@ @Keys@ unpaired @ and ^", b"caf\xc3\xa9 in UTF-8, a stray\nline feed",
    b"##Keys", b"runs on", b"##Keys", b"again", b"!#",
    b"##bad name!", b"!#", b"##", b"!#",
    b"##Links", b" ".join(b"@Start@" for _ in range(6)), b" ".join(b"@Keys@" for _ in range(6)), b"!#",
    b"##Long", b"\r\n".join(b"line %d" % n for n in range(30)), b"!#",
]) + b"\r\n"


def checker_seeds():
    with open(DEMO, "rb") as f:
        demo = f.read()
    write("checker", "demo", bytes([1]) + demo)
    write("checker", "small", bytes([1]) + SMALL_HELP)
    write("checker", "faulty", bytes([1 | 4]) + FAULTY_HELP)
    write("checker", "faulty-programs-missing", bytes([1 | 4 | 16]) + FAULTY_HELP)
    write("checker", "no-picture-directory", bytes([1 | 8]) + FAULTY_HELP)
    write("checker", "no-index", bytes([0]) + FAULTY_HELP)
    write("checker", "mapped", bytes([1 | 32]) + FAULTY_HELP)
    stale = index_of(SMALL_HELP.replace(b"##Start", b"\r\n##Start"))
    write("checker", "stale-index", bytes([2]) + SMALL_HELP + stale + bytes([len(stale) // 35]))
    odd = record(b"Zeta", 9) + record(b"Alpha", 1) + record(b"Long", 2, 200)
    write("checker", "odd-index", bytes([2]) + SMALL_HELP + odd + b"cut" + bytes([4]))
    many = b"".join(b"##T%04d\r\n" % n for n in range(520)) + b"@T0600@ @T0001@\r\n!#\r\n"
    write("checker", "past-512", bytes([1]) + many)
    write("checker", "lf-only", bytes([1]) + b"##Unix\nsee @Unix@\n!#\n")
    write("checker", "ctrl-z", bytes([1]) + b"##Z\r\nbefore\r\n\x1a@after@\r\n!#\r\n")


# ---- webpage: topic names a line up to a byte 0, then the page lines at byte 10


def webpage_seeds():
    write("webpage", "links", b"Keys\nMenu\n<b>\n\0See Keys, Menu and <b> & Keys\x07\n   \n@Menu@ ^Logo^ ~Other~ \x92Spin\x92")
    write("webpage", "hostile", b"<script>\n\"><img src=x onerror=1>\n\0"
          b"<script>alert(1)</script> \"><img src=x onerror=alert(2)>\njavascript:alert(3)\n"
          b"@<script>@ and ^\"><x^\n&amp; &lt; &#39;")
    write("webpage", "wide", b"A\n(B)\n\0" + b"A" * 80 + b"\n(B) " + bytes(range(1, 32)) + bytes(range(128, 256)))


if __name__ == "__main__":
    keydecode_seeds()
    keystream_seeds()
    topicindex_seeds()
    pagelines_seeds()
    settings_seeds()
    checker_seeds()
    webpage_seeds()
