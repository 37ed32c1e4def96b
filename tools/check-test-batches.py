#!/usr/bin/python3
"""Finds what one test source can do to another once they share a unity batch.

The test sources of an executable are compiled a batch at a time, each batch one translation unit,
and where the batch boundaries fall moves whenever a source is added. So this looks for what would
go wrong whatever the boundaries are:
  - a `using namespace X;` at file scope (or in the unnamed namespace, which every source of a
    batch shares): it reaches every later source of the batch. A directive inside a named
    namespace is found only where another source of the same executable opens that namespace too.
  - a name with internal linkage (in the unnamed namespace, `static`, or a namespace-scope
    constant) declared by two sources of one executable: a type, a variable or constant, or a
    function with the same parameters. Functions with other parameters are overloads (the
    GoogleTest printers `PrintTo` and `operator<<` of each source's own row types are meant to be).
    A type alias (`using Lines = ...;`, at any namespace scope: it has no linkage, only the batch
    brings two together) is found only where it names another type than the other source's.

Usage: tools/check-test-batches.py [BUILD_DIR]   (default: build/default)

The executables and their sources are read from BUILD_DIR/compile_commands.json, which every
configured build writes: an entry's object path names its target (`CMakeFiles/<target>.dir/`), and
a unity entry's file lists its sources as `#include` lines. Only targets built under BUILD_DIR/tests
are checked. Prints each finding as `file:line: name also in other-file:line (executable)` and exits
1 when there is one, 2 when it cannot read the build.

Why tokens and not a full parse: parsing a test source with its headers (Qt Widgets, GoogleTest, the
test exchange) takes libclang seconds, so the test command would wait minutes for two hundred
sources. What this check needs is only what each source itself declares at namespace scope, which
the source's own tokens show without its headers. libclang's lexer gives those tokens as the
compiler sees them (comments, string and raw string literals, digit separators, line splices), so
the reading below works on C++ tokens rather than on text patterns.
"""
import json
import os
import re
import shlex
import sys
from concurrent.futures import ProcessPoolExecutor
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpptokens import MISSING, Token, cindex, closing, lex  # noqa: E402

# Namespaces whose directive can capture no name of a test: they hold only literal operators, and
# suffixes without a leading underscore are reserved to the standard library.
HARMLESS_NAMESPACES = re.compile(r"^(::)?std::(literals(::\w+_literals)?|\w+_literals)$")

CLASS_KEYS = {"class", "struct", "union", "enum"}
# Words that may stand before `(` in a declaration head without naming what is declared.
NOT_DECLARATOR = {
    "decltype", "alignas", "noexcept", "sizeof", "alignof", "__attribute__", "requires",
    "explicit", "static_assert", "__declspec", "throw",
}
SPECIFIERS = {
    "static", "inline", "constexpr", "consteval", "constinit", "const", "volatile", "extern",
    "thread_local", "mutable", "virtual", "friend", "typename", "unsigned", "signed",
}
MACRO_NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")


@dataclass
class Name:
    key: str  # the name with the named namespaces around it: `a::b::helper`
    kind: str  # function, type, variable, enumerator, namespace alias
    line: int
    signature: str = ""  # a function's parameter types, an alias's target


@dataclass
class Directive:
    target: str
    line: int
    scope: str  # the named namespace it stands in ("" at file scope)


@dataclass
class SourceFacts:
    path: str
    names: list = field(default_factory=list)
    directives: list = field(default_factory=list)
    namespaces: dict = field(default_factory=dict)  # named namespace opened -> first line
    error: str = ""


# ---------------------------------------------------------------------------------------------
# Tokens (read by tools/cpptokens.py)


