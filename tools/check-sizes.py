#!/usr/bin/python3
"""Finds the product's sources and functions too long to read as one piece.

A source of the product (a C++ file outside tests/, bench/ and tools/) holds at most 1,000 lines,
and a function defined in it at most 120, counted from the line of its name to its closing brace.
A lambda counts with the function it stands in; one at namespace scope, in a variable's
initializer, is data and not counted.

Usage: tools/check-sizes.py [ROOT]   (default: the tree this script sits in)

The sources are the ones git knows below ROOT (tracked, or new and not ignored) when ROOT is the
top of a git work tree, else every C++ file below it. Prints each finding as
`file:line: name is N lines (at most 120)` or `file: N lines (at most 1000)` and exits 1 when there
is one, 2 when a source cannot be read (its braces do not pair up).

Why tokens and not a full parse: a function's extent needs only the source's own braces, and
parsing every source with its headers (Qt Widgets) would take libclang minutes. The tokens come
from libclang's lexer (tools/cpptokens.py), so braces in strings, raw strings, characters and
comments are never counted; preprocessor lines are left out.
"""
import os
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpptokens import MISSING, cindex, closing, lex  # noqa: E402
from treesources import tree_sources  # noqa: E402

MAX_SOURCE_LINES = 1000
MAX_FUNCTION_LINES = 120
NOT_PRODUCT = ("tests", "bench", "tools", "build")
EXTENSIONS = (".cpp", ".h", ".c")

CLASS_KEYS = {"class", "struct", "union"}
# What may stand before a class key in a head that opens a class body.
CLASS_PREFIX = {"typedef", "static", "const", "constexpr", "inline", "extern", "friend"}
# Words that end a class's access section (`public:`, `private slots:`).
ACCESS = {"public", "protected", "private", "signals", "slots", "Q_SIGNALS", "Q_SLOTS"}


class Unreadable(Exception):
    pass


def strip_prefix(head):
    """The head without its template clauses and attributes."""
    while head:
        if head[0].text == "template" and len(head) > 1 and head[1].text == "<":
            depth, i = 0, 1
            while i < len(head):
                text = head[i].text
                if text in "([{":
                    i = closing(head, i)
                elif text == "<":
                    depth += 1
                elif text in (">", ">>"):
                    depth -= len(text)
                    if depth <= 0:
                        break
                i += 1
            head = head[i + 1:]
        elif head[0].text == "[" and len(head) > 1 and head[1].text == "[":
            head = head[closing(head, 0) + 1:]
        else:
            return head
    return head


def classify(head):
    """What the brace after `head` opens: a `scope` (namespace, class, `extern "C"`), a `function`
    body (with the index of the head's first parenthesis), or `data` (an initializer, an enum)."""
    head = strip_prefix(head)
    texts = [t.text for t in head]
    if not texts:
        return "data", None
    if texts[0] == "namespace" or texts[:2] == ["inline", "namespace"]:
        return "scope", None
    if texts[0] == "extern" and len(head) == 2 and head[1].literal:
        return "scope", None
    key = 0
    while key < len(texts) and texts[key] in CLASS_PREFIX:
        key += 1
    if key < len(texts) and texts[key] == "enum":
        return "data", None
    if key < len(texts) and texts[key] in CLASS_KEYS:
        return "scope", None
    for i, text in enumerate(texts):
        if text == "=" and (i == 0 or texts[i - 1] != "operator"):
            return "data", None
        if text == "(":
            return "function", i
    return "data", None


def qualified_name(head, paren):
    """The name before a function's parameters: `CHalyxDialer::Create`, `operator==`."""
    i = paren - 1
    if i > 0 and head[i - 1].text == "operator":
        i -= 1
    elif i > 1 and head[i].text == ")" and head[i - 2].text == "operator":
        i -= 2  # operator()
    start = i
    while start > 0 and head[start - 1].text in ("::", "~"):
        start -= 1
        if start > 0 and head[start - 1].identifier:
            start -= 1
    return "".join(t.text for t in head[start:paren]) or "(function)"


def in_initializers(head, paren):
    """Whether a head that holds a function's parameters goes on into a constructor's member
    initializers (`Pane::Pane(Host& host) : host_{host}`): their braces open no body."""
    end = closing(head, paren)
    return any(t.text == ":" for t in head[end + 1:])


def functions(tokens, lo, hi, found):
    """Adds (name, first line, last line) of each function defined in tokens[lo:hi], a namespace's
    or a class's body."""
    head, i = lo, lo
    while i < hi:
        text = tokens[i].text
        if text == ";":
            head = i + 1
        elif text == ":" and i > head and all(t.text in ACCESS for t in tokens[head:i]):
            head = i + 1
        elif text in ("(", "["):
            i = closing(tokens, i)
        elif text == "{":
            end = closing(tokens, i)
            part = tokens[head:i]
            kind, paren = classify(part)
            stripped = strip_prefix(part)
            if kind == "function" and in_initializers(stripped, paren):
                before = tokens[i - 1]
                if before.identifier or before.text == ">":
                    i = end + 1  # a member's braced initializer: the body is still to come
                    continue
            if kind == "scope":
                functions(tokens, i + 1, end, found)
            elif kind == "function":
                found.append((qualified_name(stripped, paren), stripped[paren].line,
                              tokens[end].line))
            i = end
            head = end + 1
        i += 1


def paired(tokens):
    """Raises Unreadable unless every brace of the source is closed once."""
    depth = 0
    for token in tokens:
        depth += {"{": 1, "}": -1}.get(token.text, 0)
        if depth < 0:
            raise Unreadable(f"line {token.line}: a closing brace without its opening one")
    if depth:
        raise Unreadable("a brace that is never closed")


def check_source(root, path):
    """The findings of one source, or the reason it cannot be read."""
    full = os.path.join(root, path)
    with open(full, encoding="utf-8", errors="replace") as stream:
        lines = stream.read().count("\n")
    findings = []
    if lines > MAX_SOURCE_LINES:
        findings.append(f"{path}: {lines} lines (at most {MAX_SOURCE_LINES})")
    tokens = lex(full)
    found = []
    try:
        paired(tokens)
        functions(tokens, 0, len(tokens), found)
    except Unreadable as error:
        return findings, f"{path}: cannot be read: {error}"
    for name, first, last in found:
        length = last - first + 1
        if length > MAX_FUNCTION_LINES:
            findings.append(f"{path}:{first}: {name} is {length} lines "
                            f"(at most {MAX_FUNCTION_LINES})")
    return findings, ""


def product_sources(root):
    """The product's C++ sources below `root`, relative to it."""
    return tree_sources(root, EXTENSIONS, NOT_PRODUCT)


def main(argv):
    if len(argv) > 2 or len(argv) == 2 and argv[1].startswith("-"):
        print("usage: tools/check-sizes.py [ROOT]", file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(__file__), "..")
    if cindex is None:
        print(f"check-sizes: {MISSING}", file=sys.stderr)
        return 2
    sources = product_sources(root)
    with ProcessPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        results = list(pool.map(check_source, [root] * len(sources), sources, chunksize=16))
    findings = [f for found, _ in results for f in found]
    unreadable = [error for _, error in results if error]
    for line in findings + unreadable:
        print(line)
    print(f"check-sizes: {len(sources)} sources, {len(findings)} too long, "
          f"{len(unreadable)} unreadable")
    if unreadable:
        return 2
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
