"""The core's includes run one way: host -> core; in the core, the command
table -> commands -> vault and db. Fails naming each include that runs back up."""

import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)

# For each folder of the core, what its files may not include.
FORBIDDEN = {
    "core": [r"^gtk/", r"^webkit", r"^glib", r"^gio/"],
    "core/db": [r"commands/", r"vault/", r"carddav/", r"(^|/)bridge\.hpp$", r"command_row\.hpp$"],
    "core/carddav": [r"commands/", r"vault/", r"(^|/)bridge\.hpp$", r"command_row\.hpp$", r"app_state\.hpp$"],
    "core/vault": [r"commands/", r"db/", r"(^|/)bridge\.hpp$", r"command_row\.hpp$", r"app_state\.hpp$"],
    "core/commands": [r"(^|/)bridge\.hpp$", r"command_row\.hpp$"],
}


def host_headers():
    return {name for name in os.listdir(os.path.join(ROOT, "host")) if name.endswith((".hpp", ".h"))}


def main():
    problems = []
    core_names = {n for _, _, files in os.walk(os.path.join(ROOT, "core")) for n in files}
    # A header that exists only in host/ must never be reached from the core.
    host_only = host_headers() - core_names
    for folder, _, files in os.walk(os.path.join(ROOT, "core")):
        rel = os.path.relpath(folder, ROOT)
        rules = []
        for prefix, patterns in FORBIDDEN.items():
            if rel == prefix or rel.startswith(prefix + "/"):
                rules += patterns
        for name in files:
            if not name.endswith((".cpp", ".hpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for included in INCLUDE.findall(f.read()):
                    base = os.path.basename(included)
                    if "host/" in included or base in host_only:
                        problems.append(f"{os.path.relpath(path, ROOT)} includes {included} (host)")
                    for pattern in rules:
                        if re.search(pattern, included):
                            problems.append(f"{os.path.relpath(path, ROOT)} includes {included} (upward)")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