def top_level(tokens, angles=False):
    """Yields (index, token) of the tokens outside any bracket (and, with `angles`, outside any
    template argument list)."""
    depth, angle, i = 0, 0, 0
    while i < len(tokens):
        text = tokens[i].text
        if text == "operator" and i + 1 < len(tokens):
            # An operator's name is no bracket: `operator()`, `operator[]`, `operator<`.
            following = tokens[i + 1].text
            length = 3 if following in ("(", "[") else 2
            if depth == 0 and angle <= 0:
                for j in range(i, min(i + length, len(tokens))):
                    yield j, tokens[j]
            i += length
            continue
        if text in ("(", "[", "{"):
            if depth == 0 and angle <= 0:
                yield i, tokens[i]
            depth += 1
        elif text in (")", "]", "}"):
            depth -= 1
        elif angles and depth == 0 and text == "<" and i > 0 and (
                tokens[i - 1].identifier or tokens[i - 1].text == "template"):
            angle += 1
        elif angles and depth == 0 and angle > 0 and text in (">", ">>"):
            angle -= len(text)
        elif depth == 0 and angle <= 0:
            yield i, tokens[i]
        i += 1


def strip_prefix(head):
    """Drops a template header, attributes and `alignas` from the front of a declaration."""
    while head:
        if head[0].text == "template" and len(head) > 1 and head[1].text == "<":
            depth = 0
            for i in range(1, len(head)):
                if head[i].text == "<":
                    depth += 1
                elif head[i].text in (">", ">>"):
                    depth -= len(head[i].text)
                    if depth <= 0:
                        break
            head = head[i + 1:]
        elif head[0].text == "[" and len(head) > 1 and head[1].text == "[":
            head = head[closing(head, 0) + 1:]
        elif head[0].text in ("alignas", "__attribute__") and len(head) > 1 and head[1].text == "(":
            head = head[closing(head, 1) + 1:]
        else:
            return head
    return head


# ---------------------------------------------------------------------------------------------
# Declarations at namespace scope


