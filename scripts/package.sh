#!/usr/bin/env bash
# Builds the Debian package build/kinloom_<version>_amd64.deb and checks it
# (lintian, the desktop entry, the AppStream metadata, its files, and an
# install, a start and a removal in a throw-away Debian root).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
(cd build && ctest -R '^package$' --output-on-failure)
ls build/kinloom_*.deb
