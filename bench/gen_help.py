#!/usr/bin/env python3
"""Writes a large help source for timing the index builder, the page reading and the checker.

  gen_help.py [--faulty] FILE [LINES] [TOPICS]

Defaults: 1 000 000 lines (about 57 MB with CR LF line ends) holding 600
topics spread evenly, each ended by "!#", in shuffled name order. Prints the
line number of the last topic's header.

The text is what a help author writes: lines of at most 75 columns, the first
page lines plain text, then a "See also" pair of links, and further down the
odd link in a line, every link naming one of the first 512 topics. What
quencheck finds in it comes from its size alone: pages longer than the 19
lines the window shows and the 1000 the viewer holds, with more than the 10
links a page collects, and the topics past 512 that the index drops (1 624
findings).

--faulty writes the text of the first version of this script instead, full
of faults: a link to a topic "Keys" that is not there, lines up to 88
columns, lines with two or three links (some 583 000 findings).
"""

import random
import sys

WORDS = ["help", "topic", "page", "cursor", "window", "screen", "index", "line",
         "marker", "viewer", "picture", "file", "menu", "word", "key", "the", "a",
         "of", "and", "to", "is", "on", "Quendrix", "text", "frame"]
PAGE_WIDTH = 75
# Body lines 1 to 25 are the ones the viewer holds; its links come from them.
HELD_LINES = 25


def faulty_bodies(rng):
    """The body lines of the first version: about 54 characters, words drawn from WORDS and "@Keys@"."""
    words = WORDS[:-2] + ["@Keys@"] + WORDS[-2:]
    bodies = []
    for _ in range(4096):
        target = rng.randint(20, 88)
        line = []
        length = 0
        while length < target:
            w = rng.choice(words)
            line.append(w)
            length += len(w) + 1
        bodies.append(" ".join(line).encode())
    return bodies


def text_line(rng, link=None):
    """A line of words up to 75 columns, about 56 characters on average; link goes in as one word."""
    target = rng.randint(36, PAGE_WIDTH)
    line = []
    length = -1
    while True:
        w = rng.choice(WORDS)
        if length + 1 + len(w) > target:
            break
        line.append(w)
        length += 1 + len(w)
    if link is not None:
        word = "@" + link + "@"
        while line and length + 1 + len(word) > PAGE_WIDTH:
            length -= 1 + len(line.pop())
        line.insert(rng.randint(0, len(line)), word)
    return " ".join(line).encode()


def clean_bodies(rng, linked):
    """Plain lines for the held part of a page, and lines for the rest, one in five with a link."""
    plain = [text_line(rng) for _ in range(4096)]
    rest = [text_line(rng, rng.choice(linked) if rng.random() < 0.2 else None) for _ in range(4096)]
    return plain, rest


def main():
    args = sys.argv[1:]
    faulty = "--faulty" in args
    args = [a for a in args if a != "--faulty"]
    path = args[0]
    total = int(args[1]) if len(args) > 1 else 1_000_000
    topics = int(args[2]) if len(args) > 2 else 600
    rng = random.Random(1992)
    names = [f"Topic{n:04d}" for n in range(topics)]
    rng.shuffle(names)
    span = total // topics
    if faulty:
        bodies = faulty_bodies(rng)
    else:
        # Links name topics the index holds: the first 512 in the file.
        linked = names[:512]
        plain, rest = clean_bodies(rng, linked)
    out = bytearray()
    last_header = 0
    header = 0
    t = 0
    with open(path, "wb") as f:
        for n in range(1, total + 1):
            k = n - 1
            if t < topics and k == t * span:
                out += b"##" + names[t].encode()
                last_header = header = n
                t += 1
            elif (k + 1) % span == 0 and t <= topics:
                out += b"!#"
            elif faulty:
                out += bodies[k % len(bodies)]
            else:
                body = n - header
                if body < HELD_LINES - 2:
                    out += b"" if body % 6 == 0 else plain[k % len(plain)]
                elif body == HELD_LINES - 1:
                    out += b"See also:  @" + linked[k % len(linked)].encode() + b"@"
                elif body == HELD_LINES:
                    out += b"           @" + linked[(k * 7) % len(linked)].encode() + b"@"
                elif body > HELD_LINES:
                    out += rest[k % len(rest)]
            out += b"\r\n"
            if len(out) > 1 << 20:
                f.write(out)
                out.clear()
        f.write(out)
    print(last_header)


if __name__ == "__main__":
    main()