class Reader:
    def __init__(self, path, tokens):
        self.facts = SourceFacts(path)
        self.tokens = tokens
        # Each open block: ("named", name), ("unnamed", "") or ("linkage", "").
        self.scopes = []

    def scope_path(self):
        return "::".join(name for kind, name in self.scopes if kind == "named")

    def in_unnamed(self):
        return any(kind == "unnamed" for kind, _ in self.scopes)

    def add(self, name, kind, line, internal, signature=""):
        if not internal or not name or "::" in name:
            return
        path = self.scope_path()
        key = f"{path}::{name}" if path else name
        self.facts.names.append(Name(key, kind, line, signature))

    def read(self):
        tokens, i = self.tokens, 0
        while i < len(tokens):
            text = tokens[i].text
            if text == "}":
                if self.scopes:
                    self.scopes.pop()
                i += 1
            elif text == ";":
                i += 1
            else:
                i = self.declaration(i)
        return self.facts

    def declaration(self, start):
        tokens = self.tokens
        first = tokens[start]
        # A macro used as a declaration: TEST(...) { ... }, Q_DECLARE_METATYPE(...), and the like.
        if first.identifier and MACRO_NAME.match(first.text) and start + 1 < len(tokens) \
                and tokens[start + 1].text == "(":
            end = closing(tokens, start + 1) + 1
            if end < len(tokens) and tokens[end].text == "{":
                return closing(tokens, end) + 1
            if end < len(tokens) and tokens[end].text == ";":
                return end + 1
            return end
        depth, i = 0, start
        while i < len(tokens):
            text = tokens[i].text
            if text in ("(", "["):
                depth += 1
            elif text in (")", "]"):
                depth -= 1
            elif depth == 0 and text == ";":
                self.simple(tokens[start:i], None)
                return i + 1
            elif depth == 0 and text == "{":
                return self.braced(start, i)
            elif depth == 0 and text == "}":
                # A stray close ends the declaration; the loop above closes the block.
                self.simple(tokens[start:i], None)
                return i
            i += 1
        return i

    def braced(self, start, brace):
        tokens = self.tokens
        head = tokens[start:brace]
        words = [t.text for t in head]
        if "namespace" in words[:2] and "=" not in words:
            name = "".join(w for w in words[words.index("namespace") + 1:] if w != "inline")
            if not name:
                self.scopes.append(("unnamed", ""))
            else:
                # `namespace a::b {` is one block, closed by one brace.
                outer = self.scope_path()
                self.scopes.append(("named", name))
                parts = name.split("::")
                for count in range(1, len(parts) + 1):
                    path = "::".join(([outer] if outer else []) + parts[:count])
                    self.facts.namespaces.setdefault(path, head[0].line)
            return brace + 1
        if words[:1] == ["extern"] and len(head) == 2 and head[1].literal:
            self.scopes.append(("linkage", ""))
            return brace + 1
        end = closing(tokens, brace)
        stripped = strip_prefix(head)
        top = [t.text for _, t in top_level(stripped, angles=True)]
        before_initializer = top[:top.index("=")] if "=" in top else top
        if any(w in CLASS_KEYS for w in before_initializer) and "(" not in top:
            return self.class_definition(stripped, brace, end)
        if "=" in top or "(" not in top:
            # An initializer in braces (`Row kRows[] = {...}`, `Clock clock{...}`) or a lambda's
            # body: the declaration goes on to its `;`.
            semicolon = self.next_semicolon(end + 1)
            self.simple(tokens[start:semicolon], None)
            return semicolon + 1
        self.simple(head, "body")
        return end + 1

    def next_semicolon(self, i):
        tokens, depth = self.tokens, 0
        while i < len(tokens):
            text = tokens[i].text
            if text in ("(", "[", "{"):
                depth += 1
            elif text in (")", "]", "}"):
                depth -= 1
            elif depth == 0 and text == ";":
                return i
            i += 1
        return i

    def class_definition(self, head, brace, end):
        words = [t.text for t in head]
        internal = self.in_unnamed()
        key_at = next(i for i, w in enumerate(words) if w in CLASS_KEYS)
        after = head[key_at + 1:]
        if after and after[0].text in ("class", "struct"):
            after = after[1:]
        after = strip_prefix(after)
        if after and after[0].identifier and not (len(after) > 1 and after[1].text in ("::", "<")):
            self.add(after[0].text, "type", after[0].line, internal)
        scoped = len(head) > key_at + 1 and head[key_at + 1].text in ("class", "struct")
        if words[key_at] == "enum" and not scoped:
            self.enumerators(brace, end, internal)
        # Declarators after the body: `struct { ... } const kRows[] = {...};`
        semicolon = self.next_semicolon(end + 1)
        tail = self.tokens[end + 1:semicolon]
        if tail:
            # The unnamed type stands in as a word, so the declarator is never taken for the type.
            self.variables(list(head[:key_at]) + [Token("T", 0, True, False)] + tail)
        return semicolon + 1

    def enumerators(self, brace, end, internal):
        expect = True
        for _, token in top_level(self.tokens[brace + 1:end]):
            if expect and token.identifier:
                self.add(token.text, "enumerator", token.line, internal)
            expect = token.text == ","

    def simple(self, head, body):
        head = strip_prefix(head)
        if not head:
            return
        words = [t.text for t in head]
        if words[0] == "using":
            if len(words) > 1 and words[1] == "namespace":
                self.facts.directives.append(
                    Directive("".join(words[2:]), head[0].line, self.scope_path()))
            elif len(words) > 2 and words[2] == "=":
                self.add(words[1], "alias", head[1].line, True, " ".join(words[3:]))
            return
        if words[0] == "namespace" and "=" in words:
            at = words.index("=")
            self.add("".join(words[1:at]), "namespace alias", head[0].line, True,
                     "".join(words[at + 1:]))
            return
        # An assertion, an explicit instantiation, or a name of the whole program.
        if words[0] in ("static_assert", "template", "extern"):
            return
        if words[0] == "typedef":
            name = self.typedef_name(head[1:])
            if name:
                self.add(name.text, "alias", name.line, True,
                         " ".join(t.text for t in head[1:] if t is not name))
            return
        if any(w in CLASS_KEYS for w in words[:2]) and len(head) <= 3:
            return  # a type named ahead of its definition
        if body == "body":
            self.function(head, internal=self.in_unnamed() or "static" in words)
        else:
            self.variables(head)

    @staticmethod
    def typedef_name(tokens):
        parens = parameter_lists(tokens)
        if parens:
            # `typedef void (*Callback)(int);`: the name is inside the first parentheses.
            inner = [t for t in tokens[parens[0] + 1:closing(tokens, parens[0])] if t.identifier]
            return inner[0] if inner else None
        names = [t for _, t in top_level(tokens, angles=True) if t.identifier]
        return names[-1] if names else None

    def function(self, head, internal):
        parens = parameter_lists(head)
        if not parens:
            return
        at = parens[0]
        name = self.declarator_before(head, at)
        if name is None:
            return
        params = head[at + 1:closing(head, at)]
        self.add(name[0], "function", name[1], internal, parameter_types(params))

    def declarator_before(self, head, paren):
        """The name that a `(` at `paren` follows: `helper`, `operator==`; None where qualified."""
        words = [t.text for t in head[:paren]]
        if "operator" in words:
            at = words.index("operator")
            if at > 0 and words[at - 1] == "::":
                return None
            return "operator" + "".join(words[at + 1:]), head[at].line
        if paren == 0:
            return None
        before = head[paren - 1]
        if not before.identifier or before.text in NOT_DECLARATOR:
            return None
        if paren >= 2 and head[paren - 2].text == "::":
            return None
        return before.text, before.line

    def variables(self, head):
        words = [t.text for t in head]
        specifiers = set(words) & SPECIFIERS
        internal = self.in_unnamed() or "static" in specifiers
        for number, declarator in enumerate(split_declarators(head)):
            if not declarator:
                continue
            parens = parameter_lists(declarator, also="=")
            if parens and declarator[parens[0]].text == "(":
                paren = parens[0]
                named = self.declarator_before(declarator, paren)
                if named is None:
                    # `void (*handler)(int)`: the name is inside the first parentheses.
                    inner = [t for t in declarator[paren + 1:closing(declarator, paren)]
                             if t.identifier]
                    if inner and paren > 0 and not declarator[paren - 1].identifier:
                        self.add(inner[0].text, "variable", inner[0].line,
                                 internal or self.constant(head, inner[0]))
                    continue
                arguments = declarator[paren + 1:closing(declarator, paren)]
                if are_arguments(arguments):
                    self.add(named[0], "variable", named[1],
                             internal or self.constant(head, declarator[paren - 1]))
                else:
                    self.add(named[0], "function", named[1], internal,
                             parameter_types(arguments))
                continue
            end = parens[0] if parens else len(declarator)
            names = [(i, t) for i, t in top_level(declarator[:end], angles=True)
                     if t.identifier and t.text not in SPECIFIERS]
            # The first declarator also holds the type: a lone word there is no declaration.
            if names and (number > 0 or len(declarator[:end]) > 1):
                at, name = names[-1]
                if at > 0 and declarator[at - 1].text == "::":
                    continue  # a member or another namespace's variable, defined here
                self.add(name.text, "variable", name.line, internal or self.constant(head, name))

    @staticmethod
    def constant(head, name):
        """Whether a namespace-scope variable is const itself, and so of internal linkage."""
        words = []
        for token in head:
            if token is name:
                break
            words.append(token.text)
        if "extern" in words or "inline" in words:
            return False
        if "constexpr" in words:
            return True
        pointer = max((i for i, w in enumerate(words) if w in ("*", "&", "&&")), default=-1)
        return "const" in words[pointer + 1:]


