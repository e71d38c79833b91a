#!/usr/bin/env python3
"""scripts/check-layers on small made-up trees: each row is a tree, the exit
status and the exact lines the checker must print for it.

    check_layers_test.py CHECKER
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

IMPORTER_ONLY = "(importer/ may include only importer/, screen2/, engine/, common/)"

# name, {file: text}, exit status, lines printed
CASES = [
    ("the importer takes a builder header",
     {"builder/frame_sources.h": "", "importer/x.cpp": '#include <vector>\n#include "frame_sources.h"\n'},
     1, ["importer/x.cpp:2: includes frame_sources.h from builder/ " + IMPORTER_ONLY]),
    ("includes within the layers, a generated image and a header beside the file",
     {"screen2/palette.h": "", "builder/a.h": "",
      "engine/CMakeLists.txt": "add_z80_image(engine_16k SOURCE engine.asm EQU ROMTYPE=0)\n",
      "builder/a.cpp": '#include "a.h"\n#include "palette.h"\n  #  include "engine_16k.h"\n// #include "run.h"\n'},
     0, []),
    ("a library takes a program's header",
     {"apps/shared/cli/program_module.h": "", "common/c.h": '#pragma once\n#include "program_module.h"\n'},
     1, ["common/c.h:2: includes program_module.h from apps/ (common/ may include only common/)"]),
    ("the engine takes the BIOS image the MSX folder makes",
     {"msx/CMakeLists.txt": "add_z80_image(msx_bios SOURCE bios/bios.asm)\n",
      "engine/e.cpp": '#include "msx_bios.h"\n'},
     1, ["engine/e.cpp:1: includes msx_bios.h from msx/ (engine/ may include only engine/, common/)"]),
    ("a path up and out of the folder",
     {"apps/x.h": "", "converter/c.cpp": '#include "../apps/x.h"\n'},
     1, ["converter/c.cpp:1: includes ../apps/x.h from apps/ "
         "(converter/ may include only converter/, engine/, common/)"]),
    ("a name two folders hold",
     {"apps/shared/names.h": "", "importer/names.h": "", "importer/sub/i.cpp": '#include "names.h"\n'},
     1, ["importer/sub/i.cpp:1: includes names.h, held by apps/, importer/ " + IMPORTER_ONLY]),
    ("a header only a build tree holds",
     {"build/CMakeCache.txt": "", "build/made.h": "", "screen2/s.cpp": '#include "made.h"\n'},
     1, ["screen2/s.cpp:1: includes made.h, which no source folder holds and no add_z80_image makes"]),
]


class CheckLayers(unittest.TestCase):
    def test_trees(self):
        for name, files, status, lines in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, text in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                        out.write(text)
                run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                self.assertEqual(run.stdout.splitlines(), lines)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
