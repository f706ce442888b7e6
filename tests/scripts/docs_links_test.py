#!/usr/bin/python3
"""The documents' links and commands hold: every relative link and #anchor in README.md, HACKING.md and
docs/*.md points to a file or heading that exists (anchors as GitHub makes them from headings), and every
scripts/NAME command that README.md and HACKING.md give names a script of the tree, with options that
script knows: those its --help prints where it answers --help, else those its text names.

Usage: docs_links_test.py [unittest options]
"""

import glob
import os
import re
import subprocess
import tempfile
import unittest

# The top of the tree the test is in.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The documents whose links must hold, and those whose script commands must hold too.
LINKED = ["README.md", "HACKING.md", "docs/*.md"]
COMMANDS = ["README.md", "HACKING.md"]

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
INLINE_CODE = re.compile(r"`[^`]*`")
LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)")
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")
COMMAND = re.compile(r"(?<![\w./-])scripts/([\w.-]+)([^`]*)")
OPTION = re.compile(r"(?<![\w-])(--[a-zA-Z][\w-]*)")
# Where a script's arguments end on a line: a comment, a pipe, a list, a quote (a command inside one) or
# the next script.
ARGUMENTS_END = re.compile(r"""[#|;&)"'<>]|scripts/""")


def prose_and_code(text):
    """The lines of a Markdown text outside fenced code blocks, and the lines of code: those in fenced
    blocks and the inline code spans of the others."""
    prose, code, fenced = [], [], False
    for line in text.splitlines():
        if FENCE.match(line):
            fenced = not fenced
        elif fenced:
            code.append(line)
        else:
            prose.append(line)
            code.extend(span[1:-1] for span in INLINE_CODE.findall(line))
    return prose, code


def anchor(heading):
    """The anchor GitHub gives a heading's text: links shown as their text, lowercase, everything but
    letters (CJK ones too), digits, '_', '-' and spaces dropped, spaces made '-'."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def anchors(text):
    """Every anchor a Markdown text's headings give, a repeated one numbered as GitHub numbers it."""
    seen, result = {}, set()
    for line in prose_and_code(text)[0]:
        match = HEADING.match(line)
        if match:
            base = anchor(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            result.add(base if count == 0 else f"{base}-{count}")
    return result


def link_problems(root, document):
    """What is wrong with the relative links of DOCUMENT (a path under ROOT): one line a broken link."""
    with open(os.path.join(root, document), encoding="utf-8") as file:
        text = file.read()
    problems = []
    targets = []
    for line in prose_and_code(text)[0]:
        line = INLINE_CODE.sub("", line)
        targets.extend(LINK.findall(line))
        targets.extend(REFERENCE.findall(line))
    for target in targets:
        if not target or SCHEME.match(target):
            continue
        path, _, fragment = target.partition("#")
        resolved = os.path.normpath(os.path.join(root, os.path.dirname(document), path)) if path else \
            os.path.join(root, document)
        if not os.path.exists(resolved):
            problems.append(f"{document}: {target}: no such file")
        elif fragment and resolved.endswith(".md"):
            with open(resolved, encoding="utf-8") as file:
                if fragment not in anchors(file.read()):
                    problems.append(f"{document}: {target}: no such heading")
    return problems


def answers_help(script_text):
    """Whether a script handles --help itself (a shell case for it, or Python's argparse), so that running
    it with --help prints its usage rather than doing its job."""
    return bool(re.search(r"(^|[\s|(])(-h\|)?--help(\|-h)?\)", script_text, re.M)) or "argparse" in script_text


def script_options(root, name):
    """The options script NAME is known to take, and whether they come from its --help."""
    path = os.path.join(root, "scripts", name)
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    if not answers_help(text):
        return set(OPTION.findall(text)), False
    with tempfile.TemporaryDirectory() as home:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
               "XZPD_CACHE_DIR": os.path.join(home, "cache")}
        run = subprocess.run([path, "--help"], cwd=root, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        return set(), True
    return set(OPTION.findall(run.stdout)) | {"--help"}, True


def command_problems(root, document, options_of=script_options):
    """What is wrong with the scripts/NAME commands in DOCUMENT's code: a script that does not exist, or an
    option it does not know."""
    with open(os.path.join(root, document), encoding="utf-8") as file:
        code = prose_and_code(file.read())[1]
    problems = []
    for line in code:
        for match in COMMAND.finditer(line):
            name = match.group(1)
            if not os.path.isfile(os.path.join(root, "scripts", name)):
                problems.append(f"{document}: scripts/{name}: no such script")
                continue
            arguments = ARGUMENTS_END.split(match.group(2), maxsplit=1)[0]
            known, _ = options_of(root, name)
            problems.extend(f"{document}: scripts/{name} {option}: not an option of the script"
                            for option in OPTION.findall(arguments) if option not in known)
    return problems


def write_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        if name.startswith("scripts/"):
            os.chmod(path, 0o755)


class Anchors(unittest.TestCase):
    # heading text, the anchor GitHub makes of it
    CASES = [
        ("Both Debian releases", "both-debian-releases"),
        ("从源码构建", "从源码构建"),
        ("程序在你的电脑上做什么", "程序在你的电脑上做什么"),
        ("In a fresh root: `scripts/debian-package`", "in-a-fresh-root-scriptsdebian-package"),
        ("Windows: Qt 6.8 against Qt 6.4", "windows-qt-68-against-qt-64"),
        ("Debian 12 和 13", "debian-12-和-13"),
        ("What is tested, and how", "what-is-tested-and-how"),
        ("See [the README](README.md)", "see-the-readme"),
        ("XZPD_SITE_HOST", "xzpd_site_host"),
    ]

    def test_github_anchors(self):
        for heading, expected in self.CASES:
            with self.subTest(heading=heading):
                self.assertEqual(anchor(heading), expected)

    def test_repeated_headings_are_numbered(self):
        text = "# Notes\n## Linux\n## Linux\n```\n# Linux\n```\n## Linux\n"
        self.assertEqual(anchors(text), {"notes", "linux", "linux-1", "linux-2"})


class Links(unittest.TestCase):
    # A small tree of documents, and what the check must say of each.
    TREE = {
        "other.md": "# Other\n\n## 安装\n\n### Windows: downloads\n",
        "docs/sub.md": "# Sub\n",
        "LICENSE": "MIT\n",
    }
    # document text, the problems expected (with DOC for the document's name)
    CASES = [
        ("[a file](LICENSE) and [a doc](docs/sub.md)", []),
        ("[missing](NOSUCH.md)", ["DOC: NOSUCH.md: no such file"]),
        ("[heading](other.md#other) [cjk](other.md#安装) [colon](other.md#windows-downloads)", []),
        ("[missing anchor](other.md#installing)", ["DOC: other.md#installing: no such heading"]),
        ("[cjk anchor, wrong](other.md#安装-windows)", ["DOC: other.md#安装-windows: no such heading"]),
        ("# Here\n\n[own heading](#here) [not there](#there)", ["DOC: #there: no such heading"]),
        ("![picture](docs/none.png)", ["DOC: docs/none.png: no such file"]),
        ("[ref]: docs/gone.md", ["DOC: docs/gone.md: no such file"]),
        ("[web](https://example.com/x.md) [mail](mailto:a@example.com)", []),
        ("`[in code](nowhere.md)`\n\n```\n[in a block](nowhere.md)\n```", []),
    ]

    def test_table(self):
        for number, (text, expected) in enumerate(self.CASES):
            with self.subTest(text=text), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**self.TREE, "README.md": text + "\n"})
                self.assertEqual(link_problems(root, "README.md"),
                                 [line.replace("DOC", "README.md") for line in expected], f"case {number}")

    def test_relative_to_the_document(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**self.TREE, "docs/a.md": "[up](../other.md#安装) [here](sub.md) [no](other.md)\n"})
            self.assertEqual(link_problems(root, "docs/a.md"), ["docs/a.md: other.md: no such file"])