def parameter_lists(head, also=""):
    """Where the top-level `(` of a declaration stand (and `also`), less an `operator()`'s own."""
    return [i for i, t in top_level(head, angles=True)
            if (t.text == "(" or t.text == also) and not (i > 0 and head[i - 1].text == "operator")]


def are_arguments(group):
    """Whether `name(...)` without a body constructs a variable rather than declares a function:
    its parentheses hold values (a literal, an expression, a lone name) where a parameter list
    holds types. A lone name could be either; a constant made from another
    (`const QRect kInner(kOuter);`) is what a test writes, a prototype naming only a type is not."""
    if not group:
        return False
    for piece in split_declarators(group):
        if any(t.literal or t.text in (".", "->", "+", "-", "/", "{") for t in piece):
            return True
        if len(piece) == 1 and piece[0].identifier:
            return True
    return False


def split_declarators(head):
    """`int a = 1, b[2] = {}` -> the tokens of each declarator, the shared specifiers with the
    first."""
    cuts = [i for i, t in top_level(head, angles=True) if t.text == ","]
    if not cuts:
        return [head]
    pieces, start = [], 0
    for cut in cuts + [len(head)]:
        pieces.append(head[start:cut])
        start = cut + 1
    return pieces


def parameter_types(params):
    """A function's parameter list without names and default arguments: `(int, const Row&)`."""
    if not params or [t.text for t in params] == ["void"]:
        return "()"
    types = []
    for param in split_declarators(params):
        words = [t.text for _, t in top_level(param, angles=True)]
        if "=" in words:
            param = param[:next(i for i, t in top_level(param, angles=True) if t.text == "=")]
        texts = [t.text for t in param]
        named = (len(param) > 1 and param[-1].identifier and texts[-2] != "::"
                 and any(t.identifier or t.text in TYPE_WORDS for t in param[:-1]
                         if t.text not in ("const", "volatile")))
        types.append(" ".join(texts[:-1] if named else texts))
    return "(" + ", ".join(types) + ")"


