"""quenexport's web site in a real browser (headless Chromium), over the demo help files.

The demo (Demo and Authors, with their pictures) is exported once; the tests walk the
site in the browser: every link and image resolves, every topic is reached from
index.html, each page's text block is the --text of its topic, the search field finds
what the viewer's search finds, the page fits a phone's width by scrolling sideways,
and no text of a help file becomes markup or a script. Screenshots go to --artifacts.
"""

import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
from pathlib import Path

import browser
import harness
from harness import E2ECase

ROOT = Path(__file__).resolve().parents[2]
DEMO = ROOT / "demo"
QUENEXPORT = None
ARTIFACTS = None


def take_own_args():
    """Takes --quenexport and --artifacts off sys.argv."""
    global QUENEXPORT, ARTIFACTS
    rest = [sys.argv[0]]
    args = iter(sys.argv[1:])
    for arg in args:
        if arg == "--quenexport":
            QUENEXPORT = os.path.abspath(next(args))
        elif arg == "--artifacts":
            ARTIFACTS = Path(next(args))
        else:
            rest.append(arg)
    sys.argv = rest
    QUENEXPORT = QUENEXPORT or str(ROOT / "build/bin/quenexport")
    ARTIFACTS = ARTIFACTS or ROOT / "build/artifacts"


def topic_names(hdx):
    """The names of an index's topics in its order, as bytes without their filling spaces."""
    data = Path(hdx).read_bytes()
    return [data[i + 1:i + 1 + min(data[i], 30)].rstrip(b" ") for i in range(0, len(data) - 34, 35)]


def export(work, *args):
    return subprocess.run([QUENEXPORT, *args], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)


def page_text(work, stem, name):
    p = export(work, "--text", stem, os.fsdecode(name))
    assert p.returncode == 0, (name, p.returncode, p.stderr)
    return p.stdout.decode("utf-8")



def search_in_viewer(s, work, stem, files, text):
    """The count and the topic names the viewer's search for text shows, in session s, with files copied from work."""
    for name in files:
        shutil.copy(work / name, s.work / name)
    s.start(harness.QUENDRIX, [stem])
    s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), timeout=20, what="the menu")
    s.send_text("/")
    s.wait_screen(lambda x: x.text(9, 6, 5) == "Find:", what="the search window")
    s.send_text(text)
    s.send("Enter")
    s.wait_screen(lambda x: "found" in x.row(6) or "No topic" in x.row(8), what="the topics found")
    scr = s.wait_stable()
    names = [scr.text(11, r, 30).rstrip() for r in range(8, 20)]
    return scr.text(48, 6, 24).strip(), [n for n in names if n]