class Commands(unittest.TestCase):
    # Two scripts: one that answers --help with its usage (and names another option in its text only),
    # one with no --help, whose text names its options.
    TREE = {
        "scripts/helped": '#!/bin/sh\n# --secret is not in the usage\ncase "$1" in\n'
                          '    -h|--help) echo "usage: scripts/helped [--known]"; exit 0 ;;\nesac\n',
        "scripts/plain": '#!/bin/sh\n# Usage: scripts/plain [--named] RELEASE\n[ "$1" = --named ]\n',
    }
    # document text, the problems expected
    CASES = [
        ("`scripts/helped --known` and `scripts/plain --named trixie`", []),
        ("```sh\nscripts/helped --help\nscripts/plain   # --unknown in a comment\n```", []),
        ("`scripts/helped --secret`", ["README.md: scripts/helped --secret: not an option of the script"]),
        ("`scripts/plain --unknown`", ["README.md: scripts/plain --unknown: not an option of the script"]),
        ("`scripts/missing`", ["README.md: scripts/missing: no such script"]),
        ('`scripts/plain --named "scripts/helped --known" trixie`', []),
        ("```sh\nX=1 scripts/helped --other | tail\n```",
         ["README.md: scripts/helped --other: not an option of the script"]),
        ("scripts/missing in prose is not a command", []),
    ]

    def test_table(self):
        for text, expected in self.CASES:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**self.TREE, "README.md": text + "\n"})
                self.assertEqual(command_problems(root, "README.md"), expected)

    def test_help_or_text(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, self.TREE)
            self.assertEqual(script_options(root, "helped"), ({"--known", "--help"}, True))
            self.assertEqual(script_options(root, "plain"), ({"--named"}, False))


class TheTree(unittest.TestCase):
    def documents(self, patterns):
        found = sorted({os.path.relpath(path, SOURCE) for pattern in patterns
                        for path in glob.glob(os.path.join(SOURCE, pattern))})
        self.assertIn("README.md", found)
        return found

    def test_links(self):
        documents = self.documents(LINKED)
        for name in ["HACKING.md", "docs/debian.md", "docs/apt-repository.md", "docs/windows.md",
                     "docs/crash-reports.md", "docs/ci.md"]:
            self.assertIn(name, documents)
        problems = [line for document in documents for line in link_problems(SOURCE, document)]
        self.assertEqual(problems, [])

    def test_commands(self):
        cache = {}

        def options_of(root, name):
            if name not in cache:
                cache[name] = script_options(root, name)
            return cache[name]

        problems = [line for document in self.documents(COMMANDS)
                    for line in command_problems(SOURCE, document, options_of)]
        self.assertEqual(problems, [])
        without_help = sorted(name for name, (_, helped) in cache.items() if not helped)
        if without_help:
            print("scripts checked by their text, having no --help:", ", ".join(without_help))


if __name__ == "__main__":
    unittest.main(verbosity=2)
