#!/usr/bin/env python3
"""The schemas that the build writes (json_schema_test.py SCHEMAS, the build's
schema/ folder) accept bigindex's documents and reject broken ones. The
tests' strict schemas reject a member of the wrong type, an unknown member,
an unknown code and a missing member; the shipped ones accept what format 1
may add, and still reject the rest."""
import copy
import functools
import json
import pathlib
import sys
import unittest

import jsonschema

SCHEMAS = None  # the build's folder of schemas, from the command line


@functools.cache
def validator(name, strict=True):
    path = SCHEMAS / ("tests" if strict else "") / f"{name}.schema.json"
    schema = json.loads(path.read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


RUN = {
    "format": 1, "command": "run", "folder": "/games/data",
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
    "format": 1, "command": "run", "folder": "/games/data", "warnings": [],
    "error": "/games/data/fifa.fat is in use by another program (the game, perhaps); close that "
             "program and run bigindex again.",
    "error_code": "index_file_in_use", "error_fields": {"file": "/games/data/fifa.fat"},
}
CHECK = {
    "format": 1, "command": "check", "up_to_date": False,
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
    "format": 1, "command": "check",
    "error": "There is no folder /games/data; check its name, with quotes around it if it has "
             "spaces.",
    "error_code": "no_such_folder", "error_fields": {"folder": "/games/data"},
}
LIST = {
    "format": 1, "command": "list",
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
    def test_the_documents_of_each_command_are_valid(self):
        for name, (documents, _, _) in CASES.items():
            for document in documents:
                for strict in (True, False):
                    with self.subTest(schema=name, strict=strict,
                                      document=document.get("error_code", "success")):
                        errors = validator(name, strict).iter_errors(document)
                        self.assertEqual([e.message for e in errors], [])

    def test_the_shipped_schemas_accept_what_format_1_may_add(self):
        for what, (name, document, change) in ADDITIONS.items():
            grown = changed(document, change)
            with self.subTest(what):
                self.assertEqual([e.message for e in validator(name, False).iter_errors(grown)],
                                 [])
                self.assertFalse(validator(name).is_valid(grown))

    def test_the_shipped_schemas_reject_what_format_1_may_not_change(self):
        for what, (name, document, change) in REJECTED.items():
            with self.subTest(what):
                self.assertFalse(validator(name, False).is_valid(changed(document, change)))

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

    def test_each_kind_of_broken_document_fails(self):
        for name, (documents, on_success, on_failure) in CASES.items():
            for document, faults in ((documents[0], on_success), (documents[1], on_failure)):
                for kind in ("wrong type", "unknown member", "unknown code", "missing member"):
                    for change in faults[kind]:
                        broken = changed(document, change)
                        with self.subTest(schema=name, kind=kind, broken=broken):
                            self.assertFalse(validator(name).is_valid(broken))

    def test_names_are_valid_in_any_case_but_only_in_the_slots_range(self):
        # A name where the schemas hold one: the run's archive and index
        # file, the list's archive and the check's note and entry.
        places = [("run", RUN, ["archives", 0, "archive"], "{}.big"),
                  ("run", RUN, ["index_files", 0, "file"], "{}.bh"),
                  ("list", LIST, ["archives", 0, "archive"], "{}.big"),
                  ("check", CHECK, ["notes", 0, "archive"], "{}.big"),
                  ("check", CHECK, ["notes", 1, "entries", 0, "archive"], "{}.big")]
        for name, document, path, spelling in places:
            for stem, valid in (("zdata_09", True), ("ZDATA_09", True), ("Zdata_98", True),
                                ("zdata_99", False), ("zdata_00", False), ("zdata_9", False),
                                ("data_09", False)):
                for shown in (spelling.format(stem), spelling.format(stem).upper()):
                    broken = changed(document, assign(path, shown))
                    for strict in (True, False):
                        with self.subTest(schema=name, strict=strict, name=shown):
                            self.assertEqual(validator(name, strict).is_valid(broken), valid)
        for spelling in ("FIFA.FAT", "Fifa.Fat"):
            self.assertTrue(validator("run").is_valid(
                changed(RUN, assign(["index_files", 1, "file"], spelling))))
        self.assertFalse(validator("run").is_valid(
            changed(RUN, assign(["index_files", 1, "file"], "fifa.fa"))))


if __name__ == "__main__":
    SCHEMAS = pathlib.Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1])
