#!/usr/bin/env python3
"""scripts/deps waits for each lock that apt-get takes while another process
holds it with an fcntl lock, as apt does, says which one it waits for, runs
none of the commands that need it, and goes on once it is released.

apt's configuration (APT_CONFIG) puts the package lists, the downloads and
dpkg's folder in a temporary folder, and stand-ins for apt-get, dpkg-query
and id record the commands instead of installing anything."""
import fcntl
import os
import pathlib
import subprocess
import tempfile
import unittest

DEPS = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "deps"

# Each lock, and the apt-get commands that have run while it is held.
LOCKS = [
    ("lists/lock", []),
    ("dpkg/lock-frontend", ["update"]),
    ("dpkg/lock", ["update"]),
    ("archives/lock", ["update"]),
]

STAND_INS = {
    "apt-get": '#!/bin/sh\necho "$1" >>"$APT_GET_LOG"\n',
    "dpkg-query": "#!/bin/sh\nexit 1\n",  # every package is missing
    "id": "#!/bin/sh\necho 0\n",  # as root
}


class PackageFolders:
    """apt's folders in a temporary folder, and the stand-ins' log."""

    def __init__(self, root):
        self.root = pathlib.Path(root)
        for folder in ("lists", "archives", "dpkg", "bin"):
            (self.root / folder).mkdir()
        (self.root / "dpkg" / "status").touch()
        (self.root / "apt.conf").write_text(
            f'Dir::State::lists "{self.root}/lists/";\n'
            f'Dir::Cache::archives "{self.root}/archives/";\n'
            f'Dir::State::status "{self.root}/dpkg/status";\n')
        for name, text in STAND_INS.items():
            stand_in = self.root / "bin" / name
            stand_in.write_text(text)
            stand_in.chmod(0o755)
        self.log = self.root / "apt-get.log"
        self.log.touch()

    def start_deps(self):
        env = dict(os.environ, APT_CONFIG=str(self.root / "apt.conf"),
                   APT_GET_LOG=str(self.log),
                   PATH=f"{self.root / 'bin'}:{os.environ['PATH']}")
        return subprocess.Popen([DEPS, "lint"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)

    def commands_run(self):
        return self.log.read_text().split()


class DepsWaitsForAptsLocks(unittest.TestCase):
    def test_each_lock(self):
        for lock, run_while_held in LOCKS:
            with self.subTest(lock=lock), tempfile.TemporaryDirectory() as root:
                folders = PackageFolders(root)
                path = folders.root / lock
                with open(path, "a") as held:
                    fcntl.lockf(held, fcntl.LOCK_EX)
                    with folders.start_deps() as deps:
                        said = ""
                        while not said.startswith("Waiting"):
                            said = deps.stderr.readline()
                            self.assertTrue(said, f"deps never said it waits for {path}")
                        self.assertIn(str(path), said)
                        self.assertEqual(folders.commands_run(), run_while_held)
                        fcntl.lockf(held, fcntl.LOCK_UN)
                        deps.stderr.read()
                self.assertEqual(deps.returncode, 0)
                self.assertEqual(folders.commands_run(), ["update", "install"])


if __name__ == "__main__":
    unittest.main()
