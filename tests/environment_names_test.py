#!/usr/bin/env python3
"""The program reads no environment variable but those the README names.

Every read of the environment in src/ (getenv, GetEnvironmentVariableW, and
each file's own Environment() over them) names its variable as a literal, or
takes it from a list of literals that a loop runs through; the names read
must be the README's, and the README's must all be read. A variable that
only a test needs belongs to the tests' build (tests/testable/), never here.
"""
import pathlib
import re
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
READS = re.compile(r'\b(?:std::)?(getenv|GetEnvironmentVariable[AW]?|Environment)\(\s*'
                   r'(?:L?"(?P<literal>[^"]*)"|(?P<identifier>[A-Za-z_]\w*))')
LOOP = r'for \(const (?:char|wchar_t)\* {name}\s*:\s*\{{(?P<names>[^}}]*)\}}\)'
# Other ways to the environment, which this test could not follow.
OTHER_WAYS = re.compile(r'\b(secure_getenv|_wgetenv|_getenv|environ|_environ|_wenviron|'
                        r'GetEnvironmentStrings[AW]?|ExpandEnvironmentStrings[AW]?)\b')
README_SENTENCE = re.compile(r'bigindex has no settings:(?P<sentence>.*?)\n\n', re.S)


def names_read():
    """(names, problems): every variable the sources read, and what cannot be told."""
    names, problems = set(), []
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".cc", ".h"):
            continue
        text = path.read_text(encoding="utf-8")
        where = path.relative_to(ROOT)
        for other in OTHER_WAYS.finditer(text):
            problems.append(f"{where}: reads the environment through {other.group(1)}")
        for read in READS.finditer(text):
            if read.group("literal") is not None:
                names.add(read.group("literal"))
                continue
            identifier = read.group("identifier")
            if identifier == "const":
                continue  # the definition of a file's own Environment()
            loop = re.search(LOOP.format(name=identifier), text)
            if loop is not None:
                names.update(re.findall(r'L?"([^"]*)"', loop.group("names")))
            elif not re.search(rf'Environment\(const (?:char|wchar_t)\* {identifier}\)', text):
                problems.append(f"{where}: reads a variable named by {identifier}, "
                                "which is neither a literal nor from a list of them")
    return names, problems


def names_documented():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    sentence = README_SENTENCE.search(readme)
    return set(re.findall(r'`(\w[\w()]*)`', sentence.group("sentence"))) if sentence else set()


class EnvironmentNamesTest(unittest.TestCase):
    def test_the_program_reads_only_what_the_readme_names(self):
        read, problems = names_read()
        documented = names_documented()
        self.assertEqual(problems, [])
        self.assertTrue(documented, "the README's sentence on settings is missing")
        self.assertEqual(sorted(read - documented), [], "read, but not in the README")
        self.assertEqual(sorted(documented - read), [], "in the README, but never read")
        self.assertFalse([name for name in read if name.startswith("BIGINDEX")])


if __name__ == "__main__":
    sys.exit(unittest.main())
