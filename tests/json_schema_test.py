#!/usr/bin/env python3
"""The schemas that the build writes (json_schema_test.py SCHEMAS AJV: the
build's schema/ folder, and the folder of ajv) accept bigindex's documents
and reject broken ones, for both validators: Python's jsonschema, and ajv 8
in strict mode where tools/install-ajv could install it. The tests' strict
schemas reject a member of the wrong type, an unknown member, an unknown
code and a missing member; the shipped ones accept what format 1 may add,
and still reject the rest."""
import copy
import functools
import json
import pathlib
import subprocess
import sys
import unittest

import jsonschema

TOOLS = pathlib.Path(__file__).resolve().parent.parent / "tools"
# From the command line: the build's folder of schemas, and the folder that
# tools/install-ajv installed ajv into.
SCHEMAS = AJV = None


def schema_path(name, strict):
    return SCHEMAS / ("tests" if strict else "") / f"{name}.schema.json"


@functools.cache
def validator(name, strict=True):
    schema = json.loads(schema_path(name, strict).read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def jsonschema_verdicts(cases):
    """What Python's jsonschema finds wrong with each (name, strict, document)."""
    return ["; ".join(e.message for e in validator(name, strict).iter_errors(document))
            for name, strict, document in cases]


def ajv_verdicts(cases):
    """The same from ajv, all the cases in one run of tools/validate-json-ajv."""
    lines = "".join(json.dumps([str(schema_path(name, strict)), document]) + "\n"
                    for name, strict, document in cases)
    done = subprocess.run(["node", str(TOOLS / "validate-json-ajv"), "--modules", str(AJV),
                           "--verdicts"], input=lines, capture_output=True, text=True, check=True)
    return ["" if line == "valid" else line.removeprefix("invalid: ")
            for line in done.stdout.splitlines()]


def validators():
    """Each validator there is, by name: jsonschema always, ajv once installed."""
    found = {"jsonschema": jsonschema_verdicts}
    if (AJV / "installed-package-lock.json").exists():
        found["ajv"] = ajv_verdicts
    return found

RUN = {
    "format": 1, "command": "run", "version": "1.0.0", "folder": "/games/data",
    "archives": [{"archive": "zdata_09.big", "entries": 2}],
    "index_files": [{"file": "zdata_09.bh", "bytes": 32}, {"file": "fifa.fat", "bytes": 1636}],
    "entries": 2, "seconds": 0.0177,
    "warnings": [{"code": "archive_cut_short", "archive": "/games/data/zdata_09.big",
                  "entry": 2, "byte": 39, "needed": 3, "missing": 1,
                  "text": "/games/data/zdata_09.big is incomplete: copy or download it again "
                          "(entry 2 needs 3 bytes from byte 39, but the file ends 1 bytes "
                          "before their end)."}],
}
RUN_FAILED = {
    "format": 1, "command": "run", "version": "1.0.0", "folder": "/games/data", "warnings": [],
    "error": "/games/data/fifa.fat is in use by another program (the game, perhaps); close that "
             "program and run bigindex again.",
    "error_code": "index_file_in_use", "error_fields": {"file": "/games/data/fifa.fat"},
}
CHECK = {
    "format": 1, "command": "check", "version": "1.0.0", "up_to_date": False,
    "index_files": [
        {"file": "zdata_03.bh", "state": "up_to_date"},
        {"file": "zdata_12.bh", "state": "stale", "byte": 23, "field": "the size of entry 1",
         "text": "stale at byte 23: the size of entry 1 differs (300 on disk, 301 expected)"},
        {"file": "fifa.fat", "state": "missing"}],
    "notes": [
        {"kind": "index_file_without_archive", "file": "zdata_50.bh", "archive": "zdata_50.big"},
        {"kind": "shared_name", "name": "data/kit.fsh",
         "entries": [{"archive": "zdata_03.big", "entry": 2},
                     {"archive": "zdata_12.big", "entry": 2}]}],
}
CHECK_FAILED = {
    "format": 1, "command": "check", "version": "1.0.0",
    "error": "There is no folder /games/data; check its name, with quotes around it if it has "
             "spaces.",
    "error_code": "no_such_folder", "error_fields": {"folder": "/games/data"},
}
LIST = {
    "format": 1, "command": "list", "version": "1.0.0",
    "archives": [{"archive": "zdata_01.big", "entries": [
        {"entry": 1, "name": "a/kit.fsh", "offset": 44, "size": 3, "compressed": False,
         "fat_size": 3, "hash": "0xB637E629"}]}],
}
LIST_FAILED = dict(LIST, error="/games/data/zdata_07.big is damaged, or is not an archive of the "
                   "game: reinstall the mod that brought it, or remove that mod. (Its entry "
                   "count, 2147483653, is too large.)",
                   error_code="archive_entry_count_too_large",
                   error_fields={"archive": "/games/data/zdata_07.big", "count": 2147483653})


def changed(document, change):
    broken = copy.deepcopy(document)
    change(broken)
    return broken


def assign(path, value):
    def change(document):
        *parents, last = path
        for part in parents:
            document = document[part]
        document[last] = value
    return change


def remove(path):
    def change(document):
        *parents, last = path
        for part in parents:
            document = document[part]
        del document[last]
    return change


# For each schema, its valid documents and the broken ones, by kind of fault.
CASES = {
    "run": ([RUN, RUN_FAILED], {
        "wrong type": [assign(["entries"], "2"), assign(["warnings", 0, "entry"], -1),
                       assign(["format"], "1")],
        "unknown member": [assign(["elapsed"], 1.0), assign(["archives", 0, "size"], 3),
                           assign(["warnings", 0, "hint"], "retry")],
        "unknown code": [assign(["warnings", 0, "code"], "archive_eaten")],
        "missing member": [remove(["index_files"]), remove(["warnings", 0, "text"]),
                           remove(["command"])],
    }, {
        "unknown code": [assign(["error_code"], "folder_on_fire")],
        "missing member": [remove(["error_fields"]), remove(["warnings"])],
        "wrong type": [assign(["error_fields", "file"], 7)],
        "unknown member": [assign(["error_fields", "colour"], "red")],
    }),
    "check": ([CHECK, CHECK_FAILED], {
        "wrong type": [assign(["up_to_date"], "no"), assign(["index_files", 1, "byte"], "23")],
        "unknown member": [assign(["verdict"], "stale"), assign(["notes", 0, "size"], 3)],
        "unknown code": [assign(["notes", 1, "kind"], "shared_colour"),
                         assign(["index_files", 0, "state"], "fine")],
        "missing member": [remove(["notes"]), remove(["notes", 1, "entries"]),
                           remove(["index_files", 1, "text"])],
    }, {
        "unknown code": [assign(["error_code"], "no_such_code")],
        "missing member": [remove(["error_code"])],
        "wrong type": [assign(["error"], None)],
        "unknown member": [assign(["index_files"], [])],
    }),
    "list": ([LIST, LIST_FAILED], {
        "wrong type": [assign(["archives", 0, "entries", 0, "compressed"], "no")],
        "unknown member": [assign(["archives", 0, "entries", 0, "colour"], "red")],
        "unknown code": [assign(["command"], "lists")],
        "missing member": [remove(["archives"]), remove(["archives", 0, "entries", 0, "hash"])],
    }, {
        "unknown code": [assign(["error_code"], "archive_eaten")],
        "missing member": [remove(["error"])],
        "wrong type": [assign(["error_fields", "count"], "many")],
        "unknown member": [assign(["error_fields", "weight"], 3)],
    }),
}


VERSION = {"format": 1, "command": "version", "version": "1.0.0"}

# What format 1 may add, as the README permits it: a member anywhere, a code
# and a note of a new kind. The shipped schemas accept each; the strict ones
# refuse each, so that the program cannot add one without declaring it.
ADDITIONS = {
    "a member of the document": ("run", RUN, assign(["elapsed"], 1.5)),
    "a member of an archive": ("run", RUN, assign(["archives", 0, "size"], 3)),
    "a member of an index file": ("run", RUN, assign(["index_files", 0, "sha256"], "ab")),
    "a field of a warning": ("run", RUN, assign(["warnings", 0, "hint"], "retry")),
    "a warning code": ("run", RUN, assign(["warnings", 0, "code"], "archive_eaten")),
    "an error code": ("run", RUN_FAILED, assign(["error_code"], "folder_on_fire")),
    "a field of a failure": ("list", LIST_FAILED, assign(["error_fields", "weight"], 3)),
    "a member of a check's index file": ("check", CHECK, assign(["index_files", 0, "age"], 2)),
    "a member of a note": ("check", CHECK, assign(["notes", 1, "count"], 2)),
    "a member of an entry's place": ("check", CHECK, assign(["notes", 1, "entries", 0, "at"], 4)),
    "a note of a new kind": ("check", CHECK,
                             assign(["notes", 0], {"kind": "shared_colour", "colour": "red"})),
    "a member of a listed entry": ("list", LIST, assign(["archives", 0, "entries", 0, "crc"], 1)),
}

# What the shipped schemas still reject.
REJECTED = {
    "a member of the wrong type": ("run", RUN, assign(["entries"], "2")),
    "a missing member": ("check", CHECK, remove(["notes", 1, "entries"])),
    "a note's member of the wrong type": ("check", CHECK, assign(["notes", 0, "archive"], 50)),
    "a code not of a code's shape": ("run", RUN_FAILED, assign(["error_code"], "Folder on fire")),
    "a note kind not of a code's shape": ("check", CHECK, assign(["notes", 0, "kind"], "")),
    "another format": ("list", LIST, assign(["format"], 2)),
    "a success with an error": ("list", LIST, assign(["error"], "a sentence")),
}


class SchemaTest(unittest.TestCase):
    def assert_verdicts(self, cases):
        """cases: (what, name, strict, document, valid); each validator's verdict on each."""
        for validator_name, verdicts in validators().items():
            found = verdicts([(name, strict, document) for _, name, strict, document, _ in cases])
            for (what, name, strict, _, valid), wrong in zip(cases, found, strict=True):
                with self.subTest(validator=validator_name, schema=name, strict=strict, case=what):
                    if valid:
                        self.assertEqual(wrong, "")
                    else:
                        self.assertNotEqual(wrong, "")

    def test_the_documents_of_each_command_are_valid(self):
        self.assert_verdicts([(document.get("error_code", "success"), name, strict, document, True)
                              for name, (documents, _, _) in CASES.items()
                              for document in documents for strict in (True, False)])

    def test_the_shipped_schemas_accept_what_format_1_may_add(self):
        self.assert_verdicts([(what, name, strict, changed(document, change), not strict)
                              for what, (name, document, change) in ADDITIONS.items()
                              for strict in (True, False)])

    def test_the_shipped_schemas_reject_what_format_1_may_not_change(self):
        self.assert_verdicts([(what, name, False, changed(document, change), False)
                              for what, (name, document, change) in REJECTED.items()])

    def test_each_kind_of_broken_document_fails(self):
        self.assert_verdicts([(kind, name, True, changed(document, change), False)
                              for name, (documents, on_success, on_failure) in CASES.items()
                              for document, faults in ((documents[0], on_success),
                                                       (documents[1], on_failure))
                              for kind, changes in faults.items() for change in changes])

    def test_the_version_is_a_document_and_in_every_document(self):
        self.assert_verdicts(
            [(what, name, strict, document, valid)
             for what, name, document, valid in (
                 ("--version --json", "version", VERSION, True),
                 ("a version with a suffix", "version",
                  changed(VERSION, assign(["version"], "1.2.3-rc1")), True),
                 ("a version of two numbers", "version",
                  changed(VERSION, assign(["version"], "1.2")), False),
                 ("a version document without it", "version", changed(VERSION, remove(["version"])),
                  False),
                 ("a run without it", "run", changed(RUN, remove(["version"])), False),
                 ("a failed check without it", "check", changed(CHECK_FAILED, remove(["version"])),
                  False))
             for strict in (True, False)])

    def test_names_are_valid_in_any_case_but_only_in_the_slots_range(self):
        # A name where the schemas hold one: the run's archive and index
        # file, the list's archive and the check's note and entry.
        places = [("run", RUN, ["archives", 0, "archive"], "{}.big"),
                  ("run", RUN, ["index_files", 0, "file"], "{}.bh"),
                  ("list", LIST, ["archives", 0, "archive"], "{}.big"),
                  ("check", CHECK, ["notes", 0, "archive"], "{}.big"),
                  ("check", CHECK, ["notes", 1, "entries", 0, "archive"], "{}.big")]
        stems = (("zdata_09", True), ("ZDATA_09", True), ("Zdata_98", True), ("zdata_99", False),
                 ("zdata_00", False), ("zdata_9", False), ("data_09", False))
        cases = [(shown, name, strict, changed(document, assign(path, shown)), valid)
                 for name, document, path, spelling in places for stem, valid in stems
                 for shown in (spelling.format(stem), spelling.format(stem).upper())
                 for strict in (True, False)]
        cases += [(shown, "run", strict, changed(RUN, assign(["index_files", 1, "file"], shown)),
                   valid)
                  for shown, valid in (("FIFA.FAT", True), ("Fifa.Fat", True), ("fifa.fa", False))
                  for strict in (True, False)]
        self.assert_verdicts(cases)

    def test_each_schema_names_format_1_and_holds_all_it_refers_to(self):
        for name in CASES:
            for strict in (True, False):
                schema = validator(name, strict).schema
                with self.subTest(schema=name, strict=strict):
                    self.assertTrue(schema["$id"].startswith(f"urn:bigindex:format:1:{name}"))
                    text = json.dumps(schema)
                    for reference in set(text.split('"$ref": "')[1:]):
                        target = reference.split('"')[0].removeprefix("#/$defs/")
                        self.assertIn(target, schema["$defs"])

if __name__ == "__main__":
    SCHEMAS, AJV = (pathlib.Path(argument) for argument in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1])