class TagBalance(html.parser.HTMLParser):
    """Fails on an end tag that closes nothing open, or elements left open at the end."""
    VOID = {"meta", "link", "img", "br", "input"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.faults = []

    def handle_starttag(self, tag, attrs):
        if tag not in self.VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.faults.append(f"</{tag}> closes {self.open[-1:] or 'nothing'}")
        else:
            self.open.pop()


class Site:
    """A site exported into a temporary directory, and what the browser found in it."""

    def __init__(self, work, site):
        self.work = Path(work)
        self.root = Path(site).resolve()
        self.pages = {}  # path -> {"links": [...], "title": ..., "text": ..., "errors": [...]}

    def crawl(self, b):
        """Opens every page reached from index.html; returns the faults found."""
        faults = []
        queue = [self.root / "index.html"]
        while queue:
            path = queue.pop()
            if path in self.pages:
                continue
            b.open(path.as_uri())
            info = b.evaluate("""({
                links: [...document.querySelectorAll('a[href]')].map(a => a.href)
                    .concat([...document.querySelectorAll('img')].map(i => i.src))
                    .concat([...document.querySelectorAll('link[href]')].map(l => l.href))
                    .concat([...document.scripts].map(s => s.src)),
                ids: [...document.querySelectorAll('[id]')].map(e => e.id),
                name: (document.querySelector('h1.hidden') || {}).textContent,
                text: (document.getElementById('text') || {}).textContent,
                images: [...document.images].map(i => [i.src, i.complete, i.naturalWidth]),
            })""")
            info["errors"] = b.errors()
            self.pages[path] = info
            for fault in info["errors"]:
                faults.append(f"{path.name}: {fault}")
            balance = TagBalance()
            balance.feed(path.read_text(encoding="utf-8"))
            balance.close()
            faults += [f"{path.name}: {f}" for f in balance.faults + [f"<{t}> left open" for t in balance.open]]
            for url in info["links"]:
                if not url:
                    faults.append(f"{path.name}: a script without its source")
                    continue
                parts = urllib.parse.urlsplit(url)
                if parts.scheme != "file":
                    faults.append(f"{path.name}: {url} leads out of the site")
                    continue
                target = Path(urllib.parse.unquote(parts.path))
                if self.root not in target.parents:
                    faults.append(f"{path.name}: {url} leads out of the site")
                elif not target.is_file():
                    faults.append(f"{path.name}: {url} leads nowhere")
                elif target.suffix == ".html":
                    queue.append(target)
            for src, complete, width in info["images"]:
                if not complete or width <= 0:
                    faults.append(f"{path.name}: the image {src} does not load")
        # Anchors: a link with a fragment names an element of its page.
        for path, info in self.pages.items():
            for url in info["links"]:
                parts = urllib.parse.urlsplit(url)
                target = Path(urllib.parse.unquote(parts.path))
                if parts.fragment and parts.fragment not in self.pages.get(target, {}).get("ids", []):
                    faults.append(f"{path.name}: {url} names no anchor of its page")
        return faults

    def topic_pages(self, folder):
        """{topic name: page info} of the pages in folder."""
        return {info["name"]: (path, info) for path, info in self.pages.items()
                if path.parent == folder and info.get("name") is not None}


class Export(E2ECase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="qexport-")
        cls.addClassCleanup(cls.tmp.cleanup)
        work = Path(cls.tmp.name)
        for name in ("Demo.Hlp", "Authors.Hlp"):
            shutil.copy(DEMO / name, work / name)
        shutil.copytree(DEMO / "pictures", work / "pictures")
        harness.build_index(work, "Demo")
        harness.build_index(work, "Authors")
        (work / "Quendrix.QX").write_bytes(harness.settings_record(
            picture_dir="pictures", gif_viewer="chafa", gif_param="--clear", anim_program="chafa",
            anim_ext=".GIF", anim_param="-d 3"))
        cls.work = work
        cls.run_result = export(work, "--html", "Demo", "site")
        cls.site = Site(work, work / "site")
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)
        cls.faults = cls.site.crawl(cls.browser)
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def test_export_succeeds_without_a_word_on_standard_error(self):
        self.assertEqual(self.run_result.returncode, 0, self.run_result.stderr)
        self.assertEqual(self.run_result.stderr, b"")

    def test_every_link_and_image_resolves_and_no_page_reports_an_error(self):
        self.assertEqual(self.faults, [])
        self.assertTrue(any(info["images"] for info in self.site.pages.values()), "the demo's pictures are shown")

    def test_every_topic_of_both_help_files_is_reached_from_index_html(self):
        for stem, folder in (("Demo", self.site.root), ("Authors", self.site.root / "help-Authors")):
            with self.subTest(stem=stem):
                names = [harness.cp437(n) for n in topic_names(self.work / (stem + ".Hdx"))]
                self.assertEqual(sorted(self.site.topic_pages(folder)), sorted(names))

    def test_each_page_block_is_the_text_export_of_its_topic(self):
        for stem, folder in (("Demo", self.site.root), ("Authors", self.site.root / "help-Authors")):
            pages = self.site.topic_pages(folder)
            for name in topic_names(self.work / (stem + ".Hdx")):
                with self.subTest(stem=stem, topic=name):
                    path, info = pages[harness.cp437(name)]
                    self.assertEqual(info.get("text"), page_text(self.work, stem, name))

    def search_in_browser(self, text):
        b = self.browser
        b.open((self.site.root / "index.html").as_uri())
        b.call("Runtime.evaluate", {"expression": "document.getElementById('find').focus()"})
        b.call("Input.insertText", {"text": text})
        found = b.evaluate("[document.getElementById('count').textContent,"
                           " [...document.querySelectorAll('#found li')].map(a => a.textContent)]")
        self.assertEqual(b.errors(), [])
        return found

    def search_in_viewer(self, text):
        return search_in_viewer(self.session(), self.work, "Demo", ("Demo.Hlp", "Demo.Hdx", "Quendrix.QX"), text)

    def test_the_search_field_finds_what_the_viewer_finds(self):
        for text in ("eighth", "CHAFA", "Ctrl-End", "picture directory", "zebra"):
            with self.subTest(text=text):
                viewer_count, viewer_names = self.search_in_viewer(text)
                count, names = self.search_in_browser(text)
                self.assertEqual(count, viewer_count)
                self.assertLessEqual(len(names), 12, "a word whose topics the viewer's window shows at once")
                self.assertEqual(names, viewer_names)

    def test_a_page_fits_a_phone_by_scrolling_its_window_sideways(self):
        b = self.browser
        try:
            b.set_width(360, 740, mobile=True)
            b.open((self.site.root / "topic-Gallery.html").as_uri())
            fit = b.evaluate("""(() => {
                const scroll = document.querySelector('.scroll'), text = document.getElementById('text');
                const lines = text.textContent.split('\\n').length - 1;
                const lineHeight = parseFloat(getComputedStyle(text).lineHeight);
                return {page: document.documentElement.scrollWidth, view: window.innerWidth,
                        inner: scroll.scrollWidth, outer: scroll.clientWidth,
                        wrap: getComputedStyle(text).whiteSpace,
                        rows: Math.round((text.clientHeight - parseFloat(getComputedStyle(text).paddingTop)) / lineHeight),
                        lines: lines};
            })()""")
            b.screenshot(str(ARTIFACTS / "export-phone.png"))
            self.assertLessEqual(fit["page"], fit["view"], "the page itself does not scroll sideways")
            self.assertGreater(fit["inner"], fit["outer"], "the window scrolls sideways")
            self.assertEqual(fit["wrap"], "pre")
            self.assertGreaterEqual(fit["rows"], fit["lines"])
            b.set_width(1280, 900)
            b.open((self.site.root / "topic-Gallery.html").as_uri())
            b.screenshot(str(ARTIFACTS / "export-page.png"))
            self.assertEqual(b.errors(), [])
        finally:
            b.call("Emulation.clearDeviceMetricsOverride")
        self.assertGreater((ARTIFACTS / "export-page.png").stat().st_size, 1000)


