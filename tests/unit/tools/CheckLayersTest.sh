#!/usr/bin/env bash
# The include-order check finds exactly the broken rules of its fixture: the lines marked "breaks".
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
FIXTURE="$ROOT/tests/fixtures/layers/src"
found=$("$ROOT/tools/check-layers.sh" "$FIXTURE" | cut -d: -f1,2 | sort)
status=${PIPESTATUS[0]}
wanted=$(cd "$FIXTURE" && grep -rn "breaks" . | sed 's|^\./||' | cut -d: -f1,2 | sort)
if [ "$status" != 1 ] || [ "$found" != "$wanted" ]; then
    echo "check-layers.sh exit $status; reported vs marked:"
    diff <(echo "$found") <(echo "$wanted")
    exit 1
fi
