#!/usr/bin/env python3
"""Rewrites the JSON files under assets/ in the one layout they all share.

  scripts/format_assets.py            rewrite every file that is not in the layout
  scripts/format_assets.py --check    only name them (exit 1 when there are any)
  scripts/format_assets.py FILE...    the same for the files named

The layout: two spaces per level; an object or list that fits on its line (at most
120 columns) is written on it, as { "a": 1, "b": [0, 1] }; one that does not has
its members on the lines below, as many side by side as fit. Numbers and texts are kept exactly as written, and so are
comments (// to the end of the line, or /* ... */): a comment stands on its own
line before the member it is written before, which keeps its object open.
"""
import os
import sys

WIDTH = 120
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


class FormatError(Exception):
    pass


class Node:
    def __init__(self, kind, value, comments):
        self.kind = kind  # "object", "array" or "atom"
        self.value = value  # members [(key text, Node)], elements [Node], or the atom's text
        self.comments = comments  # comments written before it
        self.trailing = []  # comments after the last member, before the closing bracket


class Parser:
    def __init__(self, text):
        self.text = text
        self.at = 0

    def fail(self, what):
        line = self.text.count("\n", 0, self.at) + 1
        raise FormatError("line %d: %s" % (line, what))

    def comments(self):
        found = []
        while True:
            while self.at < len(self.text) and self.text[self.at] in " \t\r\n":
                self.at += 1
            if self.text.startswith("//", self.at):
                end = self.text.find("\n", self.at)
                end = len(self.text) if end < 0 else end
                found.append(self.text[self.at:end].rstrip())
                self.at = end
            elif self.text.startswith("/*", self.at):
                end = self.text.find("*/", self.at + 2)
                if end < 0:
                    self.fail("a comment that never ends")
                found.append(self.text[self.at:end + 2])
                self.at = end + 2
            else:
                return found

    def peek(self):
        return self.text[self.at] if self.at < len(self.text) else ""

    def string(self):
        start = self.at
        self.at += 1
        while self.at < len(self.text):
            c = self.text[self.at]
            if c == "\\":
                self.at += 2
                continue
            if c == "\n":
                self.fail("a text runs past the end of its line")
            self.at += 1
            if c == '"':
                return self.text[start:self.at]
        self.fail("a text that never ends")

    def value(self, before):
        c = self.peek()
        if c == "{":
            return self.container("object", "}", before)
        if c == "[":
            return self.container("array", "]", before)
        if c == '"':
            return Node("atom", self.string(), before)
        start = self.at
        while self.at < len(self.text) and self.text[self.at] not in " \t\r\n,]}/":
            self.at += 1
        atom = self.text[start:self.at]
        if not atom:
            self.fail("expected a value")
        return Node("atom", atom, before)

    def container(self, kind, close, before):
        self.at += 1
        node = Node(kind, [], before)
        while True:
            ahead = self.comments()
            if self.peek() == close:
                node.trailing = ahead
                self.at += 1
                return node
            if node.value:
                self.fail("expected ',' or '%s'" % close)
            while True:
                if kind == "object":
                    if self.peek() != '"':
                        self.fail("expected a member's name")
                    key = self.string()
                    ahead += self.comments()
                    if self.peek() != ":":
                        self.fail("expected ':' after %s" % key)
                    self.at += 1
                    ahead += self.comments()
                    node.value.append((key, self.value(ahead)))
                else:
                    node.value.append(self.value(ahead))
                after = self.comments()
                if self.peek() == ",":
                    self.at += 1
                    ahead = after + self.comments()
                    if self.peek() == close:  # a comma before the end is let go
                        node.trailing = ahead
                        self.at += 1
                        return node
                    continue
                if self.peek() == close:
                    node.trailing = after
                    self.at += 1
                    return node
                self.fail("expected ',' or '%s'" % close)


def has_comments(node):
    return bool(node.comments) or inner_comments(node)


def inner_comments(node):
    """Comments inside the value, which keep it open."""
    if node.trailing:
        return True
    if node.kind == "object":
        return any(has_comments(child) for _, child in node.value)
    if node.kind == "array":
        return any(has_comments(child) for child in node.value)
    return False


def inline(node):
    if node.kind == "atom":
        return node.value
    if node.kind == "array":
        return "[" + ", ".join(inline(child) for child in node.value) + "]"
    if not node.value:
        return "{}"
    return "{ " + ", ".join(key + ": " + inline(child) for key, child in node.value) + " }"


def write(node, indent, lead, tail, out):
    """Appends the lines of `node`, the first starting with `lead` (its key) and the
    last ending with `tail` (its comma)."""
    pad = "  " * indent
    for comment in node.comments:
        out.append(pad + comment)
    if node.kind == "atom" or not inner_comments(node):
        line = pad + lead + inline(node) + tail
        if node.kind == "atom" or len(line) <= WIDTH or not node.value:
            out.append(line)
            return
    opening, closing = ("{", "}") if node.kind == "object" else ("[", "]")
    out.append(pad + lead + opening)
    inner = "  " * (indent + 1)
    members = node.value
    line = ""  # members that fit on their line are packed onto it, side by side
    for i, member in enumerate(members):
        comma = "," if i + 1 < len(members) else ""
        key, child = member if node.kind == "object" else ("", member)
        start = key + ": " if key else ""
        if not has_comments(child):
            text = start + inline(child) + comma
            if line and len(inner) + len(line) + 1 + len(text) <= WIDTH:
                line += " " + text
                continue
            if line:
                out.append(inner + line)
                line = ""
            if len(inner) + len(text) <= WIDTH:
                line = text
                continue
        if line:
            out.append(inner + line)
            line = ""
        write(child, indent + 1, start, comma, out)
    if line:
        out.append(inner + line)
    for comment in node.trailing:
        out.append(inner + comment)
    out.append(pad + closing + tail)


def canonical(text):
    parser = Parser(text)
    before = parser.comments()
    root = parser.value(before)
    after = parser.comments()
    if parser.at != len(text):
        parser.fail("more after the end of the value")
    out = []
    write(root, 0, "", "", out)
    out.extend(after)
    return "\n".join(out) + "\n"


def asset_files():
    for folder, _, names in sorted(os.walk(ROOT)):
        for name in sorted(names):
            if name.endswith(".json"):
                yield os.path.join(folder, name)


def main(arguments):
    check = "--check" in arguments
    files = [a for a in arguments if a != "--check"] or list(asset_files())
    unlike = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            wanted = canonical(text)
        except FormatError as error:
            print("%s: %s" % (os.path.relpath(path), error))
            unlike.append(path)
            continue
        if wanted != text:
            unlike.append(path)
            if check:
                print("%s: not in the assets' layout (scripts/format_assets.py rewrites it)" % os.path.relpath(path))
            else:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(wanted)
    return 1 if check and unlike else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
