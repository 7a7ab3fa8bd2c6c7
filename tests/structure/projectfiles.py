"""The project's own C++ files, found by walking the source tree."""

import os

CPP_SUFFIXES = (".cpp", ".h")


def is_build_folder(root, folder, names):
    # Build trees at the top are named build*; any other configured CMake tree holds a CMakeCache.txt.
    top = os.path.dirname(folder) == root and os.path.basename(folder).startswith("build")
    return top or "CMakeCache.txt" in names


def cpp_files(root):
    """Every .cpp and .h file under root, as sorted paths relative to root with '/' separators,
    outside hidden folders and build trees."""
    root = os.path.abspath(root)
    found = []
    for folder, dirs, files in os.walk(root):
        if folder != root and is_build_folder(root, folder, files):
            dirs[:] = []
            continue
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "__pycache__"]
        rel = os.path.relpath(folder, root)
        for name in files:
            if name.endswith(CPP_SUFFIXES):
                found.append(name if rel == "." else "%s/%s" % (rel.replace(os.sep, "/"), name))
    return sorted(found)
