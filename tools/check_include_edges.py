#!/usr/bin/env python3
"""Fails when a quoted #include crosses from one component to another that
tools/component_layers.txt does not let it use; prints file:line of each."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')
SKIP_DIRS = {'.git', 'build', 'tools'}


def read_table(path):
    uses = {}
    order = []
    with open(path, encoding='utf-8') as table:
        for number, line in enumerate(table, 1):
            line = line.split('#', 1)[0].split()
            if not line:
                continue
            folder, deps = line[0], line[1:]
            for dep in deps:
                if dep not in uses:
                    sys.exit(f'{path}:{number}: {folder} uses {dep}, which is not listed above it')
            uses[folder] = deps
            order.append(folder)
    return uses, order


def closure(uses):
    reach = {}
    for folder in uses:  # listed lowest first, so every dependency is done
        allowed = {folder}
        for dep in uses[folder]:
            allowed |= reach[dep]
        reach[folder] = allowed
    return reach


def owner(path, folders):
    """The component a repository path belongs to, and whether it is a test
    or benchmark of that component."""
    best = None
    for folder in folders:
        for prefix, side in ((folder, ''), ('tests/' + folder, 'tests'), ('bench/' + folder, 'bench')):
            if path == prefix or path.startswith(prefix + '/'):
                if best is None or len(prefix) > len(best[2]):
                    best = (folder, side, prefix)
    return best


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
    uses, order = read_table(os.path.join(root, 'tools', 'component_layers.txt'))
    reach = closure(uses)
    failures = []
    for directory, dirs, files in os.walk(root):
        rel_dir = os.path.relpath(directory, root)
        dirs[:] = sorted(d for d in dirs if not (rel_dir == '.' and (d in SKIP_DIRS or d.startswith('build'))))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.normpath(os.path.join(rel_dir, name))
            if path.startswith('cmake/'):
                continue
            mine = owner(path, order)
            if mine is None:
                failures.append(f'{path}: not inside a component of tools/component_layers.txt')
                continue
            component, side, prefix = mine
            allowed = reach[component]
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target.endswith('.moc') or os.path.basename(target).startswith(('moc_', 'ui_')):
                        continue  # generated beside the including file
                    if os.path.exists(os.path.join(root, os.path.dirname(path), target)):
                        target = os.path.normpath(os.path.join(os.path.dirname(path), target))
                    if side and (target.startswith(prefix + '/') or target.startswith('tests/support/')):
                        continue
                    theirs = owner(target, order)
                    if theirs is None or theirs[1]:
                        failures.append(f'{path}:{number}: includes "{match.group(1)}", which no component of {component} offers')
                    elif theirs[0] not in allowed:
                        failures.append(f'{path}:{number}: {component} may not include "{match.group(1)}" of {theirs[0]}')
    for failure in failures:
        print(failure)
    if failures:
        print(f'{len(failures)} include edge(s) not allowed by tools/component_layers.txt')
        return 1
    print('include edges: all allowed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
