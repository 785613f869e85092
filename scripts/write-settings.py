#!/usr/bin/env python3
"""Writes a Quendrix settings file, Quendrix.QX, that names a picture viewer.

    python3 scripts/write-settings.py [options] [FILE]

FILE defaults to Quendrix.QX in the current directory. An existing file is
left alone unless --force is given, so settings a user made on the set-up
screen survive. The record is the viewer's own: 625 bytes, every text a
length byte followed by its characters, at the fixed offsets below.
"""

import argparse
import os
import sys

RECORD_BYTES = 625

# (offset, capacity) of each length-prefixed text of the record.
SIGNATURE = (0, 80)
PICTURE_DIR = (151, 80)
GIF_VIEWER = (232, 12)
GIF_PARAM = (245, 10)
ANIM_PROGRAM = (256, 12)
ANIM_EXTENSION = (269, 5)
ANIM_PARAM = (275, 10)
RETURN_DIR = (286, 80)
NOTICE = (369, 255)
# Bytes 81 to 150 and 367 to 368 are reserved and stay zero.

SIGNATURE_TEXT = b"QUENDRIX (C) FILE SWAPPING DATA\x1a\x00\x1b[7m"
NOTICE_TEXT = b"Quendrix help viewer settings: the picture directory and the GIF and animation programs."


def put(record, field, value, name):
    offset, capacity = field
    if len(value) > capacity:
        raise SystemExit("write-settings: %s %r is longer than %d characters" % (name, value, capacity))
    record[offset] = len(value)
    record[offset + 1:offset + 1 + len(value)] = value


def build_record(args, directory):
    record = bytearray(RECORD_BYTES)
    put(record, SIGNATURE, SIGNATURE_TEXT, "signature")
    put(record, PICTURE_DIR, args.picture_dir.encode("cp437"), "picture directory")
    put(record, GIF_VIEWER, args.gif_viewer.encode("cp437"), "GIF viewer program")
    put(record, GIF_PARAM, args.gif_param.encode("cp437"), "GIF viewer parameter")
    put(record, ANIM_PROGRAM, args.anim_program.encode("cp437"), "animation program")
    put(record, ANIM_EXTENSION, args.anim_extension.encode("cp437"), "animation data extension")
    put(record, ANIM_PARAM, args.anim_param.encode("cp437"), "animation parameter")
    # The viewer overwrites the return directory before every use; like the
    # viewer's own new files, this one holds the directory the file is in.
    put(record, RETURN_DIR, directory.encode("utf-8", "replace")[:80], "return directory")
    put(record, NOTICE, NOTICE_TEXT, "notice")
    return bytes(record)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", nargs="?", default="Quendrix.QX")
    parser.add_argument("--picture-dir", default="\\", help="directory of the pictures and the programs")
    parser.add_argument("--gif-viewer", default="VPIC.EXE", help="GIF viewer program, relative to the picture directory")
    parser.add_argument("--gif-param", default="/R", help="text after the picture's file name")
    parser.add_argument("--anim-program", default="GRASPRT.EXE", help="animation program, relative to the picture directory")
    parser.add_argument("--anim-extension", default=".GL", help="appended to an animation's name")
    parser.add_argument("--anim-param", default="/", help="text after the animation's file name")
    parser.add_argument("--force", action="store_true", help="replace an existing file")
    args = parser.parse_args(argv[1:])

    if os.path.exists(args.file) and not args.force:
        print("write-settings: %s exists; left as it is" % args.file)
        return 0
    record = build_record(args, os.path.dirname(os.path.abspath(args.file)))
    temporary = args.file + ".new"
    with open(temporary, "wb") as f:
        f.write(record)
    os.replace(temporary, args.file)
    print("write-settings: wrote %s" % args.file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
