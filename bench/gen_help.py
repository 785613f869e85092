#!/usr/bin/env python3
"""Writes a large help source for timing the index builder and the page reading.

  gen_help.py FILE [LINES] [TOPICS]

Defaults: 1 000 000 lines (about 56 MB with CR LF line ends) holding 600
topics spread evenly, each ended by "!#", in shuffled name order. Prints the
line number of the last topic's header.
"""

import random
import sys


def main():
    path = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    topics = int(sys.argv[3]) if len(sys.argv) > 3 else 600
    rng = random.Random(1992)
    words = ["help", "topic", "page", "cursor", "window", "screen", "index", "line",
             "marker", "viewer", "picture", "file", "menu", "word", "key", "the", "a",
             "of", "and", "to", "is", "on", "Quendrix", "@Keys@", "text", "frame"]
    names = [f"Topic{n:04d}" for n in range(topics)]
    rng.shuffle(names)
    span = total // topics
    # Body lines of about 54 characters on average, so the file comes to about 56 bytes a line.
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
    out = bytearray()
    last_header = 0
    t = 0
    with open(path, "wb") as f:
        for n in range(1, total + 1):
            k = n - 1
            if t < topics and k == t * span:
                out += b"##" + names[t].encode()
                last_header = n
                t += 1
            elif (k + 1) % span == 0 and t <= topics:
                out += b"!#"
            else:
                out += bodies[k % len(bodies)]
            out += b"\r\n"
            if len(out) > 1 << 20:
                f.write(out)
                out.clear()
        f.write(out)
    print(last_header)


if __name__ == "__main__":
    main()
