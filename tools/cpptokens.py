"""A C++ source's own tokens, read with libclang's lexer, for the build's checks that read sources
without compiling them (tools/check-test-batches.py, tools/check-sizes.py).

Only the main file is lexed and its #includes are not followed, so a source costs milliseconds.
libclang's lexer gives the tokens as the compiler sees them (comments, string and raw string
literals, digit separators, line splices), so the checks work on C++ tokens rather than on text
patterns.
"""
from dataclasses import dataclass

try:
    import clang.cindex as cindex
except ImportError:
    cindex = None

SINGLE_FILE_PARSE = 0x400

MISSING = "needs libclang's Python binding (Debian: python3-clang-14)"


@dataclass
class Token:
    text: str
    line: int
    identifier: bool
    literal: bool


def lex(path):
    """The source's tokens without comments and preprocessor directives."""
    index = cindex.Index.create()
    unit = index.parse(path, args=["-x", "c++", "-std=c++20"], options=SINGLE_FILE_PARSE)
    with open(path, encoding="utf-8", errors="replace") as stream:
        lines = stream.read().split("\n")
    kinds = cindex.TokenKind
    tokens, directive_lines, last_line = [], set(), 0
    for token in unit.get_tokens(extent=unit.cursor.extent):
        if token.kind == kinds.COMMENT:
            continue
        line = token.location.line
        if token.spelling == "#" and line != last_line:
            # A directive runs to the end of its line and of every line it splices on.
            end = line
            while end <= len(lines) and lines[end - 1].rstrip().endswith("\\"):
                end += 1
            directive_lines.update(range(line, end + 1))
        last_line = line
        if line in directive_lines:
            continue
        tokens.append(Token(token.spelling, line, token.kind == kinds.IDENTIFIER,
                            token.kind == kinds.LITERAL))
    return tokens


def closing(tokens, start):
    """The index of the bracket that closes the one at `start`."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = []
    for i in range(start, len(tokens)):
        text = tokens[i].text
        if text in pairs:
            stack.append(pairs[text])
        elif stack and text == stack[-1]:
            stack.pop()
            if not stack:
                return i
    return len(tokens) - 1