# Help text that would be markup, a script or a link if it were not escaped.
HOSTILE_NAMES = ["<script>alert(1)</script>", "\"><img src=x onerror=alert(2)>", "javascript:alert(3)", "Plain"]
HOSTILE_LINES = [
    "Text <script>alert(4)</script> and \"><img src=x onerror=alert(5)> in a line",
    "javascript:alert(6) <a href=\"javascript:alert(7)\">click</a> &amp; &lt;b&gt;",
    "@<script>alert(1)</script>@ and ^\"><img src=y onerror=alert(8)>^",
    "See Plain, then ~<svg onload=alert(9)>~ and \u00ff</pre></main>",
]


class Hostile(E2ECase):
    def test_no_script_runs_from_help_text_and_it_shows_as_text(self):
        work = Path(tempfile.mkdtemp(prefix="qexport-hostile-"))
        self.addCleanup(shutil.rmtree, work, True)
        harness.write_help_source(work / "Evil.Hlp", [(n, HOSTILE_LINES) for n in HOSTILE_NAMES])
        harness.build_index(work, "Evil")
        p = export(work, "--html", "Evil", "site")
        self.assertEqual(p.returncode, 1, "the picture and the help file the links name are missing")
        self.assertIn(b"picture", p.stderr)
        site = Site(work, work / "site")
        with browser.Browser() as b:
            faults = site.crawl(b)
            self.assertEqual(faults, [])
            pages = site.topic_pages(site.root)
            self.assertEqual(sorted(pages), sorted(HOSTILE_NAMES))
            for name in HOSTILE_NAMES:
                path, info = pages[name]
                self.assertEqual(info.get("text"), page_text(work, "Evil", name.encode("latin-1")))
                self.assertIn("<script>alert(4)</script>", info["text"])
                b.open(path.as_uri())
                made = b.evaluate("""({
                    scripts: [...document.scripts].map(s => s.getAttribute('src')),
                    handlers: [...document.querySelectorAll('*')].flatMap(e => [...e.attributes])
                                  .filter(a => a.name.startsWith('on')).length,
                    javascript: [...document.querySelectorAll('[href],[src]')]
                                  .filter(e => /^\\s*javascript:/i.test(e.getAttribute('href') || e.getAttribute('src'))).length,
                    images: document.images.length,
                    title: document.title,
                })""")
                self.assertEqual(made["scripts"], [])
                self.assertEqual(made["handlers"], 0)
                self.assertEqual(made["javascript"], 0)
                self.assertEqual(made["images"], 0)
                self.assertEqual(made["title"], name + " - Evil")
                self.assertEqual(b.errors(), [])
            # Typed into the search field, the same texts list topics as text.
            b.open((site.root / "index.html").as_uri())
            for text in ("<script>", "onerror=alert", "javascript:"):
                b.evaluate("(() => { const f = document.getElementById('find'); f.value = ''; f.focus(); })()")
                b.call("Input.insertText", {"text": text})
                names = b.evaluate("[...document.querySelectorAll('#found a')].map(a => a.textContent)")
                self.assertEqual(sorted(names), sorted(HOSTILE_NAMES), text)
            self.assertEqual(b.evaluate("document.images.length"), 0)
            self.assertEqual(b.errors(), [])