TYPE_WORDS = {"void", "bool", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "short", "int",
              "long", "float", "double", "auto", "unsigned", "signed"}


def read_source(path):
    try:
        return Reader(path, lex(path)).read()
    except Exception as error:  # a source this cannot read is a finding of its own, not a crash
        facts = SourceFacts(path)
        facts.error = f"{type(error).__name__}: {error}"
        return facts


# ---------------------------------------------------------------------------------------------
# The build


def object_target(entry):
    output = entry.get("output")
    if not output:
        arguments = entry.get("arguments") or shlex.split(entry.get("command", ""))
        output = next((arguments[i + 1] for i, a in enumerate(arguments[:-1]) if a == "-o"), "")
    match = re.search(r"(?:^|/)CMakeFiles/([^/]+)\.dir/", output)
    if not match:
        return None, output
    return match.group(1), output


UNITY_FILE = re.compile(r"/CMakeFiles/[^/]+\.dir/Unity/unity_\d+_(cxx|c)\.(cxx|c)$")
UNITY_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def test_targets(build):
    """{target: [source, ...]} in the order the sources are batched."""
    database = os.path.join(build, "compile_commands.json")
    with open(database, encoding="utf-8") as stream:
        entries = json.load(stream)
    build_real = os.path.realpath(build)
    targets = {}
    for entry in entries:
        target, output = object_target(entry)
        if target is None:
            continue
        directory = entry.get("directory", build)
        output = os.path.normpath(os.path.join(directory, output))
        if not os.path.realpath(output).startswith(os.path.join(build_real, "tests") + os.sep):
            continue
        path = os.path.normpath(os.path.join(directory, entry["file"]))
        if UNITY_FILE.search(path):
            with open(path, encoding="utf-8") as stream:
                sources = UNITY_INCLUDE.findall(stream.read())
            order = int(re.search(r"unity_(\d+)_", path).group(1))
        else:
            sources, order = [path], 1 << 30
        # Sources the build writes itself (Qt's meta-object code) are no test's own.
        sources = [os.path.normpath(os.path.join(os.path.dirname(path), s)) for s in sources]
        sources = [s for s in sources
                   if not os.path.realpath(s).startswith(build_real + os.sep)]
        targets.setdefault(target, []).append((order, sources))
    return {target: [s for _, group in sorted(groups, key=lambda g: g[0]) for s in group]
            for target, groups in sorted(targets.items())}


