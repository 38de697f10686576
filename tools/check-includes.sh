#!/usr/bin/env bash
# Layering rule: wx headers are included by platform/mfc alone; everything above the platform layers sees the
# window framework's own headers only. Prints each offending line and fails when there is one.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
offending=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]wx/' \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' \
    --exclude-dir=build --exclude-dir=.git . | grep -v '^\./platform/mfc/' || true)
if [ -n "$offending" ]; then
    echo "wx headers outside platform/mfc:"
    echo "$offending"
    exit 1
fi
echo "wx headers only in platform/mfc."