class PageView(E2ECase):
    """--text of a page is what the page view shows on the screen, glyph for glyph."""

    def test_the_text_of_a_page_is_what_the_page_view_shows(self):
        work = Path(tempfile.mkdtemp(prefix="qexport-view-"))
        self.addCleanup(shutil.rmtree, work, True)
        # Every byte that shows as a glyph (not 7, 8, 10 and 13, which act, nor 26, which ends the text).
        shown = bytes(b for b in range(1, 256) if b not in (7, 8, 10, 13, 26))
        harness.write_help_source(work / "Glyphs.Hlp", [
            ("Glyphs", [shown[i:i + 60] for i in range(0, len(shown), 60)]
             + [b"trailing blanks   ", b"  leading ones", b"\x00 and \xff as blanks \xff\x00", b""]),
            ("Marked", [b"@Glyphs@ and ^Logo^ and ~Other~ and \x92Intro\x92 show as words", b"a lone @ stays"]),
        ])
        harness.build_index(work, "Glyphs")
        for topic in ("Glyphs", "Marked"):
            with self.subTest(topic=topic):
                text = page_text(work, "Glyphs", topic).split("\n")[:-1]
                s = self.session()
                for name in ("Glyphs.Hlp", "Glyphs.Hdx"):
                    shutil.copy(work / name, s.work / name)
                s.start(harness.QUENDRIX, ["Glyphs#" + topic])
                s.wait_screen(lambda x: x.text(25, 1, len(topic)) == topic, timeout=20, what="the page")
                scr = s.wait_stable()
                # The page's lines stand from column 4 of row 3, 75 characters wide.
                rows = [scr.text(4, r, 75).rstrip() for r in range(3, 3 + len(text))]
                self.assertEqual(rows, text)
                self.assertTrue(any(line for line in text))


