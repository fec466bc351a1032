#!/usr/bin/env python3
"""Fails when a source comment or a document names a file of the repository
that does not exist (a file moved or renamed without its mentions).

A mention is a path with a known file extension: either from the repository's
root (src/core/database.h, scripts/build.sh, docs/glossary.md) or below src/
(core/database.h, printing/ui/printpreviewdialog.cpp), or a source file's name
alone (database.cpp), which some file of the tree must have. The README's
table of benchmarks must also have a row for every bench/<name>.cpp. Paths of the program
folder (sys/dwsz.ini ...) are not checked: they name files of an installation.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
AREAS = "core|app|admin|authoring|documents|library|office|printing|records|subjects|cli"
TOP = "src|tests|bench|fuzz|scripts|docs|packaging|dist|\\.ci"
EXT = "cpp|h|sh|py|md|cmake|txt|xml|desktop|svg|xsd"
MENTION = re.compile(
    r"(?<![\w./-])((?:(?:%s)/|(?:%s)(?:/ui)?/)[\w.+/-]*\.(?:%s))(?![\w/])" % (TOP, AREAS, EXT))
# A source file named alone ("see headerpane_values.cpp"): some file of the tree has that name.
BARE = re.compile(r"(?<![\w./-])([a-z0-9_]+\.(?:cpp|h))(?![\w/])")


def tracked():
    out = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True, capture_output=True).stdout
    return [p for p in out.decode("utf-8").split("\0") if p]


def comment_text(path, text):
    """The comments of a source file; the whole text of a document."""
    if path.endswith((".cpp", ".h")):
        parts = re.findall(r"//[^\n]*|/\*.*?\*/", text, flags=re.S)
        return "\n".join(parts)
    if path.endswith((".sh", ".py", ".cmake")) or path.endswith("CMakeLists.txt"):
        return "\n".join(line for line in text.splitlines() if line.lstrip().startswith("#"))
    return text


def exists(mention):
    if "*" in mention or "<" in mention:
        return True
    return (ROOT / mention).exists() or (ROOT / "src" / mention).exists() or (ROOT / "tests" / mention).exists()


def main():
    files = tracked()
    checked = [p for p in files if p.endswith((".cpp", ".h", ".md", ".sh", ".py", ".cmake")) or
               p.endswith("CMakeLists.txt")]
    names = {pathlib.PurePosixPath(p).name for p in files}
    missing = []
    for path in checked:
        try:
            text = (ROOT / path).read_text(encoding="utf-8")
        except (UnicodeDecodeError, FileNotFoundError):
            continue
        for lineno, line in enumerate(comment_text(path, text).splitlines(), 1):
            for m in MENTION.finditer(line):
                mention = m.group(1).rstrip(".")
                if not exists(mention):
                    missing.append(f"{path}: names {mention}, which does not exist")
            for m in BARE.finditer(MENTION.sub(" ", line)):
                if m.group(1) not in names:
                    missing.append(f"{path}: names {m.group(1)}, which no file of the tree has")
    # The README's table of benchmarks has a row for every benchmark.
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    for path in files:
        if re.fullmatch(r"bench/\w+\.cpp", path):
            name = "bench_" + pathlib.PurePosixPath(path).stem
            if f"| `{name}` |" not in readme:
                missing.append(f"README.md: the table of benchmarks has no row for {name}")
    for line in sorted(set(missing)):
        print(line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
