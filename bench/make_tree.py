#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds and changes the file trees that bench/run.sh times.

Content comes from SHAKE-128 keyed by a seed and the file's path, so every run
of the benchmark sees the same bytes (comparable numbers across machines and
commits) while the data stays incompressible (no tool gains from sparse or
repeated blocks). SHAKE is used rather than random.randbytes because it is
about five times faster, which matters for a 1 GiB tree.

Commands:
  tree  DIR FILES FOLDERS SEED   files of 1..64 KiB spread over nested folders
  change DIR PERCENT SEED        rewrite PERCENT of the files under DIR with new
                                 bytes (same size) and a newer mtime; prints
                                 how many files it changed
  large FILE MEGABYTES SEED      one file of MEGABYTES MiB
  flat  DIR FILES                FILES tiny files in DIR itself
"""

import hashlib
import os
import random
import sys

KIB = 1024
CHUNK = 16 * 1024 * KIB


def content(key, size):
    return hashlib.shake_128(key.encode()).digest(size)


def folder_layout(folders, rng):
    """Relative paths of FOLDERS folders, three levels deep.

    A tenth sit at the top, three tenths one level down and the rest two levels
    down, so the walk meets both wide and deep parts, as in a real home folder.
    """
    top = max(1, folders // 10)
    middle = max(0, min(folders - top, (folders * 3) // 10))
    bottom = folders - top - middle
    paths = [f"d{i:04d}" for i in range(top)]
    middles = [f"{rng.choice(paths[:top])}/m{i:04d}" for i in range(middle)]
    parents = middles or paths[:top]
    bottoms = [f"{rng.choice(parents)}/b{i:04d}" for i in range(bottom)]
    return paths + middles + bottoms


def make_tree(root, files, folders, seed):
    rng = random.Random(seed)
    layout = folder_layout(max(1, folders), rng)
    for rel in layout:
        os.makedirs(os.path.join(root, rel), exist_ok=True)
    total = 0
    for i in range(files):
        rel = f"{rng.choice(layout)}/f{i:06d}.bin"
        size = rng.randint(1 * KIB, 64 * KIB)
        with open(os.path.join(root, rel), "wb") as f:
            f.write(content(f"{seed}:{rel}:0", size))
        total += size
    print(f"{files} files, {len(layout)} folders, {total} bytes")


def list_files(root):
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            found.append(os.path.join(dirpath, name))
    return found


def change_tree(root, percent, seed):
    files = list_files(root)
    count = min(len(files), max(1, round(len(files) * percent / 100)))
    rng = random.Random(seed)
    for path in rng.sample(files, count):
        before = os.stat(path)
        with open(path, "wb") as f:
            rel = os.path.relpath(path, root)
            f.write(content(f"change:{seed}:{rel}", before.st_size))
        after = os.stat(path)
        # Same size on purpose: the tools must notice the change from the mtime.
        # varnholt compares times in two-second steps, so a file rewritten again
        # within two seconds of its last change (a file picked by two reps in a row)
        # would look unchanged: push the mtime past the old one's step.
        if after.st_mtime_ns < before.st_mtime_ns + 2_000_000_000:
            bumped = before.st_mtime_ns + 2_000_000_000
            os.utime(path, ns=(bumped, bumped))
    print(count)


def make_large(path, megabytes, seed):
    remaining = megabytes * 1024 * KIB
    index = 0
    with open(path, "wb") as f:
        while remaining > 0:
            size = min(CHUNK, remaining)
            f.write(content(f"{seed}:large:{index}", size))
            remaining -= size
            index += 1


def make_flat(root, files):
    os.makedirs(root, exist_ok=True)
    for i in range(files):
        with open(os.path.join(root, f"n{i:07d}.txt"), "wb") as f:
            f.write(b"%d\n" % i)


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "tree" and len(args) == 4:
        make_tree(args[0], int(args[1]), int(args[2]), int(args[3]))
    elif command == "change" and len(args) == 3:
        change_tree(args[0], float(args[1]), int(args[2]))
    elif command == "large" and len(args) == 3:
        make_large(args[0], int(args[1]), int(args[2]))
    elif command == "flat" and len(args) == 2:
        make_flat(args[0], int(args[1]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