# ---------------------------------------------------------------------------------------------
# Findings


def conflict(a, b):
    if a.kind == "function" and b.kind == "function":
        return a.signature == b.signature
    # A type or namespace may be named again by an alias to the very same thing.
    for kind in ("alias", "namespace alias"):
        if a.kind == kind and b.kind == kind:
            return a.signature != b.signature
    return True


def findings(target, sources, facts):
    found = []
    first_seen = {}  # key -> [(source, Name), ...] of earlier sources
    opened = {}  # named namespace -> [(source, line), ...]
    for source in sources:
        for path, line in facts[source].namespaces.items():
            opened.setdefault(path, []).append((source, line))
    for source in sources:
        own = facts[source]
        if own.error:
            found.append((source, 0, f"cannot be read ({own.error}) ({target})"))
        seen_here = set()
        for name in own.names:
            if name.key in seen_here:
                continue
            earlier = next(((other, prior) for other, prior in first_seen.get(name.key, [])
                            if conflict(name, prior)), None)
            if earlier:
                other, prior = earlier
                seen_here.add(name.key)
                found.append((source, name.line,
                              f"{name.key} also in {shown(other)}:{prior.line} ({target})"))
        for name in own.names:
            first_seen.setdefault(name.key, [])
            if all(other != source or prior.signature != name.signature
                   for other, prior in first_seen[name.key]):
                first_seen[name.key].append((source, name))
        for directive in own.directives:
            if HARMLESS_NAMESPACES.match(directive.target):
                continue
            if not directive.scope:
                found.append((source, directive.line,
                              f"using namespace {directive.target} at file scope reaches every "
                              f"later source of its batch ({target})"))
                continue
            others = [(other, line) for other, line in opened.get(directive.scope, [])
                      if other != source]
            if others:
                other, line = others[0]
                found.append((source, directive.line,
                              f"using namespace {directive.target} in namespace "
                              f"{directive.scope}, also opened in {shown(other)}:{line} "
                              f"({target})"))
    return found


def shown(path):
    relative = os.path.relpath(path)
    return path if relative.startswith("..") else relative


def main(argv):
    if len(argv) > 2 or len(argv) == 2 and argv[1].startswith("-"):
        print("usage: tools/check-test-batches.py [BUILD_DIR]", file=sys.stderr)
        return 2
    build = argv[1] if len(argv) == 2 else "build/default"
    if cindex is None:
        print(f"check-test-batches: {MISSING}", file=sys.stderr)
        return 2
    try:
        targets = test_targets(build)
    except (OSError, ValueError, KeyError) as error:
        print(f"check-test-batches: cannot read the build {build}: {error}", file=sys.stderr)
        return 2
    sources = sorted({s for group in targets.values() for s in group})
    print(f"check-test-batches: {len(targets)} test targets, {len(sources)} sources, "
          f"from {os.path.join(build, 'compile_commands.json')}")
    if not targets:
        print(f"check-test-batches: the build {build} has no test targets", file=sys.stderr)
        return 2
    with ProcessPoolExecutor(max_workers=min(2, os.cpu_count() or 1)) as pool:
        facts = dict(zip(sources, pool.map(read_source, sources, chunksize=8)))
    found = []
    for target, group in targets.items():
        found.extend(findings(target, group, facts))
    for source, line, text in sorted(set(found)):
        print(f"{shown(source)}:{line}: {text}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