class Names(E2ECase):
    """Every topic of the menu has a row to click, its name with its blanks as the menu shows it."""

    def test_names_keep_their_blanks_and_a_blank_name_is_a_row_of_blanks(self):
        work = Path(tempfile.mkdtemp(prefix="qexport-names-"))
        self.addCleanup(shutil.rmtree, work, True)
        names = ["", "  lead", "two  blanks", "Plain"]
        harness.write_help_source(work / "Names.Hlp", [(n, ["a page"]) for n in names])
        harness.build_index(work, "Names")
        self.assertEqual(export(work, "--html", "Names", "site").returncode, 0)
        shown = sorted(n or " " * 30 for n in names)
        rows = "[...document.querySelectorAll('#%s a')].map(a => [a.innerText, a.getBoundingClientRect().width > 0])"
        with browser.Browser() as b:
            b.open((work / "site/index.html").as_uri())
            self.assertEqual(sorted(b.evaluate(rows % "menu")), [[n, True] for n in shown])
            b.call("Runtime.evaluate", {"expression": "document.getElementById('find').focus()"})
            b.call("Input.insertText", {"text": "page"})
            self.assertEqual(sorted(b.evaluate(rows % "found")), [[n, True] for n in shown])
            self.assertEqual(b.errors(), [])


class Letters(E2ECase):
    """The search field folds the code page 437 letters as the viewer's search does."""

    def test_letters_outside_ascii_are_found_in_either_case_as_the_viewer_finds_them(self):
        work = Path(tempfile.mkdtemp(prefix="qexport-letters-"))
        self.addCleanup(shutil.rmtree, work, True)
        # Code page 437: 8Eh A diaeresis (small 84h), 80h C cedilla (87h), 9Ah U diaeresis (81h), E1h sharp s.
        harness.write_help_source(work / "Letters.Hlp", [
            ("Capitals", [b"\x8eRGER and \x80A and \x9aBER"]),
            ("Smalls", [b"\x84rger, \x87a, \x81ber, Stra\xe1e"]),
            ("Plain", [b"Arger, Ca, Uber"]),
        ])
        harness.build_index(work, "Letters")
        self.assertEqual(export(work, "--html", "Letters", "site").returncode, 0)
        with browser.Browser() as b:
            b.open((work / "site/index.html").as_uri())
            for text in ("ärger", "ÄRGER", "Ça", "über", "straße", "arger"):
                with self.subTest(text=text):
                    b.evaluate("(() => { const f = document.getElementById('find'); f.value = ''; f.focus(); })()")
                    b.call("Input.insertText", {"text": text})
                    found = b.evaluate("[document.getElementById('count').textContent,"
                                       " [...document.querySelectorAll('#found li')].map(a => a.textContent)]")
                    count, names = search_in_viewer(self.session(), work, "Letters", ("Letters.Hlp", "Letters.Hdx"),
                                                    text)
                    self.assertEqual(found, [count, names])
                    self.assertNotEqual(names, ["No topic contains this text."], "every text is found somewhere")
            self.assertEqual(b.errors(), [])


