#!/usr/bin/env bash
# Builds zoka and starts it on its built-in defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOKA_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zoka
exec build/release/zoka "$@"
