#!/usr/bin/env python3
"""Writes dist/superseded.sha256: the SHA-256 of every earlier version of the
shipped reference texts (the law and case guidance libraries) and Word
export templates as the repository's history holds them, one line per
version in the form of
sha256sum ("<hex>  <path relative to dist/>"). A program folder's copy that is
still byte for byte one of these was never edited there, so the program may
bring it up to date (or remove it, when it is no longer shipped).

Run it after committing a change to a file of those folders, and commit the
list with it.
"""
import hashlib
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["dist/法律法规", "dist/类案指导", "dist/导出模板"]


def git(*args):
    return subprocess.run(["git", "-c", "core.quotepath=false", *args], cwd=ROOT, check=True,
                          capture_output=True).stdout


def main():
    commits = git("log", "--format=%H", "--", *FOLDERS).decode().split()
    lines = set()
    for commit in commits:
        names = git("ls-tree", "-r", "--name-only", "-z", commit, "--", *FOLDERS).decode().split("\0")
        for name in filter(None, names):
            blob = git("show", f"{commit}:{name}")
            digest = hashlib.sha256(blob).hexdigest()
            current = ROOT / name
            if current.is_file() and hashlib.sha256(current.read_bytes()).digest().hex() == digest:
                continue  # the version shipped now
            lines.add(f"{digest}  {name[len('dist/'):]}")
    out = ROOT / "dist" / "superseded.sha256"
    out.write_bytes("".join(line + "\n" for line in sorted(lines, key=lambda l: (l[66:], l[:64]))).encode())
    print(f"{out.relative_to(ROOT)}: {len(lines)} earlier versions")


if __name__ == "__main__":
    main()