class CommandLine(E2ECase):
    """The exporter's command line, errors and exit statuses, without a browser."""

    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="qexport-cli-"))
        self.addCleanup(shutil.rmtree, self.work, True)
        for name in ("Demo.Hlp", "Authors.Hlp"):
            shutil.copy(DEMO / name, self.work / name)
        harness.build_index(self.work, "Demo")
        harness.build_index(self.work, "Authors")

    def test_bad_command_lines_are_status_3_and_help_and_version_status_0(self):
        for args in ([], ["Demo"], ["--text"], ["--text", "Demo", "Keys", "more"], ["--html", "Demo"],
                     ["--html", "Demo", "a", "b"], ["--text", "--html", "Demo", "x"], ["--pdf", "Demo"],
                     ["--html", "Demo", ""]):
            with self.subTest(args=args):
                p = export(self.work, *args)
                self.assertEqual(p.returncode, 3)
                self.assertEqual(p.stdout, b"")
                self.assertIn(b"Try 'quenexport --help'.", p.stderr)
        self.assertFalse((self.work / "index.html").exists(), "an empty DIR is not the current directory")
        p = export(self.work, "--help")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertTrue(p.stdout.startswith(b"Usage: quenexport --text STEM [TOPIC]\n"))
        p = export(self.work, "--version")
        self.assertEqual((p.returncode, p.stdout, p.stderr), (0, b"quenexport 1.0 (Quendrix 3.3)\n", b""))

    def test_a_missing_help_file_index_or_topic_is_status_2_with_a_line_on_standard_error(self):
        (self.work / "Authors.Hdx").unlink()
        for args in (["--text", "Nowhere"], ["--text", "Authors"], ["--text", "Demo", "Nowhere"],
                     ["--text", "Demo", "Zebra"], ["--text", "Demo#Zebra"], ["--html", "Nowhere", "site"]):
            with self.subTest(args=args):
                p = export(self.work, *args)
                self.assertEqual(p.returncode, 2)
                self.assertEqual(p.stdout, b"")
                self.assertEqual(p.stderr.count(b"\n"), 1, p.stderr)
                self.assertTrue(p.stderr.startswith(b"quenexport: "))
        self.assertFalse((self.work / "site").exists(), "nothing is written for a help file that is not there")

    def test_the_help_file_and_the_topic_are_found_as_the_viewer_finds_them(self):
        keys = page_text(self.work, "Demo", b"Keys")
        self.assertTrue(keys.startswith("All keys at a glance."))
        for args in (["Demo", "keys"], ["Demo", "Ke"], ["Demo#Keys"], ["Demo.Hlp#keys"], [str(self.work / "Demo"), "Keys"],
                     ["Demo#Menu", "Keys"]):
            with self.subTest(args=args):
                p = export(self.work, "--text", *args)
                self.assertEqual((p.returncode, p.stderr), (0, b""))
                self.assertEqual(p.stdout.decode("utf-8"), keys)

    def test_a_link_to_a_topic_of_another_help_file_leads_to_its_page(self):
        harness.write_help_source(self.work / "One.Hlp", [("Start", ["See ~Two#sec~,", "~Two~,", "not ~Nowhere~."])])
        harness.write_help_source(self.work / "Two.Hlp", [("First", ["back to ~One~"]), ("Second", ["two"])])
        harness.build_index(self.work, "One")
        harness.build_index(self.work, "Two")
        p = export(self.work, "--html", "One", "site")
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn(b"the help file Nowhere of a link cannot be opened", p.stderr)
        start = (self.work / "site/topic-Start.html").read_text()
        self.assertIn('<a href="help-Two/topic-Second.html">Two#sec</a>', start)
        self.assertIn('<a href="help-Two/index.html">Two</a>', start)
        self.assertIn("help file not found", start)
        self.assertIn('<a href="../index.html">One</a>', (self.work / "site/help-Two/topic-First.html").read_text())

    def test_a_stale_index_is_told_and_a_cut_page_says_so_on_its_border(self):
        harness.write_help_source(self.work / "Long.Hlp", [("Long", [f"line {i}" for i in range(1, 1006)]),
                                                           ("Short", ["short"])])
        harness.build_index(self.work, "Long")
        p = export(self.work, "--html", "Long", "site")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        page = (self.work / "site/topic-Long.html").read_text()
        self.assertIn(" Page cut after 1000 lines ", page)
        self.assertNotIn("line 1001", page)
        # Two lines more in front: every entry now points two lines early.
        source = self.work / "Long.Hlp"
        source.write_bytes(b"new\r\nlines\r\n" + source.read_bytes())
        p = export(self.work, "--html", "Long", "site")
        self.assertEqual(p.returncode, 1)
        self.assertEqual(p.stderr.count(b"\n"), 1, "told once")
        # The viewer's line, word for word.
        self.assertEqual(p.stderr, b"quenexport: Long.Hdx does not match Long.Hlp (its topic Long is not where "
                                   b"the index says), run quenbild Long\n")
        p = export(self.work, "--text", "Long", "Short")
        self.assertEqual(p.returncode, 0)
        self.assertIn(b"Long.Hdx does not match Long.Hlp", p.stderr)

    def test_pictures_are_found_as_the_viewer_finds_them_and_copied(self):
        # In the picture directory as a GIF; beside the help file in another format; an animation's data file.
        (self.work / "docs").mkdir()
        (self.work / "art").mkdir()
        harness.write_help_source(self.work / "docs/Pics.Hlp", [("Pics", ["^Logo^", "^Photo^", "\x92Spin\x92"])])
        harness.build_index(self.work / "docs", "Pics")
        shutil.copy(DEMO / "pictures/Logo.GIF", self.work / "art/LOGO.gif")
        shutil.copy(DEMO / "pictures/Intro.GIF", self.work / "docs/Photo.png")
        (self.work / "art/Spin.GL").write_bytes(b"frames")
        (self.work / "Quendrix.QX").write_bytes(harness.settings_record(picture_dir="art", anim_ext=".GL"))
        p = export(self.work, "--html", "docs/Pics", "site")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        page = (self.work / "site/topic-Pics.html").read_text()
        self.assertIn('<img src="pictures/LOGO.gif" alt="Logo">', page)
        self.assertIn('<img src="pictures/Photo.png" alt="Photo">', page)
        self.assertIn('<a href="pictures/Spin.GL">Spin</a> <span class="label">-[Animation]</span>', page)
        self.assertEqual((self.work / "site/pictures/Spin.GL").read_bytes(), b"frames")
        self.assertEqual((self.work / "site/pictures/Photo.png").read_bytes(), (DEMO / "pictures/Intro.GIF").read_bytes())

    def test_every_topic_comes_after_its_name_with_a_form_feed_line_between(self):
        p = export(self.work, "--text", "Demo")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        for args in (["Demo#"], ["Demo", ""]):
            with self.subTest(args=args):
                self.assertEqual(export(self.work, "--text", *args).stdout, p.stdout, "no topic named: every topic")
        names = topic_names(self.work / "Demo.Hdx")
        pages = p.stdout.decode("utf-8").split("\f\n")
        self.assertEqual(len(pages), len(names))
        for name, page in zip(names, pages):
            with self.subTest(topic=name):
                title, body = page.split("\n", 1)
                self.assertEqual(title, harness.cp437(name))
                self.assertEqual(body, page_text(self.work, "Demo", name))

    def test_a_missing_picture_is_a_warning_a_note_in_its_place_and_status_1(self):
        # Without a settings file the pictures are looked for in the current directory.
        (self.work / "keep.txt").write_text("mine")
        p = export(self.work, "--html", "Demo", ".")
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn(b"picture Logo.GIF is not in the picture directory", p.stderr)
        self.assertIn("picture Logo.GIF not found", (self.work / "topic-Gallery.html").read_text())
        self.assertEqual((self.work / "keep.txt").read_text(), "mine", "a file it did not write is left alone")

    def test_a_second_run_writes_the_same_files_whole_and_leaves_others_alone(self):
        shutil.copytree(DEMO / "pictures", self.work / "pictures")
        (self.work / "Quendrix.QX").write_bytes(harness.settings_record(picture_dir="pictures", anim_ext=".GIF"))
        self.assertEqual(export(self.work, "--html", "Demo", "site").returncode, 0)
        first = {f.relative_to(self.work / "site"): f.read_bytes() for f in (self.work / "site").rglob("*") if f.is_file()}
        (self.work / "site/notes.txt").write_text("the author's own")
        (self.work / "site/topic-Keys.html").write_text("an older page")
        self.assertEqual(export(self.work, "--html", "Demo", "site").returncode, 0)
        second = {f.relative_to(self.work / "site"): f.read_bytes() for f in (self.work / "site").rglob("*") if f.is_file()}
        self.assertEqual(second.pop(Path("notes.txt")), b"the author's own")
        self.assertEqual(second, first, "the same names and the same bytes")

    def test_a_link_in_place_of_a_folder_of_the_site_is_replaced_not_followed(self):
        shutil.copytree(DEMO / "pictures", self.work / "pictures")
        (self.work / "Quendrix.QX").write_bytes(harness.settings_record(picture_dir="pictures", anim_ext=".GIF"))
        outside = self.work / "outside"
        outside.mkdir()
        (outside / "keep.txt").write_text("the author's own")
        real = self.work / "real"
        real.mkdir()
        (self.work / "linked").symlink_to(real)
        for folder in ("help-Authors", "pictures"):
            (real / folder).symlink_to(outside)
        # DIR itself, which the user names, may be a link; the folders inside it are the site's own.
        p = export(self.work, "--html", "Demo", "linked")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual([f.name for f in outside.iterdir()], ["keep.txt"], "nothing is written outside DIR")
        for folder in ("help-Authors", "pictures"):
            with self.subTest(folder=folder):
                self.assertFalse((real / folder).is_symlink())
                self.assertTrue((real / folder).is_dir())
        self.assertTrue((real / "help-Authors/index.html").is_file())
        self.assertTrue((real / "pictures/Logo.GIF").is_file())

    def test_a_site_that_cannot_be_written_is_status_4_with_the_reason(self):
        (self.work / "file").write_text("not a directory")
        (self.work / "site").mkdir()
        (self.work / "site/index.html").mkdir()
        for dir, reason in (("file/site", b"Not a directory"), ("missing/site", b"No such file or directory"),
                            ("site", b"Is a directory")):
            with self.subTest(dir=dir):
                p = export(self.work, "--html", "Demo", dir)
                self.assertEqual(p.returncode, 4, p.stderr)
                self.assertIn(b"quenexport: cannot write ", p.stderr)
                self.assertIn(reason, p.stderr)
        leftovers = [f.name for f in (self.work / "site").iterdir() if ".html." in f.name or ".js." in f.name]
        self.assertEqual(leftovers, [], "no temporary file is left behind")

    def test_text_that_cannot_be_written_is_status_4_with_the_reason(self):
        for args in (["--text", "Demo"], ["--text", "Demo", "Keys"], ["--help"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                p = subprocess.run([QUENEXPORT, *args], cwd=self.work, stdin=subprocess.DEVNULL, stdout=full,
                                   stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(p.returncode, 4)
                self.assertIn(b"No space left on device", p.stderr)

    def test_a_directory_the_user_may_not_write_is_status_4_and_keeps_its_files(self):
        site = self.work / "readonly"
        site.mkdir()
        (site / "index.html").write_text("the old menu")
        site.chmod(0o555)
        self.work.chmod(0o755)
        nobody = 65534

        def as_nobody():
            # As root every directory is writable: the exporter runs as an ordinary user.
            if os.geteuid() == 0:
                os.setgid(nobody)
                os.setuid(nobody)

        p = subprocess.run([QUENEXPORT, "--html", "Demo", "readonly"], cwd=self.work, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, preexec_fn=as_nobody)
        self.assertEqual(p.returncode, 4, p.stderr)
        self.assertIn(b"Permission denied", p.stderr)
        self.assertEqual((site / "index.html").read_text(), "the old menu")
        self.assertEqual(sorted(f.name for f in site.iterdir()), ["index.html"])


if __name__ == "__main__":
    take_own_args()
    harness.main()
