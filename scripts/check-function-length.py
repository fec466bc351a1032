#!/usr/bin/env python3
"""Fails when a function body of the C++ sources is longer than 80 lines.

What is measured: the lines of a body strictly between the line of its opening
brace and the line of its closing brace, blank and comment lines included.
Lines inside a "// clang-format off" ... "// clang-format on" region (both
marker lines included) are not counted: that is where tables are kept. A
function is any brace block that opens at namespace or class level after a
parameter list: free functions, member functions defined in or out of their
class, constructors, and the bodies of GoogleTest's TEST, TEST_F and TEST_P
and of the benchmarks' macros. Lambdas and local classes count as part of the
function they are written in.

Usage: check-function-length.py [FILE...]  (default: the tracked sources of
src, tests, bench, fuzz and tools). Prints one line per offender, longest
first; --list prints every function with its length instead. A file whose
braces do not balance once comments, literals and preprocessor lines are left
out (braces split over #if branches) cannot be measured and fails too.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LIMIT = 80
FOLDERS = ("src", "tests", "bench", "fuzz", "tools")

# What may stand between the closing parenthesis of a parameter list and the
# opening brace of the body.
TRAILING = {"const", "noexcept", "override", "final", "mutable", "volatile", "&", "&&"}
ACCESS = re.compile(r"^\s*(?:(?:public|private|protected)(?:\s+(?:Q_SLOTS|slots))?|Q_SIGNALS|signals)\s*:(?!:)")


def head(what):
    """A function's head up to its first ')'."""
    end = what.find(")")
    return what if end < 0 else what[:end + 1]


def tracked():
    out = subprocess.run(["git", "ls-files", "-z", "--", *FOLDERS], cwd=ROOT, check=True,
                         capture_output=True).stdout
    return [p for p in out.decode("utf-8").split("\0") if p.endswith((".cpp", ".h"))]


def code_only(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked out (line breaks kept, so positions keep their line)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")
                                                         or text[i - 2:i] in ("u8",) or text[i - 1] in "uUL"):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('"' + re.sub(r"[^\n]", " ", text[i + 1:end - 1]) + '"')
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and text[i - 1].isdigit():
                out.append(" ")  # a digit separator: 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def untracked_lines(text):
    """The line numbers (1-based) inside clang-format off/on regions."""
    lines = set()
    off = None
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if stripped.startswith("// clang-format off"):
            off = number
        if off is not None:
            lines.add(number)
        if stripped.startswith("// clang-format on"):
            off = None
    return lines


def without_template_head(s):
    """s without a leading "template <...>" (whose defaults may hold "=")."""
    m = re.match(r"\s*template\s*<", s)
    if not m:
        return s
    depth, i = 1, m.end()
    while i < len(s) and depth:
        depth += {"<": 1, ">": -1}.get(s[i], 0)
        i += 1
    return s[i:]


def declaration(statement):
    """A statement without leading access specifiers and template head."""
    s = re.sub(r"\s+", " ", statement).strip()
    while ACCESS.match(s):
        s = ACCESS.sub("", s).strip()
    return without_template_head(s).strip()


def kind_of(statement):
    """What a brace that opens at namespace or class level opens: "function",
    "scope" (a namespace, a class, extern "C": functions may follow inside) or
    "data" (an enum, an initializer: nothing inside is a function)."""
    s = declaration(statement)
    if re.search(r"\bnamespace\b", s):
        return "scope"
    if re.search(r"\benum\b", s):
        return "data"
    # Assignment outside of parentheses (so not a default argument), and not
    # ==, <=, >=, != or an operator's name.
    flat = re.sub(r"\boperator\s*[^\s(]+\s*\(", "operator(", s)
    while re.search(r"\([^()]*\)", flat):
        flat = re.sub(r"\([^()]*\)", "", flat)
    if re.search(r"(?<![=<>!])=(?!=)", flat):
        return "data"
    tokens = re.findall(r"&&|->|::|[A-Za-z_]\w*|\S", s)
    for i, token in enumerate(tokens):
        if token != ")":
            continue
        after = tokens[i + 1:]
        trailing = 0
        while trailing < len(after) and after[trailing] in TRAILING:
            trailing += 1
        if trailing == len(after) or after[trailing] == "->":
            if ")" not in after:
                return "function"
        elif after[trailing] == ":" and tokens[-1] in (")", "}"):
            return "function"  # after a constructor's initializer list
    if re.search(r"\b(class|struct|union)\b", s) or re.match(r"extern\b", s):
        return "scope"
    return "data"


def functions(text):
    """(first line, body lines, statement) of each function of a source text."""
    code = code_only(text)
    found = []
    stack = []  # (kind, line of the brace, statement)
    statement = []
    paren = 0
    line = 1
    for c in code:
        if c == "\n":
            line += 1
            statement.append(" ")
            continue
        if c == "}" and not stack:
            raise ValueError(f"line {line} closes a brace that was not opened")
        inside = bool(stack) and stack[-1][0] in ("function", "inner", "data")
        if inside:
            if c == "{":
                stack.append(("inner", line, ""))
            elif c == "}":
                kind, start, what = stack.pop()
                if kind == "function":
                    found.append((start, line, what))
                    statement = []
                elif kind == "data" and not (stack and stack[-1][0] in ("function", "inner", "data")):
                    # After a member's {...} in a constructor's initializer list
                    # (or a {} default argument) the statement goes on.
                    if paren or re.search(r"\)[\w\s&]*:(?!:)", "".join(statement)):
                        statement += list("{}")
                    else:
                        statement = []
            continue
        if c == "(":
            paren += 1
        elif c == ")":
            paren = max(0, paren - 1)
        if c == "{":
            what = "".join(statement)
            kind = "data" if paren else kind_of(what)
            stack.append((kind, line, declaration(what)))
            if kind != "data":
                statement = []
        elif c == "}":
            if stack:
                stack.pop()
            statement = []
        elif c == ";":
            statement = []
        else:
            statement.append(c)
    if stack:
        raise ValueError(f"the brace of line {stack[-1][1]} is not closed")
    return found


def measure(path, text):
    skipped = untracked_lines(text)
    result = []
    for start, end, what in functions(text):
        body = [n for n in range(start + 1, end) if n not in skipped]
        result.append((len(body), start, what))
    return result


def main(argv):
    listing = "--list" in argv
    paths = [a for a in argv if a != "--list"] or tracked()
    offenders = []
    for path in paths:
        text = (ROOT / path).read_text(encoding="utf-8")
        try:
            measured = measure(path, text)
        except ValueError as e:
            # Braces split over #if branches, say: the file cannot be measured.
            print(f"{path}: {e}", file=sys.stderr)
            offenders.append((0, path, 0, ""))
            continue
        for length, start, what in measured:
            if listing:
                print(f"{length:5} {path}:{start}: {what[:100]}")
            elif length > LIMIT:
                offenders.append((length, path, start, what))
    for length, path, start, what in sorted(offenders, key=lambda o: (-o[0], o[1], o[2])):
        if not length:
            continue
        print(f"{path}:{start}: a function body of {length} lines (at most {LIMIT}): {what[:100]}",
              file=sys.stderr)
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
