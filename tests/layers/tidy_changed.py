"""clang-tidy over the core's files that changed: those the commits not yet
on origin/main touch and those not committed, else (a clone of main itself)
those the last commit touched. A changed header brings the files of its name.
The whole core is the test core.tidy under the label `long`."""

import os
import subprocess
import sys

root, build, run_clang_tidy, clang_tidy = sys.argv[1:5]
extra = sys.argv[5:]


def git(*args):
    out = subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)
    return out.stdout.split() if out.returncode == 0 else []


head = git("rev-parse", "HEAD")
base = git("merge-base", "HEAD", "origin/main")
since = base[0] if base and base != head else "HEAD~1"
changed = set(git("diff", "--name-only", since, "--", "core")) | set(git("diff", "--name-only", "--", "core"))
stems = {os.path.splitext(path)[0] for path in changed if path.endswith((".cpp", ".hpp"))}
files = sorted(stem + ".cpp" for stem in stems if os.path.exists(os.path.join(root, stem + ".cpp")))
if not files:
    print("no changed core file")
    sys.exit(0)
print("clang-tidy over", " ".join(files))
sys.exit(subprocess.run([run_clang_tidy, "-clang-tidy-binary", clang_tidy, "-p", build, "-j", "2", "-quiet", *extra,
                         *[os.path.join(root, f) for f in files]]).returncode)
